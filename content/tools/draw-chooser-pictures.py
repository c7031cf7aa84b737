#!/usr/bin/env python3
"""Draws the pictures of the project chooser and of the demonstration edition "GuideDemo": the
chooser's background, the demonstration projects' slide pictures, logo and splash, their sample
content's pictures, and the chooser's two button icons.

The output is committed; the build never runs this. Pure Python (a small supersampling rasterizer
and a PNG writer) plus ffmpeg, which encodes the JPEGs and sets the logo's lettering with the fonts in
assets/fonts.

    content/tools/draw-chooser-pictures.py
"""

import math
import os
import struct
import subprocess
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")
DEMO = os.path.join(ROOT, "content", "GuideDemo")
FONTS = os.path.join(ASSETS, "fonts")
SS = 2  # supersampling factor


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    """RGBA at SS times the final size; shapes are filled by scanline with alpha blending."""

    def __init__(self, width, height, color=(0, 0, 0), alpha=255, view=None):
        self.w, self.h = width * SS, height * SS
        self.out_w, self.out_h = width, height
        # view = (left, top, width) of the drawing's own coordinates that the picture shows.
        self.zoom = width / view[2] if view else 1.0
        self.ox, self.oy = (view[0], view[1]) if view else (0.0, 0.0)
        n = self.w * self.h
        self.r = bytearray([color[0]]) * n
        self.g = bytearray([color[1]]) * n
        self.b = bytearray([color[2]]) * n
        self.a = bytearray([alpha]) * n

    def span(self, y, x0, x1, color, alpha):
        x0 = max(0, int(x0))
        x1 = min(self.w, int(x1))
        if x1 <= x0 or y < 0 or y >= self.h:
            return
        i0, i1 = y * self.w + x0, y * self.w + x1
        if alpha >= 1:
            n = i1 - i0
            self.r[i0:i1] = bytes([color[0]]) * n
            self.g[i0:i1] = bytes([color[1]]) * n
            self.b[i0:i1] = bytes([color[2]]) * n
            self.a[i0:i1] = b"\xff" * n
            return
        cr, cg, cb = color
        r, g, b, a = self.r, self.g, self.b, self.a
        k = alpha
        for i in range(i0, i1):
            # "Over" compositing, so that a translucent shape on a transparent ground keeps its colour.
            old = a[i] / 255
            new = k + old * (1 - k)
            keep = old * (1 - k) / new
            r[i] = int(cr * k / new + r[i] * keep)
            g[i] = int(cg * k / new + g[i] * keep)
            b[i] = int(cb * k / new + b[i] * keep)
            a[i] = int(new * 255)

    def at(self, x, y):
        return (x - self.ox) * self.zoom, (y - self.oy) * self.zoom

    def polygon(self, points, color, alpha=1.0):
        pts = [(px * SS, py * SS) for px, py in (self.at(x, y) for x, y in points)]
        ys = [p[1] for p in pts]
        y0, y1 = max(0, int(min(ys))), min(self.h - 1, int(max(ys)) + 1)
        edges = list(zip(pts, pts[1:] + pts[:1]))
        for y in range(y0, y1 + 1):
            fy = y + 0.5
            xs = []
            for (ax, ay), (bx, by) in edges:
                if (ay <= fy < by) or (by <= fy < ay):
                    xs.append(ax + (fy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self.span(y, round(xs[i]), round(xs[i + 1]), color, alpha)

    def circle(self, cx, cy, radius, color, alpha=1.0, segments=72):
        self.polygon([(cx + radius * math.cos(2 * math.pi * i / segments),
                       cy + radius * math.sin(2 * math.pi * i / segments)) for i in range(segments)], color, alpha)

    def rect(self, x, y, w, h, color, alpha=1.0):
        self.polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], color, alpha)

    def line(self, x0, y0, x1, y1, width, color, alpha=1.0):
        """A stroke with round caps."""
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], color, alpha)
        self.circle(x0, y0, width / 2, color, alpha, 24)
        self.circle(x1, y1, width / 2, color, alpha, 24)

    def vertical_gradient(self, top, bottom, y_from=0, y_to=None):
        y_to = self.out_h / self.zoom + self.oy if y_to is None else y_to
        a, b = self.at(0, y_from)[1] * SS, self.at(0, y_to)[1] * SS
        for y in range(max(0, int(a)), min(self.h, int(b))):
            t = (y - a) / max(1, b - a - 1)
            self.span(y, 0, self.w, mix(top, bottom, t), 1)

    def glow(self, cx, cy, radius, color, strength):
        """A soft round light: alpha falls off with the square of the distance."""
        cx, cy = self.at(cx, cy)
        cx, cy, radius = cx * SS, cy * SS, radius * SS * self.zoom
        for y in range(max(0, int(cy - radius)), min(self.h, int(cy + radius))):
            row = y * self.w
            for x in range(max(0, int(cx - radius)), min(self.w, int(cx + radius))):
                d = math.hypot(x - cx, y - cy) / radius
                if d < 1:
                    k = strength * (1 - d) ** 2
                    i = row + x
                    self.r[i] = int(self.r[i] + (color[0] - self.r[i]) * k)
                    self.g[i] = int(self.g[i] + (color[1] - self.g[i]) * k)
                    self.b[i] = int(self.b[i] + (color[2] - self.b[i]) * k)

    def vignette(self, strength):
        cx, cy = self.w / 2, self.h / 2
        norm = math.hypot(cx, cy)
        for y in range(self.h):
            row = y * self.w
            for x in range(0, self.w):
                d = math.hypot(x - cx, y - cy) / norm
                k = 1 - strength * max(0.0, d - 0.45) ** 2 / 0.3
                i = row + x
                self.r[i] = int(self.r[i] * k)
                self.g[i] = int(self.g[i] * k)
                self.b[i] = int(self.b[i] * k)

    def downsampled(self):
        w, h = self.out_w, self.out_h
        out = bytearray(w * h * 4)
        for y in range(h):
            for x in range(w):
                acc = [0, 0, 0, 0]
                for sy in range(SS):
                    base = (y * SS + sy) * self.w + x * SS
                    for sx in range(SS):
                        i = base + sx
                        a = self.a[i]
                        acc[0] += self.r[i] * a
                        acc[1] += self.g[i] * a
                        acc[2] += self.b[i] * a
                        acc[3] += a
                o = (y * w + x) * 4
                if acc[3]:
                    out[o] = acc[0] // acc[3]
                    out[o + 1] = acc[1] // acc[3]
                    out[o + 2] = acc[2] // acc[3]
                out[o + 3] = acc[3] // (SS * SS)
        return out

    def save_png(self, path):
        rgba = self.downsampled()
        w, h = self.out_w, self.out_h
        raw = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))

    def save_jpeg(self, path, quality=4):
        with tempfile.TemporaryDirectory() as tmp:
            png = os.path.join(tmp, "p.png")
            self.save_png(png)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", png, "-q:v", str(quality), path], check=True)


# --- scenes ---------------------------------------------------------------------------------------

SEA = hex_rgb("#2f6f8f")
DEEP = hex_rgb("#1d4b63")
GOLD = hex_rgb("#d9a441")
CREAM = hex_rgb("#f3ead8")
STONE = hex_rgb("#e6d3ad")
STONE_DARK = hex_rgb("#b3925f")
INK = hex_rgb("#262320")
RED = hex_rgb("#9b2f2f")


def waves(c, y, width, color, alpha, rows=4, gap=14):
    for k in range(rows):
        yy = y + k * gap
        for x in range(-20, width + 40, 46):
            off = (k % 2) * 23
            c.line(x + off, yy, x + off + 22, yy, 3, color, alpha)


def harbour(size=(720, 480), view=None):
    width, height = 720, 480
    c = Canvas(*size, view=view)
    c.vertical_gradient(hex_rgb("#f6e7c6"), hex_rgb("#cfe1e7"), 0, 320)
    c.glow(560, 110, 150, hex_rgb("#fff6dc"), 0.8)
    c.vertical_gradient(SEA, DEEP, 320, height)
    waves(c, 350, width, CREAM, 0.18)
    # The warehouse of the museum: gabled, three arched doors, a clock.
    c.polygon([(90, 320), (90, 170), (230, 90), (370, 170), (370, 320)], STONE)
    c.polygon([(80, 174), (230, 80), (380, 174), (380, 186), (230, 94), (80, 186)], STONE_DARK)
    for x in (122, 202, 282):
        c.rect(x, 222, 56, 98, hex_rgb("#4a3a28"))
        c.circle(x + 28, 222, 28, hex_rgb("#4a3a28"))
    c.circle(230, 150, 20, CREAM)
    c.line(230, 150, 230, 137, 3, INK)
    c.line(230, 150, 240, 154, 3, INK)
    # The quay and a moored boat.
    c.rect(0, 316, 420, 12, hex_rgb("#7f6a4b"))
    c.polygon([(470, 330), (660, 330), (630, 370), (500, 370)], hex_rgb("#24323d"))
    c.line(565, 330, 565, 170, 5, hex_rgb("#24323d"))
    c.polygon([(570, 180), (570, 320), (650, 320)], CREAM)
    c.polygon([(560, 200), (560, 320), (500, 320)], hex_rgb("#e9dcc1"))
    c.vignette(0.5)
    return c


def lanterns(size=(720, 480), view=None):
    width, height = 720, 480
    c = Canvas(*size, view=view)
    c.vertical_gradient(hex_rgb("#1b2a44"), hex_rgb("#43324f"), 0, 340)
    c.vertical_gradient(hex_rgb("#263650"), hex_rgb("#141d2e"), 340, height)
    # A string of lanterns over the water, each with its reflection.
    points = [(x, 120 + 60 * math.sin(math.pi * (x - 40) / 640)) for x in range(40, 700, 8)]
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        c.line(ax, ay, bx, by, 2, hex_rgb("#0c1220"))
    for i, x in enumerate((110, 230, 360, 490, 610)):
        y = 120 + 60 * math.sin(math.pi * (x - 40) / 640) + 28
        c.glow(x, y + 20, 90, hex_rgb("#ffc765"), 0.55)
        c.line(x, y - 22, x, y - 2, 2, hex_rgb("#0c1220"))
        c.rect(x - 16, y, 32, 6, hex_rgb("#3b2a1c"))
        c.polygon([(x - 20, y + 6), (x + 20, y + 6), (x + 16, y + 46), (x - 16, y + 46)],
                  hex_rgb("#f0a43e" if i % 2 == 0 else "#e8833a"))
        c.rect(x - 16, y + 46, 32, 6, hex_rgb("#3b2a1c"))
        c.glow(x, 360 + (y - 100) * 0.4, 50, hex_rgb("#f0a43e"), 0.35)
    waves(c, 372, width, hex_rgb("#f0c070"), 0.12, rows=6, gap=16)
    return c


def lighthouse(size=(720, 480), portrait=False, view=None):
    width, height = size if portrait else (720, 480)
    c = Canvas(*size, view=view)
    horizon = height * (0.68 if not portrait else 0.62)
    c.vertical_gradient(hex_rgb("#b9d5e4"), hex_rgb("#f4efe3"), 0, horizon)
    c.vertical_gradient(hex_rgb("#2e6179"), hex_rgb("#1b3e50"), horizon, height)
    waves(c, horizon + 22, width, CREAM, 0.16, rows=8 if portrait else 4, gap=18)
    base = width * 0.62
    # The point: rocks, the keeper's house, the striped tower and its beam.
    c.polygon([(base - 240, horizon + 8), (base - 150, horizon - 46), (base - 40, horizon - 70),
               (base + 120, horizon - 52), (base + 260, horizon + 8)], hex_rgb("#4a4540"))
    c.polygon([(base - 190, horizon - 30), (base - 190, horizon - 92), (base - 140, horizon - 122),
               (base - 90, horizon - 92), (base - 90, horizon - 40)], CREAM)
    c.polygon([(base - 200, horizon - 88), (base - 140, horizon - 128), (base - 80, horizon - 88)], RED)
    top = horizon - (236 if not portrait else 520)
    bottom = horizon - 60
    half_bottom, half_top = 38, 26
    bands = 5
    for k in range(bands):
        y0 = bottom - (bottom - top) * k / bands
        y1 = bottom - (bottom - top) * (k + 1) / bands
        w0 = half_bottom + (half_top - half_bottom) * k / bands
        w1 = half_bottom + (half_top - half_bottom) * (k + 1) / bands
        c.polygon([(base - w0, y0), (base + w0, y0), (base + w1, y1), (base - w1, y1)],
                  CREAM if k % 2 == 0 else RED)
    c.polygon([(base - 150, top - 60), (base, top - 22), (base - 150, top + 16)], hex_rgb("#fff2b0"), 0.45)
    c.polygon([(base + 260, top - 80), (base, top - 22), (base + 260, top + 30)], hex_rgb("#fff2b0"), 0.35)
    c.rect(base - 22, top - 40, 44, 40, hex_rgb("#2c2a28"))
    c.rect(base - 16, top - 34, 32, 26, hex_rgb("#ffe38a"))
    c.polygon([(base - 30, top - 40), (base + 30, top - 40), (base, top - 66)], hex_rgb("#2c2a28"))
    c.rect(base - 34, top - 4, 68, 8, hex_rgb("#2c2a28"))
    c.vignette(0.45)
    return c


def brand_background(width=400, height=900):
    c = Canvas(width, height)
    c.vertical_gradient(hex_rgb("#173a48"), hex_rgb("#0c1b24"))
    c.glow(width * 0.5, height * 0.12, width * 0.95, hex_rgb("#2f6f8f"), 0.55)
    c.glow(width * 0.85, height * 0.72, width * 0.6, hex_rgb("#1f5068"), 0.35)
    waves(c, height * 0.86, width, hex_rgb("#9cc3d4"), 0.06, rows=5, gap=22)
    return c


def logo(path):
    """The site's roundel: waves under a lighthouse in a ring, the name under it (set by ffmpeg)."""
    c = Canvas(512, 512, (0, 0, 0), 0)
    ring = [(256 + 150 * math.cos(2 * math.pi * i / 96), 196 + 150 * math.sin(2 * math.pi * i / 96)) for i in range(96)]
    for (ax, ay), (bx, by) in zip(ring, ring[1:] + ring[:1]):
        c.line(ax, ay, bx, by, 10, GOLD)
    c.polygon([(238, 250), (274, 250), (268, 120), (244, 120)], GOLD)
    c.rect(236, 98, 40, 22, GOLD)
    c.polygon([(232, 98), (280, 98), (256, 76)], GOLD)
    c.polygon([(180, 80), (244, 106), (180, 128)], GOLD, 0.55)
    c.polygon([(332, 80), (268, 106), (332, 128)], GOLD, 0.55)
    for k, y in enumerate((270, 292)):
        for x in range(156, 340, 46):
            c.line(x + (k % 2) * 23, y, x + (k % 2) * 23 + 24, y, 8, GOLD)
    with tempfile.TemporaryDirectory() as tmp:
        mark = os.path.join(tmp, "mark.png")
        c.save_png(mark)
        serif_bold = os.path.join(FONTS, "NotoSerif-Bold.ttf")
        serif = os.path.join(FONTS, "NotoSerif-Regular.ttf")
        text = (f"drawtext=fontfile={serif_bold}:text=Aldmere:fontsize=92:fontcolor=0xd9a441:"
                f"x=(w-text_w)/2:y=362,"
                f"drawtext=fontfile={serif}:text=MUSEUMS AND GUIDES:fontsize=30:fontcolor=0xd9a441:"
                f"x=(w-text_w)/2:y=468")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", mark, "-vf", text, "-frames:v", "1", path],
                       check=True)


def icon_forward(path):
    c = Canvas(96, 96, (255, 255, 255), 0)
    c.line(40, 26, 62, 48, 7, (255, 255, 255))
    c.line(62, 48, 40, 70, 7, (255, 255, 255))
    c.save_png(path)


def icon_close(path):
    c = Canvas(96, 96, (255, 255, 255), 0)
    c.line(32, 32, 64, 64, 7, (255, 255, 255))
    c.line(64, 32, 32, 64, 7, (255, 255, 255))
    c.save_png(path)


def corner_mask(path):
    """White outside a rounded rectangle, clear inside: laid over a picture as a sliced image in the
    colour of what surrounds it, it rounds the picture's corners."""
    size, radius = 48, 16
    c = Canvas(size, size, (255, 255, 255), 255)
    inner = Canvas(size, size, (255, 255, 255), 0)
    points = []
    for cx, cy, start in ((size - radius, radius, -90), (size - radius, size - radius, 0),
                          (radius, size - radius, 90), (radius, radius, 180)):
        for i in range(19):
            angle = math.radians(start + 90 * i / 18)
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    inner.polygon(points, (255, 255, 255))
    for i in range(len(c.a)):
        c.a[i] = 255 - inner.a[i]
    c.save_png(path)


def main():
    projects = os.path.join(ASSETS, "Projects")
    brand_background().save_jpeg(os.path.join(projects, "BrandBackground.jpg"))
    demo = os.path.join(projects, "GuideDemo")
    scenes = {"harbour": harbour, "lanterns": lanterns, "lighthouse": lighthouse}
    for name, draw in scenes.items():
        draw().save_jpeg(os.path.join(demo, name + "_brand.jpg"))
    lighthouse((720, 1280), portrait=True).save_jpeg(os.path.join(demo, "GuideDemo_splash.jpg"))
    logo(os.path.join(demo, "GuideDemo_logo.png"))
    icon_forward(os.path.join(ASSETS, "ui", "pictures", "icons", "forward.png"))
    icon_close(os.path.join(ASSETS, "ui", "pictures", "icons", "close.png"))
    corner_mask(os.path.join(ASSETS, "ui", "pictures", "corner_mask.png"))

    # The sample content: per project a category tile and two POIs (picture and thumbnail), each a
    # view into its project's scene so that a project's pictures belong together. A view is the
    # centre and the width of the part of the 720 x 480 drawing shown.
    views = {
        "harbour": [("categories/quay", 360, 240, 720), ("pois/warehouse", 230, 210, 360),
                    ("pois/boat", 565, 260, 330)],
        "lanterns": [("categories/hall", 360, 240, 720), ("pois/lantern", 230, 190, 300),
                     ("pois/reflections", 420, 380, 420)],
        "lighthouse": [("categories/point", 360, 240, 720), ("pois/tower", 446, 140, 260),
                       ("pois/keeper", 306, 260, 300)],
    }
    for name, items in views.items():
        media = os.path.join(DEMO, name, "media")
        draw = scenes[name]
        for rel, cx, cy, w in items:
            h = w * 480 / 720
            draw(view=(cx - w / 2, cy - h / 2, w)).save_jpeg(os.path.join(media, rel + ".jpg"), 5)
            if rel.startswith("pois/"):
                side = h
                draw((256, 256), view=(cx - side / 2, cy - side / 2, side)).save_jpeg(
                    os.path.join(media, rel + "_thumbnail.jpg"), 5)


if __name__ == "__main__":
    main()
