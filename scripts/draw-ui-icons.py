#!/usr/bin/env python3
"""Draws the shell's line icons into assets/ui/pictures/icons/ as white-on-transparent PNGs
(the interface tints them). One line style: 96 x 96 pixels, strokes 7 px wide with round ends.

The output is committed; the build never runs this. Plain Python, no imaging library.

    scripts/draw-ui-icons.py
"""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "ui", "pictures", "icons")
SIZE = 96
STROKE = 7.0
SUPER = 4  # samples per pixel side


def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


class Icon:
    def __init__(self, size=SIZE):
        self.shapes = []  # functions (x, y) -> True when covered
        self.size = size

    def line(self, *points, width=STROKE):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            self.shapes.append(lambda x, y, ax=ax, ay=ay, bx=bx, by=by: seg(x, y, ax, ay, bx, by) <= width / 2)

    def ring(self, cx, cy, r, width=STROKE, start=0.0, end=360.0):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - r) > width / 2:
                return False
            a = math.degrees(math.atan2(cy - y, x - cx)) % 360
            return start <= a <= end if start <= end else (a >= start or a <= end)
        self.shapes.append(inside)

    def disc(self, cx, cy, r):
        self.shapes.append(lambda x, y: math.hypot(x - cx, y - cy) <= r)

    def rect(self, x0, y0, x1, y1, radius=0.0):
        def inside(x, y):
            qx = max(x0 + radius - x, 0, x - (x1 - radius))
            qy = max(y0 + radius - y, 0, y - (y1 - radius))
            return math.hypot(qx, qy) <= radius if radius else x0 <= x <= x1 and y0 <= y <= y1
        self.shapes.append(inside)

    def box(self, x0, y0, x1, y1, radius=6.0, width=STROKE):
        outer = (x0 - width / 2, y0 - width / 2, x1 + width / 2, y1 + width / 2, radius + width / 2)
        inner = (x0 + width / 2, y0 + width / 2, x1 - width / 2, y1 - width / 2, max(radius - width / 2, 0))

        def rounded(x, y, r):
            ax0, ay0, ax1, ay1, rad = r
            qx = max(ax0 + rad - x, 0, x - (ax1 - rad))
            qy = max(ay0 + rad - y, 0, y - (ay1 - rad))
            return math.hypot(qx, qy) <= rad if rad else ax0 <= x <= ax1 and ay0 <= y <= ay1

        self.shapes.append(lambda x, y: rounded(x, y, outer) and not rounded(x, y, inner))

    def triangle(self, a, b, c):
        def inside(x, y):
            def side(p, q):
                return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
            d1, d2, d3 = side(a, b), side(b, c), side(c, a)
            return (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)
        self.shapes.append(inside)

    def png(self, name):
        rows = []
        step = 1.0 / SUPER
        size = self.size
        for py in range(size):
            row = bytearray([0])
            for px in range(size):
                hits = 0
                for sy in range(SUPER):
                    for sx in range(SUPER):
                        x = px + (sx + 0.5) * step
                        y = py + (sy + 0.5) * step
                        if any(s(x, y) for s in self.shapes):
                            hits += 1
                alpha = round(255 * hits / (SUPER * SUPER))
                row += bytes([255, 255, 255, alpha])
            rows.append(bytes(row))
        raw = b"".join(rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(data)


def icons():
    i = Icon()
    i.line((58, 22), (32, 48), (58, 74))
    yield "back", i

    i = Icon()
    for y in (28, 48, 68):
        i.line((20, y), (76, y))
    yield "menu", i

    i = Icon()  # a key pad: nine keys
    for row in range(3):
        for col in range(3):
            i.disc(26 + col * 22, 26 + row * 22, 7.5)
    i.disc(48, 78, 7.5)
    yield "numbers", i

    i = Icon()  # a QR code: three finder squares and a few modules
    for x0, y0 in ((16, 16), (56, 16), (16, 56)):
        i.box(x0 + 3, y0 + 3, x0 + 21, y0 + 21, radius=3)
        i.rect(x0 + 8.5, y0 + 8.5, x0 + 15.5, y0 + 15.5)
    for x0, y0 in ((58, 58), (72, 58), (58, 72), (72, 76), (66, 66)):
        i.rect(x0, y0, x0 + 8, y0 + 8, radius=1.5)
    yield "qr", i

    i = Icon()  # an eye with a tick: a place already visited
    i.line((12, 48), (24, 34), (36, 27), (48, 25), (60, 27), (72, 34), (84, 48))
    i.line((12, 48), (24, 62), (36, 69), (48, 71), (60, 69), (72, 62), (84, 48))
    i.ring(48, 48, 12)
    i.disc(48, 48, 5)
    yield "watched", i

    i = Icon()
    i.line((16, 46), (48, 18), (80, 46))
    i.line((26, 40), (26, 78), (70, 78), (70, 40))
    i.line((42, 78), (42, 58), (54, 58), (54, 78))
    yield "home", i

    i = Icon()
    for y in (26, 48, 70):
        i.disc(20, y, 4.5)
        i.line((34, y), (78, y))
    yield "list", i

    i = Icon()  # a folded map
    i.line((14, 26), (36, 16), (60, 26), (82, 16), (82, 70), (60, 80), (36, 70), (14, 80), (14, 26))
    i.line((36, 16), (36, 70))
    i.line((60, 26), (60, 80))
    yield "map", i

    i = Icon()  # headphones
    i.ring(48, 54, 30, start=0, end=180)
    i.rect(14, 52, 28, 80, radius=6)
    i.rect(68, 52, 82, 80, radius=6)
    yield "audio", i

    i = Icon()  # a star
    points = []
    for k in range(11):
        r = 36 if k % 2 == 0 else 15
        a = math.radians(-90 + k * 36)
        points.append((48 + r * math.cos(a), 52 + r * math.sin(a)))
    i.line(*points)
    yield "star", i

    i = Icon()  # a game piece: a puzzle tile
    i.box(20, 28, 68, 76, radius=6)
    i.ring(44, 22, 8, start=200, end=340)
    i.ring(74, 52, 8, start=110, end=250)
    yield "game", i

    i = Icon()  # the chosen-language marker: a tick in a disc (the tick is cut out)
    i.disc(48, 48, 40)
    tick = Icon()
    tick.line((30, 49), (43, 62), (67, 36), width=9)
    inner = i.shapes[0]
    i.shapes = [lambda x, y: inner(x, y) and not any(s(x, y) for s in tick.shapes)]
    yield "check", i

    i = Icon()  # play: a triangle in a ring
    i.ring(48, 48, 40)
    i.triangle((38, 30), (38, 66), (68, 48))
    yield "play", i

    i = Icon()  # close: a cross
    i.line((28, 28), (68, 68))
    i.line((68, 28), (28, 68))
    yield "close", i

    i = Icon(256)  # the QR reader's framing guide: four corner brackets
    w = 12.0
    for x0, y0, dx, dy in ((8, 8, 1, 1), (248, 8, -1, 1), (8, 248, 1, -1), (248, 248, -1, -1)):
        i.line((x0, y0 + dy * 56), (x0, y0), (x0 + dx * 56, y0), width=w)
    yield "qr_frame", i

    i = Icon()  # the audio window's play: a bare triangle, its corners softened by a stroke
    i.triangle((34, 22), (34, 74), (76, 48))
    i.line((34, 22), (76, 48), (34, 74), (34, 22))
    yield "audio_play", i

    i = Icon()  # pause: two bars
    i.rect(26, 20, 42, 76, radius=4)
    i.rect(54, 20, 70, 76, radius=4)
    yield "pause", i

    i = Icon()  # back in time: a ring open at the top left, its arrow head turning anticlockwise
    i.ring(48, 52, 30, start=165, end=95)
    i.triangle((28, 22), (48, 10), (48, 34))
    yield "rewind", i

    i = Icon()  # delete the last digit: a key cap pointing left with a cross
    i.line((34, 24), (82, 24), (82, 72), (34, 72), (12, 48), (34, 24))
    i.line((46, 36), (68, 60))
    i.line((68, 36), (46, 60))
    yield "erase", i


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, icon in icons():
        icon.png(name)
        print(os.path.join(OUT, name + ".png"))


if __name__ == "__main__":
    main()
