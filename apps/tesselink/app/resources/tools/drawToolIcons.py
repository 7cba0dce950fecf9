#!/usr/bin/env python3
"""Draws the viewer's tool-bar icons: 32 x 32 RGBA PNGs, <Name>.png for a light appearance (dark ink) and
<Name>_inv.png for a dark one (light ink). Python's standard library only; run it in this folder to redraw them.
Shapes are tested at 4 x 4 points per pixel, so edges are smoothed."""

import math
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4

LIGHT = {"ink": (46, 52, 64), "paper": (255, 255, 255), "blue": (36, 113, 200), "green": (40, 150, 60),
         "red": (210, 50, 60), "orange": (225, 130, 20), "sky": (150, 195, 240)}
DARK = {"ink": (228, 232, 238), "paper": (40, 44, 52), "blue": (100, 175, 245), "green": (100, 205, 115),
        "red": (245, 100, 110), "orange": (250, 175, 70), "sky": (70, 110, 160)}


# Shapes: (bounding box, predicate on a point).
def circle(cx, cy, r):
    return ((cx - r, cy - r, cx + r, cy + r), lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r)


def ring(cx, cy, r, width):
    inner = r - width
    return ((cx - r, cy - r, cx + r, cy + r),
            lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r)


def arc(cx, cy, r, width, start, end):
    """A ring from angle start to end in degrees, clockwise on the screen, 0 pointing right."""
    inner = r - width

    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if not inner * inner <= d <= r * r:
            return False
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (angle - start) % 360 <= (end - start) % 360

    return ((cx - r, cy - r, cx + r, cy + r), inside)


def rect(x0, y0, x1, y1, radius=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + radius - x, 0, x - (x1 - radius))
        dy = max(y0 + radius - y, 0, y - (y1 - radius))
        return dx * dx + dy * dy <= radius * radius

    return ((x0, y0, x1, y1), inside)


def frame(x0, y0, x1, y1, width, radius=0.0):
    return minus(rect(x0, y0, x1, y1, radius),
                 rect(x0 + width, y0 + width, x1 - width, y1 - width, max(radius - width, 0)))


def segment(x0, y0, x1, y1, width):
    half = width / 2
    length2 = (x1 - x0) ** 2 + (y1 - y0) ** 2

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / length2))
        px, py = x0 + t * (x1 - x0), y0 + t * (y1 - y0)
        return (x - px) ** 2 + (y - py) ** 2 <= half * half

    return ((min(x0, x1) - half, min(y0, y1) - half, max(x0, x1) + half, max(y0, y1) + half), inside)


def polygon(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result

    return ((min(xs), min(ys), max(xs), max(ys)), inside)


def star(cx, cy, outer, inner, points=5):
    corners = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(-90 + i * 180 / points)
        corners.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(corners)


def minus(shape, hole):
    return (shape[0], lambda x, y: shape[1](x, y) and not hole[1](x, y))


def union(*shapes):
    box = (min(s[0][0] for s in shapes), min(s[0][1] for s in shapes), max(s[0][2] for s in shapes),
           max(s[0][3] for s in shapes))
    return (box, lambda x, y: any(s[0][0] <= x <= s[0][2] and s[0][1] <= y <= s[0][3] and s[1](x, y) for s in shapes))


# Pieces several icons share.
def film(c):
    holes = [rect(x, y, x + 2, y + 2) for x in (5, 9, 13, 17, 21, 25) for y in (6.5, 23.5)]
    return [(minus(frame(3, 4, 29, 28, 2, 2), union(*holes)), c["ink"]),
            (rect(5, 9, 27, 23), c["paper"]), (frame(5, 9, 27, 23, 1), c["ink"])]


def monitor(c):
    return [(rect(3, 4, 29, 22, 2), c["ink"]), (rect(5, 6, 27, 20), c["sky"]),
            (polygon([(5, 20), (12, 12), (17, 17), (21, 13), (27, 19), (27, 20)]), c["blue"]),
            (rect(14, 22, 18, 26), c["ink"]), (rect(9, 26, 23, 28.5, 1), c["ink"])]


def question(c):
    return [(circle(16, 16, 14), c["blue"]),
            (arc(16, 12, 6, 3, 180, 90), c["paper"]), (segment(17, 17.5, 17, 19, 3), c["paper"]),
            (segment(20.5, 14, 17, 17.5, 3), c["paper"]), (circle(17, 24, 2), c["paper"])]


def icons(c):
    return {
        "Use": [(arc(16, 17, 11, 3.5, 300, 240), c["green"]), (segment(16, 4, 16, 15, 3.5), c["green"])],
        "Update": [(arc(16, 16, 11, 3.5, 45, 320), c["blue"]),
                   (polygon([(19, 3), (30, 9), (20, 15)]), c["blue"])],
        "Info": [(circle(16, 16, 14), c["blue"]), (circle(16, 9, 2.2), c["paper"]),
                 (rect(14, 13, 18, 24, 1), c["paper"]), (rect(12, 22, 20, 25, 1), c["paper"])],
        "QuickSetup": [(segment(4, y, 28, y, 2), c["ink"]) for y in (8, 16, 24)] +
                      [(circle(x, y, 3.5), c["orange"]) for x, y in ((20, 8), (10, 16), (23, 24))],
        "Acquire": [(rect(9, 5, 17, 10, 1.5), c["ink"]), (rect(2, 8, 30, 27, 3), c["ink"]),
                    (circle(16, 17.5, 8), c["paper"]), (circle(16, 17.5, 6), c["blue"]),
                    (circle(14, 15.5, 1.8), c["paper"]), (rect(24, 11, 27, 13), c["red"])],
        "Abort": [(polygon([(10, 2), (22, 2), (30, 10), (30, 22), (22, 30), (10, 30), (2, 22), (2, 10)]), c["red"]),
                  (segment(10, 10, 22, 22, 4), (255, 255, 255)), (segment(22, 10, 10, 22, 4), (255, 255, 255))],
        "Unlock": [(arc(11, 11, 7, 3, 180, 0), c["ink"]), (rect(15, 10, 18, 15), c["ink"]),
                   (rect(4, 14, 30, 30, 2.5), c["orange"]), (circle(17, 20.5, 2.5), c["ink"]),
                   (rect(16, 21, 18, 26), c["ink"])],
        "Record": [(ring(16, 16, 14, 2), c["ink"]), (circle(16, 16, 9), c["red"])],
        "Previous": [(rect(5, 6, 9, 26, 1), c["ink"]), (polygon([(27, 6), (27, 26), (11, 16)]), c["blue"])],
        "Next": [(polygon([(5, 6), (5, 26), (21, 16)]), c["blue"]), (rect(23, 6, 27, 26, 1), c["ink"])],
        "VideoStart": film(c) + [(polygon([(13, 11), (13, 21), (21, 16)]), c["green"])],
        "VideoPause": film(c) + [(rect(11.5, 11, 14.5, 21), c["orange"]), (rect(17.5, 11, 20.5, 21), c["orange"])],
        "VideoStop": film(c) + [(rect(11.5, 11.5, 20.5, 20.5, 1), c["red"])],
        "Hierarchy": [(rect(11, 2, 21, 10, 1.5), c["blue"]), (segment(16, 10, 16, 16, 2), c["ink"]),
                      (segment(7, 16, 25, 16, 2), c["ink"]), (segment(7, 16, 7, 21, 2), c["ink"]),
                      (segment(25, 16, 25, 21, 2), c["ink"]), (rect(2, 21, 12, 29, 1.5), c["blue"]),
                      (rect(20, 21, 30, 29, 1.5), c["blue"])],
        "Grid": [(rect(3, 4, 29, 28, 1.5), c["ink"]), (rect(5, 6, 27, 11), c["blue"])] +
                [(rect(5, y, 15, y + 4), c["paper"]) for y in (13, 18, 23)] +
                [(rect(17, y, 27, y + 4), c["paper"]) for y in (13, 18, 23)],
        "Display": monitor(c),
        "Incomplete": [(rect(3, 4, 29, 28, 1.5), c["ink"]), (rect(5, 6, 27, 26), c["sky"]),
                       (polygon([(5, 26), (12, 14), (18, 21), (22, 16), (27, 22), (27, 26)]), c["blue"]),
                       (polygon([(2, 17), (7, 21), (12, 17), (17, 21), (22, 17), (27, 21), (31, 18), (31, 31),
                                 (2, 31)]), (0, 0, 0, 0))],
        "Analysis": [(segment(3, 29, 29, 29, 2), c["ink"]), (segment(3, 3, 3, 29, 2), c["ink"])] +
                    [(rect(x, y, x + 4, 28), c["blue"]) for x, y in ((6, 20), (11, 11), (16, 6), (21, 14), (26, 23))],
        "SyncAOI": [(frame(3, 3, 21, 21, 2.5, 1), c["blue"]), (frame(11, 11, 29, 29, 2.5, 1), c["orange"]),
                    (segment(13, 13, 19, 19, 2), c["ink"]),
                    (polygon([(11, 11), (17, 12), (12, 17)]), c["ink"]),
                    (polygon([(21, 21), (15, 20), (20, 15)]), c["ink"])],
        "Wizard": [(segment(4, 28, 19, 13, 3.5), c["ink"]), (star(22, 10, 9, 4), c["orange"]),
                   (circle(9, 6, 1.5), c["orange"]), (circle(28, 22, 1.5), c["orange"])],
        "Find": [(ring(13, 13, 10, 3), c["ink"]), (circle(13, 13, 7), c["sky"]),
                 (segment(20.5, 20.5, 28, 28, 5), c["ink"])],
        "Help": question(c),
        "Logs": [(polygon([(2, 7), (12, 7), (15, 10), (30, 10), (30, 28), (2, 28)]), c["orange"]),
                 (rect(7, 4, 25, 24), c["paper"]), (frame(7, 4, 25, 24, 1), c["ink"])] +
                [(segment(10, y, 22, y, 1.5), c["ink"]) for y in (9, 13, 17)] +
                [(rect(2, 14, 30, 28, 1), c["orange"])],
    }


def over(base, colour, alpha):
    """Straight-alpha colour with alpha over a premultiplied RGBA sample; a colour with alpha 0 erases."""
    if alpha == 0:
        return (0.0, 0.0, 0.0, 0.0)
    r, g, b, a = base
    return (colour[0] * alpha + r * (1 - alpha), colour[1] * alpha + g * (1 - alpha),
            colour[2] * alpha + b * (1 - alpha), alpha + a * (1 - alpha))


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
                    for (box, inside), colour in ops:
                        if box[0] <= x <= box[2] and box[1] <= y <= box[3] and inside(x, y):
                            alpha = colour[3] / 255 if len(colour) == 4 else 1.0
                            sample = over(sample, colour, alpha)
                    for i in range(4):
                        total[i] += sample[i]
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
    wanted = set(sys.argv[1:])
    for palette, suffix in ((LIGHT, ""), (DARK, "_inv")):
        for name, ops in icons(palette).items():
            if wanted and name not in wanted:
                continue
            with open(f"{name}{suffix}.png", "wb") as out:
                out.write(png(render(ops)))


if __name__ == "__main__":
    main()
