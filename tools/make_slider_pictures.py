#!/usr/bin/env python3
"""Draws the track-bar skin pictures of the jukebox's two sliders into assets/controls/.

The look is a time machine's dashboard: a brushed-metal track, a glowing plutonium-orange
progress fill, and a chunky metal thumb with a lamp (amber at rest, green under the pointer,
red while held). Pure standard library so it runs anywhere: pixels are computed here and
written as 8-bit RGB PNGs. The noise is seeded, so the output is the same on every run.

Usage: tools/make_slider_pictures.py [output-folder]   (default: assets/controls)
"""
import os
import random
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((clamp(r), clamp(g), clamp(b)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def glow_fill(width, height, seed):
    """A glowing bar: white-hot core, orange body, deep red rim; faint energy pulses along it.
    The control shows its top eight rows, so the glow is centred there."""
    rnd = random.Random(seed)
    core, body, rim, groove = (255, 250, 215), (255, 140, 20), (150, 28, 0), (25, 6, 0)
    visible = 8
    centre = (visible - 1) / 2
    rows = []
    for y in range(height):
        d = abs(y - centre) / (visible / 2)  # 0 at the centre line, 1 at the rim
        if y >= visible:
            d = 1.2
        if d < 0.3:
            c = mix(core, body, d / 0.3)
        elif d < 0.8:
            c = mix(body, rim, (d - 0.3) / 0.5)
        else:
            c = mix(rim, groove, min(1.0, (d - 0.8) / 0.4))
        row = []
        for x in range(width):
            pulse = 0.5 + 0.5 * ((x % 12) < 2)  # a brighter band every 12 px
            flicker = rnd.uniform(-6, 6)
            k = 1.0 + 0.10 * (pulse - 0.5) * (1 - d)
            row.append(tuple(v * k + flicker * (1 - d) for v in c))
        rows.append(row)
    return rows


def thumb(width, height, lamp, pressed, seed):
    """A chunky metal block with bevel, grip lines and a round lamp in the middle."""
    rnd = random.Random(seed)
    light, dark = (235, 238, 242), (35, 35, 40)
    if pressed:
        light, dark = dark, light
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            v = 150 + 35 * (1 - y / max(1, height - 1)) + rnd.uniform(-8, 8)
            if pressed:
                v -= 25
            row.append((v * 0.95, v * 0.97, v * 1.02))
        rows.append(row)
    for x in range(width):
        rows[0][x] = light
        rows[-1][x] = dark
    for y in range(height):
        rows[y][0] = light
        rows[y][-1] = dark
    # Black corners so the block sits on the black track with rounded ends.
    for (cx, cy) in ((0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)):
        rows[cy][cx] = (0, 0, 0)
    cx = (width - 1) / 2
    cy = (height - 1) / 2
    radius = min(width, height) / 2 - 1.2
    # Grip lines either side of the lamp when there is room.
    if width >= 20:
        for gx in (3, 5, width - 6, width - 4):
            for y in range(2, height - 2):
                rows[y][gx] = mix(rows[y][gx], (40, 40, 46), 0.7)
                rows[y][gx + 1] = mix(rows[y][gx + 1], (245, 245, 250), 0.5)
    for y in range(height):
        for x in range(width):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= radius + 0.6:
                edge = max(0.0, min(1.0, radius + 0.6 - d))
                hot = max(0.0, 1 - d / (radius + 0.01))
                c = mix(tuple(v * 0.35 for v in lamp), lamp, 0.5 + 0.5 * hot)
                c = mix(c, (255, 255, 240), 0.55 * hot * hot)
                rows[y][x] = mix(rows[y][x], c, edge)
            elif d <= radius + 1.4:
                rows[y][x] = mix(rows[y][x], (20, 20, 22), 0.6)  # bezel ring
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "controls")
    os.makedirs(out, exist_ok=True)
    amber, green, red = (255, 176, 30), (60, 255, 90), (255, 40, 30)
    pictures = {
        "timeslider_progress.png": (288, 10, glow_fill(288, 10, 1)),
        "timeslider_bar.png": (29, 8, thumb(29, 8, amber, False, 3)),
        "timeslider_bar_over.png": (29, 8, thumb(29, 8, green, False, 3)),
        "timeslider_bar_down.png": (29, 8, thumb(29, 8, red, True, 3)),
        "balance_bar.png": (13, 8, thumb(13, 8, amber, False, 5)),
        "balance_bar_over.png": (13, 8, thumb(13, 8, green, False, 5)),
        "balance_bar_down.png": (13, 8, thumb(13, 8, red, True, 5)),
    }
    for name, (w, h, px) in pictures.items():
        write_png(os.path.join(out, name), w, h, px)


if __name__ == "__main__":
    main()
