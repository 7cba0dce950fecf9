#!/usr/bin/env python3
"""Draws the pictures of the viewer's dialogs: RGBA PNGs, <name>.png for a light appearance and <name>_inv.png for a
dark one. The welcome dialog's buttons take 48 x 48 pictures, the driver information tree's check boxes 32 x 32. Python's standard library only; run it in this folder
to redraw them. Shapes are tested at 4 x 4 points per pixel, so edges are smoothed."""

import math
import struct
import sys
import zlib

SAMPLES = 4

LIGHT = {"ink": (46, 52, 64), "paper": (255, 255, 255), "green": (40, 150, 60), "red": (210, 50, 60),
         "grey": (120, 126, 136)}
DARK = {"ink": (228, 232, 238), "paper": (40, 44, 52), "green": (100, 205, 115), "red": (245, 100, 110),
        "grey": (170, 176, 186)}


# Shapes: (bounding box, predicate on a point), in the picture's pixel units.
def circle(cx, cy, r):
    return ((cx - r, cy - r, cx + r, cy + r), lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r)


def ring(cx, cy, r, width):
    inner = r - width
    return ((cx - r, cy - r, cx + r, cy + r),
            lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r)


def frame(x0, y0, x1, y1, width):
    return ((x0, y0, x1, y1),
            lambda x, y: x0 <= x <= x1 and y0 <= y <= y1 and
            not (x0 + width < x < x1 - width and y0 + width < y < y1 - width))


def box(x0, y0, x1, y1):
    return ((x0, y0, x1, y1), lambda x, y: x0 <= x <= x1 and y0 <= y <= y1)


def segment(x0, y0, x1, y1, width):
    half = width / 2
    length2 = (x1 - x0) ** 2 + (y1 - y0) ** 2

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / length2))
        px, py = x0 + t * (x1 - x0), y0 + t * (y1 - y0)
        return (x - px) ** 2 + (y - py) ** 2 <= half * half

    return ((min(x0, x1) - half, min(y0, y1) - half, max(x0, x1) + half, max(y0, y1) + half), inside)


# (size, list of (shape, colour)) per picture.
def pictures(c):
    return {
        # A tick in a green disc: go ahead.
        "checked": (48, [(circle(24, 24, 21), c["green"]), (segment(13, 25, 21, 33, 5), c["paper"]),
                         (segment(21, 33, 35, 16, 5), c["paper"])]),
        # A cross in a red disc: not now.
        "cancel": (48, [(circle(24, 24, 21), c["red"]), (segment(16, 16, 32, 32, 5), c["paper"]),
                        (segment(32, 16, 16, 32, 5), c["paper"])]),
        # A barred circle: never.
        "unavailable": (48, [(ring(24, 24, 21, 5), c["grey"]), (segment(10, 38, 38, 10, 5), c["grey"])]),
        # The driver information tree's check boxes, 32 x 32 (shown at 16 x 16): a bar (mixed), a tick, empty.
        "checkbox_undefined": (32, [(box(3, 3, 29, 29), c["paper"]), (frame(3, 3, 29, 29, 3), c["ink"]),
                                    (box(9, 14, 23, 18), c["ink"])]),
        "checkbox_checked": (32, [(box(3, 3, 29, 29), c["paper"]), (frame(3, 3, 29, 29, 3), c["ink"]),
                                  (segment(9, 16, 14, 22, 4), c["ink"]), (segment(14, 22, 23, 10, 4), c["ink"])]),
        "checkbox_unchecked": (32, [(box(3, 3, 29, 29), c["paper"]), (frame(3, 3, 29, 29, 3), c["ink"])]),
    }


def render(size, ops):
    pixels = bytearray()
    for py in range(size):
        pixels.append(0)  # PNG filter type of the row
        for px in range(size):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    sample = (0.0, 0.0, 0.0, 0.0)
                    for (box, inside), colour in ops:
                        if box[0] <= x <= box[2] and box[1] <= y <= box[3] and inside(x, y):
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


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
            chunk(b"IEND", b""))


def main():
    wanted = set(sys.argv[1:])
    for palette, suffix in ((LIGHT, ""), (DARK, "_inv")):
        for name, (size, ops) in pictures(palette).items():
            if wanted and name not in wanted:
                continue
            with open(f"{name}{suffix}.png", "wb") as out:
                out.write(png(size, render(size, ops)))


if __name__ == "__main__":
    main()
