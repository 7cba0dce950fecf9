#!/usr/bin/env python3
"""Draws the quick setup wizard's colour preset pictures, 32 x 32 RGBA PNGs: a host computer and a camera, each
selected (in colour) and not selected (grey), <name>.png for a light appearance and <name>_inv.png for a dark one.
Python's standard library only; run it in this folder to redraw them. Shapes are tested at 4 x 4 points per pixel."""

import struct
import zlib

SAMPLES = 4
SIZE = 32

LIGHT = {"ink": (46, 52, 64), "screen": (60, 130, 220), "lens": (220, 70, 60), "grey": (150, 154, 162),
         "greyInk": (110, 114, 122)}
DARK = {"ink": (228, 232, 238), "screen": (110, 170, 250), "lens": (250, 120, 110), "grey": (96, 100, 108),
        "greyInk": (150, 154, 162)}


def box(x0, y0, x1, y1):
    return ((x0, y0, x1, y1), lambda x, y: x0 <= x <= x1 and y0 <= y <= y1)


def circle(cx, cy, r):
    return ((cx - r, cy - r, cx + r, cy + r), lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r)


def computer(ink, screen):
    # A monitor on a stand.
    return [(box(3, 4, 29, 22), ink), (box(6, 7, 26, 19), screen), (box(14, 22, 18, 26), ink), (box(8, 26, 24, 28), ink)]


def camera(ink, lens):
    # A body with a lens and a viewfinder bump.
    return [(box(8, 7, 16, 10), ink), (box(3, 10, 29, 26), ink), (circle(16, 18, 6), lens), (circle(16, 18, 3), ink)]


def pictures(c):
    return {
        "qsw_computer": computer(c["ink"], c["screen"]),
        "qsw_computer_disabled": computer(c["greyInk"], c["grey"]),
        "qsw_camera": camera(c["ink"], c["lens"]),
        "qsw_camera_disabled": camera(c["greyInk"], c["grey"]),
    }


def render(ops):
    pixels = bytearray()
    for py in range(SIZE):
        pixels.append(0)  # PNG filter type of the row
        for px in range(SIZE):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    sample = (0.0, 0.0, 0.0, 0.0)
                    for (bounds, inside), colour in ops:
                        if bounds[0] <= x <= bounds[2] and bounds[1] <= y <= bounds[3] and inside(x, y):
                            sample = (colour[0], colour[1], colour[2], 1.0)
                    for i in range(3):
                        total[i] += sample[i] * sample[3]
                    total[3] += sample[3]
            n = SAMPLES * SAMPLES
            a = total[3] / n
            if a == 0:
                pixels.extend((0, 0, 0, 0))
            else:
                pixels.extend(round(min(255, total[i] / n / a)) for i in range(3))
                pixels.append(round(a * 255))
    return bytes(pixels)


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
            chunk(b"IEND", b""))


def main():
    for palette, suffix in ((LIGHT, ""), (DARK, "_inv")):
        for name, ops in pictures(palette).items():
            with open(f"{name}{suffix}.png", "wb") as out:
                out.write(png(render(ops)))


if __name__ == "__main__":
    main()
