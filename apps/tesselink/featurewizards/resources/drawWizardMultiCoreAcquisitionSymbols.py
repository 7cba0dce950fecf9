#!/usr/bin/env python3
"""Draws the multi-core acquisition wizard's core symbols as RGBA PNGs: used, not used, base, base used, base not
used (32 x 32) and logical (48 x 48), <name>.png with black frame and marks for a light appearance and <name>_inv.png
with white ones for a dark one. Shapes have hard edges, so a picture scaled down by nearest pixels stays the same
picture. Python's standard library only; run it in this folder to redraw them."""

import struct
import zlib

LIGHT = {"ink": (0, 0, 0), "check": (20, 150, 40), "cross": (200, 30, 30)}
DARK = {"ink": (255, 255, 255), "check": (90, 220, 100), "cross": (255, 90, 90)}


def frame(size):
    # A rounded square ring, 4 pixels wide.
    r = size * 0.25
    lo, hi = 1.0, size - 1.0

    def inRounded(x, y, a, b, radius):
        cx = min(max(x, a + radius), b - radius)
        cy = min(max(y, a + radius), b - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius and a <= x <= b and a <= y <= b

    return lambda x, y: inRounded(x, y, lo, hi, r) and not inRounded(x, y, lo + 4, hi - 4, r - 4)


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2

    return inside


def check():
    first = segment(8, 16, 14, 23, 4)
    second = segment(14, 23, 24, 9, 4)
    return lambda x, y: first(x, y) or second(x, y)


def cross():
    first = segment(10, 10, 22, 22, 4)
    second = segment(22, 10, 10, 22, 4)
    return lambda x, y: first(x, y) or second(x, y)


def centre():
    return lambda x, y: 13 <= x < 19 and 13 <= y < 19


def logical():
    ring = lambda x, y: 16 ** 2 <= (x - 24) ** 2 + (y - 24) ** 2 <= 20 ** 2
    bar = segment(11, 37, 37, 11, 4)
    return lambda x, y: ring(x, y) or bar(x, y)


def pictures(c):
    ink, green, red = c["ink"], c["check"], c["cross"]
    return {
        "mca_used": (32, [(frame(32), ink), (check(), green)]),
        "mca_not_used": (32, [(frame(32), ink), (cross(), red)]),
        "mca_base": (32, [(frame(32), ink), (centre(), ink)]),
        "mca_base_used": (32, [(frame(32), ink), (check(), green), (centre(), ink)]),
        "mca_base_not_used": (32, [(frame(32), ink), (cross(), red), (centre(), ink)]),
        "mca_logical": (48, [(logical(), ink)]),
    }


def render(size, ops):
    pixels = bytearray()
    for py in range(size):
        pixels.append(0)  # PNG filter type of the row
        for px in range(size):
            colour = None
            for inside, c in ops:
                if inside(px + 0.5, py + 0.5):
                    colour = c
            pixels.extend((0, 0, 0, 0) if colour is None else (*colour, 255))
    return bytes(pixels)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
            chunk(b"IEND", b""))


def main():
    for palette, suffix in ((LIGHT, ""), (DARK, "_inv")):
        for name, (size, ops) in pictures(palette).items():
            with open(f"{name}{suffix}.png", "wb") as out:
                out.write(png(size, render(size, ops)))


if __name__ == "__main__":
    main()
