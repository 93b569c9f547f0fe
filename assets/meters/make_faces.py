#!/usr/bin/env python3
"""Draws the four VU meter faces as SVG pictures. Each face's scale runs through the needle tip
positions the meter uses, with a tick at every tip pointing at the needle's pivot, so that the
needle always ends on the scale. Run from anywhere; writes face0.svg .. face3.svg beside itself."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

TIPS = {
    0: [(19, 29), (22, 25), (25, 23), (30, 20), (35, 18), (38, 16), (44, 13), (49, 13), (53, 13), (58, 13),
        (67, 14), (72, 15), (75, 17), (78, 19), (82, 22), (86, 25), (89, 27), (90, 28)],
    1: [(20, 33), (25, 30), (30, 28), (36, 25), (45, 25), (54, 23), (58, 23), (62, 22), (69, 22), (76, 23),
        (83, 26), (88, 28), (93, 30), (98, 32)],
    2: [(12, 41), (16, 39), (21, 35), (26, 32), (30, 30), (34, 29), (39, 27), (41, 27), (46, 26), (50, 27),
        (55, 29), (60, 30), (64, 30), (69, 32), (74, 35), (75, 37), (79, 41)],
    3: [(19, 55), (22, 51), (26, 48), (30, 44), (36, 41), (41, 38), (46, 38), (52, 35), (57, 33), (63, 34),
        (67, 34), (73, 34), (79, 34), (83, 34), (90, 35), (98, 39), (101, 39), (103, 41), (107, 43), (109, 46),
        (112, 50)],
}
PIVOT = {0: (52, 63), 1: (112, 104), 2: (46, 73), 3: (67, 96)}
SIZE = {0: (105, 68), 1: (256, 130), 2: (92, 92), 3: (137, 91)}
# Scale labels (dB) at chosen tip indices
LABELS = {
    0: {0: "20", 4: "10", 8: "5", 11: "0", 15: "+3"},
    1: {0: "-20", 3: "-10", 6: "-5", 9: "0", 13: "+3"},
    2: {0: "20", 4: "10", 8: "5", 11: "0", 16: "+3"},
    3: {0: "-20", 4: "-10", 8: "-5", 12: "0", 16: "+3", 20: "+5"},
}
MIN_LABEL_X = {0: 8, 1: 24, 2: 8, 3: 12}
RED_FROM = {0: 11, 1: 9, 2: 11, 3: 12}


def smooth_path(points):
    """A Catmull-Rom curve through the points, as an SVG path."""
    d = f"M {points[0][0]:.2f} {points[0][1]:.2f}"
    for i in range(len(points) - 1):
        p0 = points[max(i - 1, 0)]
        p1, p2 = points[i], points[i + 1]
        p3 = points[min(i + 2, len(points) - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += f" C {c1[0]:.2f} {c1[1]:.2f} {c2[0]:.2f} {c2[1]:.2f} {p2[0]:.2f} {p2[1]:.2f}"
    return d


def toward(p, pivot, dist):
    dx, dy = pivot[0] - p[0], pivot[1] - p[1]
    n = math.hypot(dx, dy)
    return (p[0] + dx / n * dist, p[1] + dy / n * dist)


def scale(style, ink, red, tick, label_size, label_off, width):
    tips, pivot = TIPS[style], PIVOT[style]
    out = []
    # The arc itself sits a hair outside the tips, so the needle's end touches it.
    arc = [toward(p, pivot, -0.5) for p in tips]
    rf = RED_FROM[style]
    out.append(f'<path d="{smooth_path(arc[:rf + 1])}" fill="none" stroke="{ink}" stroke-width="{width}"/>')
    out.append(f'<path d="{smooth_path(arc[rf:])}" fill="none" stroke="{red}" stroke-width="{width * 2.2}"/>')
    for i, p in enumerate(tips):
        major = i in LABELS[style]
        a = toward(p, pivot, -0.5)
        b = toward(p, pivot, -(tick * (1.8 if major else 1.0)))
        colour = red if i >= rf else ink
        out.append(f'<line x1="{a[0]:.2f}" y1="{a[1]:.2f}" x2="{b[0]:.2f}" y2="{b[1]:.2f}" '
                   f'stroke="{colour}" stroke-width="{width * (1.4 if major else 0.9):.2f}"/>')
        if major:
            t = toward(p, pivot, -(tick * 1.8 + label_off))
            t = (max(t[0], MIN_LABEL_X[style]), t[1])
            out.append(f'<text x="{t[0]:.2f}" y="{t[1] + label_size * 0.35:.2f}" font-family="DejaVu Sans" '
                       f'font-size="{label_size}" font-weight="bold" text-anchor="middle" fill="{colour}">'
                       f'{LABELS[style][i]}</text>')
    return "\n".join(out)


def svg(style, body):
    w, h = SIZE[style]
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'<defs>\n'
            f'<linearGradient id="metal" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="#5a5e63"/><stop offset="0.5" stop-color="#34373b"/>'
            f'<stop offset="1" stop-color="#1e2023"/></linearGradient>\n'
            f'<radialGradient id="glow" cx="0.45" cy="0.9" r="0.9">'
            f'<stop offset="0" stop-color="#fff4c8"/><stop offset="0.7" stop-color="#f3d98a"/>'
            f'<stop offset="1" stop-color="#c9a54e"/></radialGradient>\n'
            f'</defs>\n{body}\n</svg>\n')


def face0():
    w, h = SIZE[0]
    body = [f'<rect width="{w}" height="{h}" fill="url(#metal)"/>',
            f'<rect x="2.5" y="2.5" width="{w - 5}" height="{h - 5}" rx="4" fill="url(#glow)" stroke="#15171a" stroke-width="2"/>',
            scale(0, "#2a2218", "#c0161b", 3.2, 6, 3.5, 0.8),
            f'<text x="52" y="48" font-family="DejaVu Sans" font-size="9" font-weight="bold" text-anchor="middle" fill="#2a2218">VU</text>',
            f'<rect x="38" y="56" width="28" height="10" rx="2" fill="#1e2023"/>']
    return svg(0, "\n".join(body))


def face1():
    w, h = SIZE[1]
    body = [f'<rect width="{w}" height="{h}" fill="url(#metal)"/>',
            # screws in the corners of the plate
            *[f'<circle cx="{x}" cy="{y}" r="3" fill="#8a8f96" stroke="#15171a" stroke-width="1"/>'
              f'<line x1="{x - 2}" y1="{y}" x2="{x + 2}" y2="{y}" stroke="#15171a" stroke-width="1"/>'
              for x, y in ((7, 7), (249, 7), (7, 123), (249, 123))],
            # the lit scale window: its right edge just past the pivot, where the needle stands upright
            '<rect x="12" y="10" width="118" height="110" rx="6" fill="url(#glow)" stroke="#111" stroke-width="2.5"/>',
            scale(1, "#2a2218", "#c0161b", 4, 7, 4.5, 1.0),
            '<text x="60" y="72" font-family="DejaVu Sans" font-size="15" font-weight="bold" text-anchor="middle" fill="#2a2218">VU</text>',
            '<text x="60" y="86" font-family="DejaVu Sans" font-size="6" text-anchor="middle" fill="#5a4a2a">dB</text>',
            # the needle's pivot cover
            '<rect x="92" y="98" width="38" height="22" rx="3" fill="#26292d" stroke="#111" stroke-width="1"/>',
            # the dashboard plate on the right: flux lamp and captions
            '<rect x="140" y="14" width="104" height="102" rx="5" fill="#26292d" stroke="#0d0e10" stroke-width="2"/>',
            '<text x="192" y="36" font-family="DejaVu Sans" font-size="11" font-weight="bold" text-anchor="middle" fill="#f08c2a">FLUX</text>',
            '<text x="192" y="50" font-family="DejaVu Sans" font-size="8" text-anchor="middle" fill="#f08c2a">LEVEL</text>',
            '<circle cx="192" cy="78" r="15" fill="#3a0d08" stroke="#8a8f96" stroke-width="2"/>',
            '<circle cx="192" cy="78" r="9" fill="#d2381c" opacity="0.85"/>',
            '<circle cx="188" cy="74" r="3" fill="#ffd2b0" opacity="0.8"/>',
            '<text x="192" y="108" font-family="DejaVu Sans" font-size="6.5" text-anchor="middle" fill="#9aa0a8">1.21 GIGAWATTS</text>']
    return svg(1, "\n".join(body))


def face2():
    w, h = SIZE[2]
    body = [f'<rect width="{w}" height="{h}" fill="rgb(212,208,200)" shape-rendering="crispEdges"/>',
            # the round bezel, inside the picture with a clear margin at the corners' seeds
            '<circle cx="46" cy="46" r="46" fill="#1e2023"/>',
            '<circle cx="46" cy="46" r="41" fill="url(#glow)" stroke="#6c7178" stroke-width="2"/>',
            scale(2, "#2a2218", "#c0161b", 3, 5.5, 3.2, 0.8),
            '<text x="46" y="60" font-family="DejaVu Sans" font-size="8" font-weight="bold" text-anchor="middle" fill="#2a2218">VU</text>',
            '<circle cx="46" cy="74" r="5" fill="#1e2023"/>']
    return svg(2, "\n".join(body))


def face3():
    w, h = SIZE[3]
    body = [f'<rect width="{w}" height="{h}" fill="url(#metal)"/>',
            f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="5" fill="url(#glow)" stroke="#111" stroke-width="2"/>',
            scale(3, "#2a2218", "#c0161b", 3.6, 6.5, 4, 0.9),
            '<text x="67" y="72" font-family="DejaVu Sans" font-size="11" font-weight="bold" text-anchor="middle" fill="#2a2218">VU</text>',
            # the pivot is below the face: its cover is the dark band at the bottom
            f'<path d="M 3 {h - 12} Q 67 {h - 26} {w - 3} {h - 12} L {w - 3} {h - 3} L 3 {h - 3} Z" fill="#26292d"/>']
    return svg(3, "\n".join(body))


for style, make in enumerate((face0, face1, face2, face3)):
    with open(os.path.join(HERE, f"face{style}.svg"), "w") as f:
        f.write(make())
