#!/usr/bin/env python3
"""Draws the skin: the 1022 x 770 dashboard behind the main window and the program's icon.

The dashboard is a time machine's console in dark brushed metal: riveted plates for the jukebox,
the DJ console, the CD panel and the lower strip, and the three rows of time circuits
(destination red-orange, present green, last departed amber). The plates sit where the panels of
src/mainwindow/panels.h are placed. Only what QtSvg draws is used (no filters): the brushed grain
is a few hundred faint lines from a fixed seed, so the output is the same on every run.

Usage: tools/make_skin.py [assets/skin]
"""
import random
import sys
from pathlib import Path

W, H = 1022, 770
READOUT = "DSEG7 Classic"
CAPTION = "DejaVu Sans"

# Panel places on the design canvas (x, y, w, h), as in panels.h.
CLOCK = (16, 52, 640, 250)
FRAME9 = (16, 314, 640, 396)
JUKEBOX = (664, 44, 350, 566)   # Frame2, Frame3, Picture10 and Picture14 together
FRAME2 = (672, 52, 334, 250)
FRAME3 = (672, 310, 334, 52)
PICTURE10 = (672, 370, 334, 74)
PICTURE14 = (672, 452, 334, 150)
FRAME8 = (672, 610, 334, 100)
PICTURE8 = (0, 718, 1022, 52)

ROWS = [  # caption, lit colour, dim colour
    ("DESTINATION TIME", "#ff4b1f", "#3a0d04"),
    ("PRESENT TIME", "#3dff6e", "#06301a"),
    ("LAST TIME DEPARTED", "#ffb000", "#3a2800"),
]

out = []
rng = random.Random(1985)


def add(s):
    out.append(s)


def defs():
    add("""<defs>
  <linearGradient id="base" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#2a2e34"/><stop offset="0.5" stop-color="#1c1f23"/>
    <stop offset="1" stop-color="#121416"/></linearGradient>
  <linearGradient id="steel" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#9aa1aa"/><stop offset="0.18" stop-color="#737a83"/>
    <stop offset="0.5" stop-color="#5a6068"/><stop offset="0.82" stop-color="#6c737c"/>
    <stop offset="1" stop-color="#40454c"/></linearGradient>
  <linearGradient id="darksteel" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#4b5058"/><stop offset="0.5" stop-color="#33373d"/>
    <stop offset="1" stop-color="#25282c"/></linearGradient>
  <linearGradient id="sheen" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="#ffffff" stop-opacity="0.16"/>
    <stop offset="0.35" stop-color="#ffffff" stop-opacity="0.02"/>
    <stop offset="0.6" stop-color="#ffffff" stop-opacity="0.09"/>
    <stop offset="1" stop-color="#000000" stop-opacity="0.18"/></linearGradient>
  <linearGradient id="glass" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#101214"/><stop offset="0.5" stop-color="#050607"/>
    <stop offset="1" stop-color="#0b0c0e"/></linearGradient>
  <radialGradient id="rivet" cx="0.35" cy="0.35" r="0.75">
    <stop offset="0" stop-color="#f2f4f6"/><stop offset="0.45" stop-color="#8d949c"/>
    <stop offset="1" stop-color="#2a2d31"/></radialGradient>
  <radialGradient id="lampoff" cx="0.4" cy="0.4" r="0.7">
    <stop offset="0" stop-color="#5a3a2a"/><stop offset="1" stop-color="#1a0f0a"/></radialGradient>
  <linearGradient id="fader" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="#050505"/><stop offset="0.5" stop-color="#1e2022"/>
    <stop offset="1" stop-color="#050505"/></linearGradient>
</defs>""")


def brushed(x, y, w, h, lines, light=True):
    """Fine horizontal grain over a plate."""
    for _ in range(lines):
        ly = y + rng.random() * h
        lx = x + rng.random() * w * 0.3
        lw = w * (0.4 + rng.random() * 0.6)
        lw = min(lw, x + w - lx)
        shade = "#ffffff" if (light and rng.random() < 0.55) else "#000000"
        op = 0.025 + rng.random() * 0.07
        add(f'<rect x="{lx:.1f}" y="{ly:.1f}" width="{lw:.1f}" height="0.8" fill="{shade}" opacity="{op:.3f}"/>')


def rivet(cx, cy, r=4.2):
    add(f'<circle cx="{cx}" cy="{cy}" r="{r + 1.2}" fill="#0d0e10" opacity="0.7"/>')
    add(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#rivet)"/>')


def plate(rect, fill="url(#steel)", grain=140, rivets=True, radius=6):
    x, y, w, h = rect
    add(f'<rect x="{x + 3}" y="{y + 4}" width="{w}" height="{h}" rx="{radius}" fill="#000" opacity="0.55"/>')
    add(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{radius}" fill="{fill}" stroke="#0b0c0d" stroke-width="1.5"/>')
    brushed(x + 2, y + 2, w - 4, h - 4, grain)
    add(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{radius}" fill="url(#sheen)"/>')
    # bevel: a bright upper-left edge, a dark lower-right edge
    add(f'<path d="M{x + radius},{y + 1.5} H{x + w - radius} M{x + 1.5},{y + radius} V{y + h - radius}" '
        f'stroke="#ffffff" stroke-opacity="0.35" stroke-width="1.2" fill="none"/>')
    add(f'<path d="M{x + radius},{y + h - 1.5} H{x + w - radius} M{x + w - 1.5},{y + radius} V{y + h - radius}" '
        f'stroke="#000000" stroke-opacity="0.5" stroke-width="1.2" fill="none"/>')
    if rivets:
        for cx, cy in ((x + 9, y + 9), (x + w - 9, y + 9), (x + 9, y + h - 9), (x + w - 9, y + h - 9)):
            rivet(cx, cy)


def well(rect, radius=4):
    """A recess cut into a plate."""
    x, y, w, h = rect
    add(f'<rect x="{x - 1}" y="{y - 1}" width="{w + 2}" height="{h + 2}" rx="{radius}" fill="#000" opacity="0.6"/>')
    add(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{radius}" fill="url(#glass)" stroke="#6e747c" stroke-width="0.8"/>')
    add(f'<path d="M{x + 1},{y + h - 1} H{x + w - 1} V{y + 1}" stroke="#c7ccd2" stroke-opacity="0.35" fill="none"/>')


def label(x, y, text, size=10, color="#1a1c1f", anchor="middle", weight="bold", spacing=1.5, family=CAPTION):
    add(f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" font-weight="{weight}" '
        f'letter-spacing="{spacing}" fill="{color}" text-anchor="{anchor}">{text}</text>')


def tag(cx, y, text, bg="#e9e3cf", fg="#16181a", size=10, pad=10):
    """A small engraved name plate."""
    w = len(text) * size * 0.72 + pad * 2
    add(f'<rect x="{cx - w / 2:.1f}" y="{y}" width="{w:.1f}" height="{size + 8}" rx="2" fill="{bg}" '
        f'stroke="#000" stroke-opacity="0.6"/>')
    label(cx, y + size + 3, text, size=size, color=fg)


def hazard(x, y, w, h):
    add(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#e8b400"/>')
    step = 14
    i = -h
    while i < w:
        x0 = x + i
        add(f'<polygon points="{x0:.1f},{y + h} {x0 + 7:.1f},{y + h} {x0 + 7 + h:.1f},{y} {x0 + h:.1f},{y}" '
            f'fill="#111"/>')
        i += step
    add(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="none" stroke="#000" stroke-width="1"/>')


def readout_window(x, y, w, h, ghost, dim, caption, lit):
    well((x, y, w, h), 3)
    add(f'<text x="{x + w - 6}" y="{y + h - 8}" font-family="{READOUT}" font-style="italic" font-size="{h - 14}" '
        f'fill="{dim}" text-anchor="end">{ghost}</text>')
    label(x + w / 2, y - 4, caption, size=9, color="#eae3cc", spacing=1.2)


def time_circuits():
    plate(CLOCK, fill="url(#darksteel)", grain=220)
    x0, y0, w, h = CLOCK
    tag(x0 + 592, y0 + 14, "TIME", size=9, pad=6)
    tag(x0 + 592, y0 + 34, "CIRCUITS", size=9, pad=6)
    cols = [(12, 100, "MONTH", "888"), (124, 70, "DAY", "88"), (206, 140, "YEAR", "8888"),
            (374, 70, "HOUR", "88"), (466, 70, "MIN", "88")]
    for r, (caption, lit, dim) in enumerate(ROWS):
        top = y0 + 30 + r * 80
        # the row's own band, lit faintly in its colour
        add(f'<rect x="{x0 + 6}" y="{top - 16}" width="{538}" height="{74}" rx="4" fill="#0b0c0e" opacity="0.55"/>')
        add(f'<rect x="{x0 + 6}" y="{top - 16}" width="{538}" height="{74}" rx="4" fill="none" stroke="{lit}" '
            f'stroke-opacity="0.25"/>')
        for cx, cw, cap, ghost in cols:
            readout_window(x0 + cx, top, cw, 44, ghost, dim, cap, lit)
        # AM / PM lamps between the year and the hour
        for i, t in enumerate(("AM", "PM")):
            cy = top + 12 + i * 20
            add(f'<circle cx="{x0 + 360}" cy="{cy}" r="5" fill="url(#lampoff)" stroke="#000"/>')
            add(f'<circle cx="{x0 + 360}" cy="{cy}" r="5" fill="{lit}" opacity="0.18"/>')
            label(x0 + 360, cy - 7, t, size=6, color="#eae3cc", spacing=0.5)
        # the row's caption plate in its colour
        tw = len(caption) * 8.2 + 24
        cx = x0 + 275
        add(f'<rect x="{cx - tw / 2:.1f}" y="{top + 47}" width="{tw:.1f}" height="12" rx="1.5" fill="{lit}"/>')
        label(cx, top + 57, caption, size=9, color="#101010", spacing=2)
    # the speedometer beside the present row
    sx, sy = x0 + 556, y0 + 110
    well((sx - 6, sy - 26, 84, 96), 6)
    add(f'<text x="{sx + 66}" y="{sy + 36}" font-family="{READOUT}" font-style="italic" font-size="30" '
        f'fill="#3a0d04" text-anchor="end">88</text>')
    label(sx + 36, sy - 10, "SPEED", size=9, color="#eae3cc")
    label(sx + 36, sy + 62, "MPH", size=9, color="#ff4b1f")
    for i in range(3):  # three status lamps above
        add(f'<circle cx="{sx + 12 + i * 24}" cy="{y0 + 68}" r="6" fill="url(#lampoff)" stroke="#000"/>')


def dj_console():
    plate(FRAME9, grain=260)
    x0, y0, w, h = FRAME9
    tag(x0 + w / 2, y0 + 8, "DJ  CONSOLE", size=11)
    for i, name in enumerate(("DECK 1", "DECK 2")):
        dx = x0 + 16 + i * 322
        well((dx, y0 + 36, 286, 196), 6)
        label(dx + 143, y0 + 52, name, size=10, color="#ffb347", spacing=3)
        # turntable ring and spindle
        cx, cy = dx + 72, y0 + 142
        add(f'<circle cx="{cx}" cy="{cy}" r="58" fill="#0a0b0c" stroke="#5d636b" stroke-width="2"/>')
        for rr in range(14, 56, 6):
            add(f'<circle cx="{cx}" cy="{cy}" r="{rr}" fill="none" stroke="#1f2225" stroke-width="1"/>')
        add(f'<circle cx="{cx}" cy="{cy}" r="16" fill="#8a1d0c"/>')
        add(f'<circle cx="{cx}" cy="{cy}" r="3" fill="url(#rivet)"/>')
        # track list and readout wells
        add(f'<rect x="{dx + 142}" y="{y0 + 64}" width="132" height="104" rx="2" fill="#040506" stroke="#33373d"/>')
        add(f'<rect x="{dx + 142}" y="{y0 + 176}" width="132" height="44" rx="2" fill="#040506" stroke="#33373d"/>')
        add(f'<text x="{dx + 268}" y="{y0 + 210}" font-family="{READOUT}" font-style="italic" font-size="26" '
            f'fill="#2a1d00" text-anchor="end">88:88</text>')
    # the VU meter's well (the meter's own faces sit in it)
    vx, vy = x0 + 16, y0 + 246
    well((vx, vy, 200, 94), 6)
    label(vx + 100, vy + 86, "FLUX  LEVEL", size=8, color="#eae3cc", spacing=2)
    # cross-fader slot
    fx, fy = x0 + 240, y0 + 262
    label(fx + 160, fy - 4, "CROSS - FADER", size=9, color="#1a1c1f", spacing=2)
    add(f'<rect x="{fx}" y="{fy + 6}" width="320" height="16" rx="8" fill="url(#fader)" stroke="#000"/>')
    for k in range(11):
        add(f'<line x1="{fx + 10 + k * 30}" y1="{fy + 28}" x2="{fx + 10 + k * 30}" y2="{fy + 34}" stroke="#1a1c1f"/>')
    # effect pads
    for k in range(10):
        ex = x0 + 240 + k * 32
        add(f'<rect x="{ex}" y="{y0 + 310}" width="26" height="26" rx="3" fill="#1b1d20" stroke="#0a0a0a"/>')
        add(f'<rect x="{ex + 3}" y="{y0 + 313}" width="20" height="8" rx="2" fill="#ff4b1f" opacity="0.25"/>')
    label(x0 + 400, y0 + 352, "EFFECTS", size=8, color="#1a1c1f", spacing=3)
    # recording lamp
    add(f'<circle cx="{x0 + 420}" cy="{y0 + 372}" r="7" fill="url(#lampoff)" stroke="#000"/>')
    label(x0 + 440, y0 + 376, "REC", size=9, color="#8a1d0c", anchor="start")


def jukebox():
    plate(JUKEBOX, grain=260)
    x0, y0, w, h = JUKEBOX
    tag(x0 + w / 2, y0 + 10, "JUKEBOX", size=11)
    well((FRAME2[0] + 8, FRAME2[1] + 26, FRAME2[2] - 16, FRAME2[3] - 34), 3)
    # button row rail
    x, y, bw, bh = FRAME3
    add(f'<rect x="{x + 4}" y="{y + 6}" width="{bw - 8}" height="{bh - 12}" rx="4" fill="#1b1d20" stroke="#0a0a0a"/>')
    # track display glass
    x, y, bw, bh = PICTURE10
    well((x + 4, y + 4, bw - 8, bh - 8), 4)
    # picture frame
    x, y, bw, bh = PICTURE14
    well((x + 4, y + 4, 212, 142), 2)
    well((x + 220, y + 4, 110, 142), 2)


def cd_panel():
    plate(FRAME8, fill="url(#darksteel)", grain=120)
    x0, y0, w, h = FRAME8
    tag(x0 + 80, y0 + 6, "AUDIO  CD", size=9)
    well((x0 + 8, y0 + 26, 160, 66), 3)
    # the disc tray slot
    add(f'<rect x="{x0 + 176}" y="{y0 + 12}" width="146" height="10" rx="5" fill="#050505" stroke="#777"/>')


def lower_strip():
    # The strip carries the jukebox's transport and readouts: plain brushed metal, a recessed rail
    # behind the buttons, rivets in the gaps and a hazard band along the bottom edge.
    x0, y0, w, h = PICTURE8
    add(f'<rect x="{x0}" y="{y0}" width="{w}" height="{h}" fill="url(#darksteel)"/>')
    brushed(x0, y0, w, h, 160)
    add(f'<line x1="0" y1="{y0 + 0.5}" x2="{W}" y2="{y0 + 0.5}" stroke="#9aa1aa" stroke-opacity="0.5"/>')
    add(f'<rect x="226" y="{y0 + 6}" width="402" height="40" rx="5" fill="#121416" stroke="#000" stroke-opacity="0.7"/>')
    add(f'<rect x="666" y="{y0 + 6}" width="210" height="40" rx="5" fill="#121416" stroke="#000" stroke-opacity="0.7"/>')
    add(f'<rect x="10" y="{y0 + 10}" width="210" height="32" rx="3" fill="#0b0c0e" stroke="#4a4f56" stroke-width="0.6"/>')
    hazard(0, y0 + h - 5, W, 5)
    for cx in (647, 900):
        rivet(cx, y0 + 24, 3.5)


def title_bar():
    add(f'<rect x="0" y="0" width="{W}" height="44" fill="url(#steel)"/>')
    brushed(0, 0, W, 44, 160)
    add(f'<rect x="0" y="0" width="{W}" height="44" fill="url(#sheen)"/>')
    add(f'<line x1="0" y1="43.5" x2="{W}" y2="43.5" stroke="#000" stroke-opacity="0.7"/>')
    hazard(8, 10, 70, 24)
    hazard(W - 78, 10, 70, 24)
    add(f'<rect x="370" y="6" width="282" height="32" rx="3" fill="#141618" stroke="#000"/>')
    label(511, 30, "KELVANE", size=22, color="#ffb347", spacing=8)
    label(200, 27, "TEMPORAL  JUKEBOX", size=10, color="#1a1c1f", spacing=3)
    label(820, 27, "MODEL  DMC - 88", size=10, color="#1a1c1f", spacing=3)
    for cx in (92, 350, 672, 930):
        rivet(cx, 22, 3.5)


def dashboard():
    add(f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" width="{W}" height="{H}" '
        f'viewBox="0 0 {W} {H}">')
    defs()
    add(f'<rect x="0" y="0" width="{W}" height="{H}" fill="url(#base)"/>')
    brushed(0, 0, W, H, 500, light=False)
    # a diamond-plate floor behind the panels
    for yy in range(52, 712, 22):
        for xx in range(8 + (yy // 22 % 2) * 11, W, 22):
            add(f'<path d="M{xx},{yy} l6,-3 l1,1.5 l-6,3 z" fill="#3d4248" opacity="0.55"/>')
    title_bar()
    time_circuits()
    dj_console()
    jukebox()
    cd_panel()
    lower_strip()
    add("</svg>")
    return "\n".join(out) + "\n"


def icon():
    # The flux symbol: three glowing arms meeting at a core, on a riveted steel disc.
    return f"""<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" width="128" height="128" viewBox="0 0 128 128">
<defs>
  <radialGradient id="disc" cx="0.4" cy="0.35" r="0.8">
    <stop offset="0" stop-color="#b9bfc7"/><stop offset="0.6" stop-color="#5d636b"/><stop offset="1" stop-color="#24272b"/></radialGradient>
  <radialGradient id="core" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0" stop-color="#ffffff"/><stop offset="0.4" stop-color="#ffe08a"/><stop offset="1" stop-color="#ff7a00"/></radialGradient>
</defs>
<circle cx="64" cy="64" r="60" fill="url(#disc)" stroke="#0d0e10" stroke-width="3"/>
<circle cx="64" cy="64" r="46" fill="#121416" stroke="#8d949c" stroke-width="2"/>
<g stroke-linecap="round">
  <path d="M64,64 L30,34 M64,64 L98,34 M64,64 L64,104" stroke="#ff7a00" stroke-width="12" opacity="0.45"/>
  <path d="M64,64 L30,34 M64,64 L98,34 M64,64 L64,104" stroke="#ffe08a" stroke-width="5"/>
</g>
<circle cx="30" cy="34" r="7" fill="url(#core)"/>
<circle cx="98" cy="34" r="7" fill="url(#core)"/>
<circle cx="64" cy="104" r="7" fill="url(#core)"/>
<circle cx="64" cy="64" r="10" fill="url(#core)"/>
<circle cx="22" cy="64" r="3" fill="#d8dde2"/><circle cx="106" cy="64" r="3" fill="#d8dde2"/>
</svg>
"""


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets" / "skin")
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "dashboard.svg").write_text(dashboard())
    (folder / "kelvane.svg").write_text(icon())


if __name__ == "__main__":
    main()
