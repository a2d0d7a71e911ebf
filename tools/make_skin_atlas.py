#!/usr/bin/env python3
"""Draws the skin's picture atlas, src/Panel/Resources/skin.png.

Every picture is a white shape on transparent pixels; the skin tints it with a colorizer, so one
shape serves every colour. Cells, left to right:
  9 x 9 at y = 0 (x = 9 x index): 0 arrow up, 1 arrow down, 2 arrow left, 3 arrow right,
    4 check mark;
  32 x 32 at y = 9 (x = 32 x index), the message boxes' icons, their marks cut out of the shape
    (edges smoothed by coverage): 0 error (a disc with a cross), 1 warning (a triangle with an
    exclamation mark), 2 question (a disc with a question mark), 3 information (a disc with an i).
Run it after changing a shape, and commit the PNG it writes.
"""
import os
import struct
import sys
import zlib

CELL = 9

# Rows of the shapes, "#" for an opaque pixel.
ARROW_UP = [
    ".........",
    ".........",
    "....#....",
    "...###...",
    "..#####..",
    ".#######.",
    ".........",
    ".........",
    ".........",
]
CHECK = [
    ".........",
    ".......#.",
    "......##.",
    ".#...##..",
    ".##.##...",
    "..###....",
    "...#.....",
    ".........",
    ".........",
]


def rotate(shape):
    """The shape turned a quarter clockwise."""
    return ["".join(shape[CELL - 1 - x][y] for x in range(CELL)) for y in range(CELL)]


def cells():
    right = rotate(ARROW_UP)
    down = rotate(right)
    left = rotate(down)
    return [ARROW_UP, down, left, right, CHECK]


ICON = 32
ICON_TOP = CELL


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def box(left, top, right, bottom):
    return lambda x, y: left <= x <= right and top <= y <= bottom


def stroke(x0, y0, x1, y1, half):
    """A line of half-width half with round ends."""
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= half * half
    return inside


def triangle(points):
    (ax, ay), (bx, by), (cx, cy) = points

    def side(x, y, px, py, qx, qy):
        return (qx - px) * (y - py) - (qy - py) * (x - px)

    def inside(x, y):
        s1, s2, s3 = side(x, y, ax, ay, bx, by), side(x, y, bx, by, cx, cy), side(x, y, cx, cy, ax, ay)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


def ring_part(cx, cy, r, half, keep):
    """The ring of radius r and half-width half where keep(angle in degrees, 0 right, 90 down)."""
    import math

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        return abs(d - r) <= half and keep(math.degrees(math.atan2(y - cy, x - cx)) % 360)
    return inside


def any_of(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def icons():
    """(shape, mark) of each icon: the shape's pixels minus the mark's."""
    round_shape = disc(16, 16, 15)
    cross = any_of(stroke(11, 11, 21, 21, 1.9), stroke(21, 11, 11, 21, 1.9))
    exclamation = any_of(stroke(16, 12, 16, 20, 1.8), disc(16, 24.5, 1.9))
    question = any_of(ring_part(16, 12.5, 4.6, 1.8, lambda a: a >= 180 or a <= 60),
                      stroke(18.3, 16.5, 16, 18.5, 1.8), stroke(16, 18.5, 16, 19.5, 1.8), disc(16, 24, 1.9))
    information = any_of(disc(16, 9.5, 2.1), box(14.2, 13.5, 17.8, 24))
    warning = triangle([(16, 2), (31, 29), (1, 29)])
    return [(round_shape, cross), (warning, exclamation), (round_shape, question), (round_shape, information)]


def coverage(shape, mark, px, py, samples=4):
    hits = 0
    for sy in range(samples):
        for sx in range(samples):
            x = px + (sx + 0.5) / samples
            y = py + (sy + 0.5) / samples
            if shape(x, y) and not mark(x, y):
                hits += 1
    return round(255 * hits / (samples * samples))


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    shapes = cells()
    marks = icons()
    width = max(CELL * len(shapes), ICON * len(marks))
    height = ICON_TOP + ICON
    rows = [[255, 255, 255, 0] * width for _ in range(height)]
    for y in range(CELL):
        for i, shape in enumerate(shapes):
            for x in range(CELL):
                if shape[y][x] == "#":
                    rows[y][4 * (CELL * i + x) + 3] = 255
    for i, (shape, mark) in enumerate(marks):
        for y in range(ICON):
            for x in range(ICON):
                rows[ICON_TOP + y][4 * (ICON * i + x) + 3] = coverage(shape, mark, x, y)
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "Panel", "Resources", "skin.png")
    with open(out, "wb") as f:
        f.write(png(width, height, rows))


if __name__ == "__main__":
    main()
