#!/usr/bin/env python3
"""Draws the skin: the 1022 x 770 dashboard behind the main window and the program's icon.

The dashboard is a time machine's console in dark brushed metal: riveted plates for the jukebox,
the DJ console, the CD panel and the lower strip, and the three rows of time circuits
(destination red-orange, present green, last departed amber). The plates sit where the panels of
src/mainwindow/panels.h are placed, and where the time machine's controls stand (TimeLayout in
src/mainwindow/panels.cpp). Only what QtSvg draws is used (no filters): the brushed grain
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
CLOCK = (16, 8, 640, 298)
# The time machine's places inside it, as in panels.cpp (TimeLayout).
ROW_TOPS = (29, 125, 221)
ROW_COLUMNS = ((24, 74, "MONTH"), (102, 72, "DAY"), (178, 148, "YEAR"), (330, 72, "HOUR"), (414, 72, "MIN"))
SPEED = (492, 14, 158, 132)
SPEEDOMETER = (496, 30, 150, 110)
KEYPAD = (492, 152, 158, 150)
ENTRY = (498, 160, 116, 24)
LAMP = (619, 159, 26, 26)
FRAME9 = (16, 314, 640, 396)
JUKEBOX = (664, 44, 350, 566)   # Frame2, Frame3, Picture10 and Picture14 together
FRAME2 = (672, 52, 334, 250)
FRAME3 = (672, 310, 334, 52)
PICTURE10 = (672, 370, 334, 74)
PICTURE14 = (672, 452, 334, 150)
SLIDESHOW = (678, 458, 151, 138)  # Frame6 in the picture strip, as in slideshow.cpp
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


def time_circuits():
    # The plates sit under the time machine's controls, at their places in panels.cpp (TimeLayout):
    # the readouts are opaque and draw their own faces, so only their bezels are drawn here.
    plate(CLOCK, fill="url(#darksteel)", grain=220)
    for r, (caption, lit, dim) in enumerate(ROWS):
        top = ROW_TOPS[r]
        # the row's own band, lit faintly in its colour
        add(f'<rect x="20" y="{top - 16}" width="470" height="86" rx="4" fill="#0b0c0e" opacity="0.55"/>')
        add(f'<rect x="20" y="{top - 16}" width="470" height="86" rx="4" fill="none" stroke="{lit}" '
            f'stroke-opacity="0.3"/>')
        for cx, cw, cap in ROW_COLUMNS:
            well((cx - 1, top - 1, cw + 2, 56), 3)
            label(cx + cw / 2, top - 4, cap, size=9, color="#eae3cc", spacing=1.2)
        # the colon's socket between the hour and the minute
        well((402, top + 10, 12, 34), 2)
        # the row's caption plate in its colour
        tw = len(caption) * 8.2 + 24
        cx = 255
        add(f'<rect x="{cx - tw / 2:.1f}" y="{top + 57}" width="{tw:.1f}" height="12" rx="1.5" fill="{lit}"/>')
        label(cx, top + 67, caption, size=9, color="#101010", spacing=2)
    # the speedometer's box
    plate(SPEED, grain=60, rivets=False)
    x, y, w, h = SPEEDOMETER
    well((x - 1, y - 1, w + 2, h + 2), 4)
    label(x + w / 2, y - 5, "SPEED  ·  MPH", size=9, color="#ffd060", spacing=2)
    # the keypad's plate: the entry box and its lamp, the ten keys, the red and the black button
    plate(KEYPAD, grain=80, rivets=False)
    x, y, w, h = ENTRY
    well((x - 1, y - 1, w + 2, h + 2), 2)
    x, y, w, h = LAMP
    well((x - 1, y - 1, w + 2, h + 2), 4)
    add('<rect x="496" y="186" width="152" height="108" rx="4" fill="#1b1d20" stroke="#0a0a0a"/>')
    label(522, 300, "TRAVEL", size=7, color="#ff6050", spacing=1)
    label(618, 300, "LOAD", size=7, color="#eae3cc", spacing=1)


def dj_console():
    # The console's own housings (decks, mixer, effects) are drawn by the console; the skin gives
    # the panel's plate (the needle meter draws its own faces) and the recording column's recess.
    plate(FRAME9, grain=260)
    x0, y0, w, h = FRAME9
    well((x0 + 530, y0 + 8, 100, 138), 4)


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
    # the slideshow's box, its border clear of the picture; a second glass fills the strip beside it
    x, y, bw, bh = SLIDESHOW
    well((x - 2, y - 2, bw + 4, bh + 4), 2)
    beside = x + bw + 6
    well((beside, y - 2, PICTURE14[0] + PICTURE14[2] - 4 - beside, bh + 4), 2)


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
    # Above the jukebox: the clock area reaches the top edge beside it.
    x0 = JUKEBOX[0]
    tw = W - x0
    add(f'<rect x="{x0}" y="0" width="{tw}" height="40" fill="url(#steel)"/>')
    brushed(x0, 0, tw, 40, 60)
    add(f'<rect x="{x0}" y="0" width="{tw}" height="40" fill="url(#sheen)"/>')
    add(f'<line x1="{x0}" y1="39.5" x2="{W}" y2="39.5" stroke="#000" stroke-opacity="0.7"/>')
    hazard(x0 + 8, 10, 50, 20)
    hazard(W - 58, 10, 50, 20)
    add(f'<rect x="{x0 + 68}" y="5" width="{tw - 136}" height="30" rx="3" fill="#141618" stroke="#000"/>')
    label(x0 + tw / 2, 28, "KELVANE", size=20, color="#ffb347", spacing=7)


def dashboard():
    add(f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" width="{W}" height="{H}" '
        f'viewBox="0 0 {W} {H}">')
    defs()
    add(f'<rect x="0" y="0" width="{W}" height="{H}" fill="url(#base)"/>')
    brushed(0, 0, W, H, 500, light=False)
    # a diamond-plate floor behind the panels
    for yy in range(8, 712, 22):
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
