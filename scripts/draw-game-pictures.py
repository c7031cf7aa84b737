#!/usr/bin/python3
"""Draws the pictures of the first edition's games into assets/ui/pictures/games/ and writes the
two world templates whose shapes must match their pictures (assets/ui/templates/GameMazeWorld.json,
GameBookWorld.json).

The output is committed; the build never runs this. Needs Pillow (python3-pil) and the fonts in
assets/fonts. Everything is drawn at four times the size and scaled down, for smooth edges.

    scripts/draw-game-pictures.py            (all games)
    scripts/draw-game-pictures.py maze book  (some)
"""

import json
import math
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "ui", "pictures", "games")
TEMPLATES = os.path.join(ROOT, "assets", "ui", "templates")
FONTS = os.path.join(ROOT, "assets", "fonts")
SS = 4  # supersampling

# The first edition's look: warm cream walls, dark brown wood, the project gold.
CREAM = (243, 231, 204)
CREAM_DARK = (217, 194, 154)
BROWN = (74, 54, 32)
BROWN_MID = (122, 88, 52)
GOLD = (198, 156, 88)
GOLD_LIGHT = (227, 171, 79)
TERRACOTTA = (168, 84, 52)
RED = (142, 42, 40)
BLUE = (52, 84, 132)
GREEN = (72, 110, 62)
SKY = (156, 192, 222)
PAGE = (244, 236, 221)  # the game pages' background, #f4ecdd


def font(name, size):
    return ImageFont.truetype(os.path.join(FONTS, name), size)


class Canvas:
    """A picture drawn at SS times its size; coordinates are given at the final size."""

    def __init__(self, w, h, background=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), background)
        self.d = ImageDraw.Draw(self.img)

    def s(self, *values):
        return [v * SS for v in values]

    def rect(self, x0, y0, x1, y1, fill, radius=0, outline=None, width=0):
        box = self.s(x0, y0, x1, y1)
        if radius:
            self.d.rounded_rectangle(box, radius * SS, fill=fill, outline=outline, width=int(width * SS))
        else:
            self.d.rectangle(box, fill=fill, outline=outline, width=int(width * SS))

    def ellipse(self, cx, cy, rx, ry, fill, outline=None, width=0):
        self.d.ellipse(self.s(cx - rx, cy - ry, cx + rx, cy + ry), fill=fill, outline=outline, width=int(width * SS))

    def circle(self, cx, cy, r, fill, outline=None, width=0):
        self.ellipse(cx, cy, r, r, fill, outline, width)

    def poly(self, points, fill, outline=None, width=0):
        pts = [(x * SS, y * SS) for x, y in points]
        self.d.polygon(pts, fill=fill)
        if outline and width:
            self.d.line(pts + [pts[0]], fill=outline, width=int(width * SS), joint="curve")

    def line(self, points, fill, width):
        self.d.line([(x * SS, y * SS) for x, y in points], fill=fill, width=max(1, int(width * SS)), joint="curve")
        r = width / 2
        for x, y in (points[0], points[-1]):
            self.circle(x, y, r, fill)

    def arc(self, cx, cy, r, start, end, fill, width):
        self.d.arc(self.s(cx - r, cy - r, cx + r, cy + r), start, end, fill=fill, width=int(width * SS))

    def text(self, x, y, text, fnt, size, fill, anchor="mm"):
        self.d.text((x * SS, y * SS), text, font=font(fnt, int(size * SS)), fill=fill, anchor=anchor)

    def spiral(self, cx, cy, r, turns, fill, width, start=0.0):
        """An Archimedean spiral from the centre out to radius r: a snail shell or a volute."""
        points = []
        steps = int(90 * turns)
        for i in range(steps + 1):
            t = i / steps
            a = start + t * turns * 2 * math.pi
            points.append((cx + r * t * math.cos(a), cy + r * t * math.sin(a)))
        self.line(points, fill, width)

    def paste(self, other, x, y):
        self.img.alpha_composite(other.img, (int(x * SS), int(y * SS)))

    def final(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)

    def save(self, path, opaque=False):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        img = self.final()
        if opaque:
            img = img.convert("RGB")
        img.save(path, optimize=True)
        return img


def vignette(img, strength=0.35):
    """Darkens the corners softly, as the edition's content pictures do."""
    w, h = img.size
    mask = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(mask)
    d.ellipse((-w * 0.25, -h * 0.25, w * 1.25, h * 1.25), fill=255)
    mask = mask.filter(ImageFilter.GaussianBlur(min(w, h) * 0.12))
    dark = Image.new("RGBA", (w, h), (40, 28, 16, 255))
    inverted = mask.point(lambda v: int((255 - v) * strength))
    out = img.copy()
    out.paste(dark, (0, 0), inverted)
    return out


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def save_image(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def cut(img, rows, cols, folder, prefix="piece"):
    """Cuts a picture into rows × cols pieces, numbered row by row from 0."""
    w, h = img.size
    pw, ph = w // cols, h // rows
    for k in range(rows * cols):
        i, j = divmod(k, cols)
        save_image(img.crop((j * pw, i * ph, (j + 1) * pw, (i + 1) * ph)), os.path.join(folder, f"{prefix}_{k}.png"))


def write_template(name, root):
    path = os.path.join(TEMPLATES, name + ".json")
    doc = {"format": 1, "template": name, "root": root}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=2, ensure_ascii=False)
        f.write("\n")


# ---------------------------------------------------------------------------------------------
# Tile puzzles

def stone_mosaic():
    """The floor-brick mosaic: a terracotta floor with a rosette over the whole picture, so that
    every brick shows its own part of the pattern."""
    n = 600
    c = Canvas(n, n, (*CREAM, 255))
    # Border of small alternating bricks.
    b = 30
    for k in range(n // b):
        for x0, y0 in ((k * b, 0), (k * b, n - b), (0, k * b), (n - b, k * b)):
            colour = TERRACOTTA if k % 2 == 0 else BROWN_MID
            c.rect(x0 + 1.5, y0 + 1.5, x0 + b - 1.5, y0 + b - 1.5, colour)
    # Inner field with a diagonal lattice.
    c.rect(b + 6, b + 6, n - b - 6, n - b - 6, (*CREAM_DARK, 255))
    step = 60
    for k in range(-n, 2 * n, step):
        c.line([(k, b + 6), (k + n, n - b - 6)], (*mix(CREAM_DARK, BROWN_MID, 0.35), 255), 2.2)
        c.line([(k, n - b - 6), (k + n, b + 6)], (*mix(CREAM_DARK, BROWN_MID, 0.35), 255), 2.2)
    c.rect(b, b, n - b, b + 6, (*BROWN, 255))
    c.rect(b, n - b - 6, n - b, n - b, (*BROWN, 255))
    c.rect(b, b, b + 6, n - b, (*BROWN, 255))
    c.rect(n - b - 6, b, n - b, n - b, (*BROWN, 255))
    # Corner fleurons, each turned to its corner.
    for cx, cy in ((110, 110), (n - 110, 110), (110, n - 110), (n - 110, n - 110)):
        c.circle(cx, cy, 44, (*TERRACOTTA, 255), outline=(*BROWN, 255), width=4)
        for a in range(4):
            ang = a * math.pi / 2 + math.pi / 4
            c.ellipse(cx + 22 * math.cos(ang), cy + 22 * math.sin(ang), 12, 12, (*GOLD, 255))
        c.circle(cx, cy, 10, (*CREAM, 255))
    # The central rosette.
    cx = cy = n / 2
    c.circle(cx, cy, 232, (*BROWN, 255))
    c.circle(cx, cy, 222, (*GOLD, 255))
    c.circle(cx, cy, 206, (*TERRACOTTA, 255))
    petals = 12
    for k in range(petals):
        a = 2 * math.pi * k / petals
        px, py = cx + 128 * math.cos(a), cy + 128 * math.sin(a)
        pts = []
        for t in range(41):
            u = t / 40 * 2 * math.pi
            ex, ey = 70 * math.cos(u), 30 * math.sin(u)
            pts.append((px + ex * math.cos(a) - ey * math.sin(a), py + ex * math.sin(a) + ey * math.cos(a)))
        c.poly(pts, (*CREAM, 255), outline=(*BROWN, 255), width=3)
    for k in range(petals):
        a = 2 * math.pi * (k + 0.5) / petals
        c.circle(cx + 176 * math.cos(a), cy + 176 * math.sin(a), 11, (*GOLD_LIGHT, 255), outline=(*BROWN, 255), width=2)
    c.circle(cx, cy, 62, (*BROWN_MID, 255), outline=(*BROWN, 255), width=4)
    c.circle(cx, cy, 40, (*GOLD, 255))
    c.spiral(cx, cy, 30, 2.4, (*BROWN, 255), 4)
    img = c.final()
    # Brick joints: each brick a slightly different fired colour.
    rnd = random.Random(3)
    bricks = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(bricks)
    bw = n // 6
    for i in range(6):
        for j in range(6):
            shade = rnd.randint(0, 40)
            d.rectangle((j * bw, i * bw, (j + 1) * bw - 1, (i + 1) * bw - 1), fill=(60, 30, 10, shade))
            d.rectangle((j * bw, i * bw, (j + 1) * bw - 1, (i + 1) * bw - 1), outline=(90, 66, 40, 110), width=2)
    img.alpha_composite(bricks)
    return vignette(img, 0.25).convert("RGB")


def icon_picture():
    """The icon of Saint Orvel: a standing saint with a halo and a book on a gold ground under
    an arch, 3 × 4 pieces."""
    w, h = 480, 640
    c = Canvas(w, h, (*BROWN, 255))
    # Frame and gold ground.
    c.rect(14, 14, w - 14, h - 14, (*RED, 255), radius=10)
    c.rect(30, 30, w - 30, h - 30, (*GOLD, 255), radius=6)
    # Arch.
    c.poly([(30, 250), (30, 30), (w - 30, 30), (w - 30, 250)], (*GOLD, 255))
    c.d.pieslice(c.s(50, 60, w - 50, 420), 180, 360, fill=(*GOLD_LIGHT, 255))
    c.rect(50, 240, w - 50, h - 50, (*GOLD_LIGHT, 255))
    # Punched border dots.
    for k in range(24):
        a = math.pi + math.pi * k / 23
        c.circle(w / 2 + 200 * math.cos(a), 240 + 170 * math.sin(a), 4, (*BROWN_MID, 255))
    # Ground.
    c.rect(50, h - 150, w - 50, h - 50, (*GREEN, 255))
    for k in range(9):
        x = 70 + k * 42
        c.line([(x, h - 60), (x + 8, h - 90), (x + 16, h - 60)], (*mix(GREEN, CREAM, 0.4), 255), 3)
    cx = w / 2
    skin = (232, 196, 160, 255)
    gold = (*GOLD, 255)
    # Halo with a punched rim.
    c.circle(cx, 170, 74, (*mix(GOLD_LIGHT, CREAM, 0.35), 255), outline=(*BROWN_MID, 255), width=4)
    for k in range(20):
        a = 2 * math.pi * k / 20
        c.circle(cx + 64 * math.cos(a), 170 + 64 * math.sin(a), 3.5, (*BROWN_MID, 255))
    # The mantle: rounded shoulders falling in a long bell to the feet.
    shoulders = [(cx + 92 * math.cos(a), 262 + 40 * math.sin(a)) for a in [math.pi + k * math.pi / 16 for k in range(17)]]
    mantle = [(cx - 124, h - 108)] + shoulders + [(cx + 124, h - 108)]
    c.poly(mantle, (*RED, 255))
    c.poly([(cx - 124, h - 108), (cx - 92, 262), (cx - 40, 250), (cx - 60, h - 108)], (*mix(RED, BROWN, 0.3), 255))
    # The tunic between the mantle's edges, with a gold band.
    c.poly([(cx - 34, 236), (cx + 34, 236), (cx + 52, h - 108), (cx - 52, h - 108)], (*BLUE, 255))
    c.poly([(cx - 8, 236), (cx + 8, 236), (cx + 12, h - 108), (cx - 12, h - 108)], gold)
    c.line([(cx - 92, 270), (cx - 124, h - 110)], gold, 5)
    c.line([(cx + 92, 270), (cx + 124, h - 110)], gold, 5)
    # Feet.
    c.ellipse(cx - 22, h - 104, 16, 7, (*BROWN, 255))
    c.ellipse(cx + 22, h - 104, 16, 7, (*BROWN, 255))
    # Head: hair, face, beard.
    c.ellipse(cx, 168, 40, 46, (*BROWN_MID, 255))
    c.ellipse(cx, 176, 30, 38, skin)
    c.poly([(cx - 30, 186), (cx - 18, 226), (cx, 238), (cx + 18, 226), (cx + 30, 186), (cx, 204)],
           (*mix(CREAM, BROWN_MID, 0.45), 255))
    c.ellipse(cx - 11, 168, 4.5, 3, (*BROWN, 255))
    c.ellipse(cx + 11, 168, 4.5, 3, (*BROWN, 255))
    c.line([(cx - 18, 158), (cx - 5, 156)], (*BROWN, 255), 2.5)
    c.line([(cx + 5, 156), (cx + 18, 158)], (*BROWN, 255), 2.5)
    c.line([(cx, 170), (cx - 3, 186), (cx + 2, 188)], (*mix(skin[:3], BROWN, 0.4), 255), 2)
    # The left arm carries a gospel book against the chest.
    c.poly([(cx - 88, 280), (cx - 40, 300), (cx - 36, 336), (cx - 92, 330)], (*mix(RED, BROWN, 0.15), 255))
    c.rect(cx - 96, 300, cx - 26, 390, (*BROWN, 255), radius=6)
    c.rect(cx - 90, 306, cx - 32, 384, (*RED, 255), radius=4)
    c.poly([(cx - 61, 318), (cx - 46, 345), (cx - 61, 372), (cx - 76, 345)], gold)
    for x, y in ((cx - 84, 312), (cx - 38, 312), (cx - 84, 378), (cx - 38, 378)):
        c.circle(x, y, 3.5, gold)
    c.ellipse(cx - 30, 372, 13, 10, skin)
    # The right hand raised in blessing, out of a wide sleeve.
    c.poly([(cx + 60, 290), (cx + 96, 300), (cx + 100, 330), (cx + 66, 334)], (*mix(RED, BROWN, 0.15), 255))
    c.ellipse(cx + 84, 300, 15, 19, skin)
    for k, (dx, top) in enumerate(((-8, 268), (-1, 262), (7, 266))):
        c.line([(cx + 84 + dx, 296), (cx + 84 + dx, top)], skin, 7)
    c.line([(cx + 92, 304), (cx + 102, 292)], skin, 7)
    # Inscription plates.
    c.rect(60, 60, 140, 96, (*RED, 255), radius=6)
    c.text(100, 78, "ΟΡ", "NotoSerif-Bold.ttf", 24, (*CREAM, 255))
    c.rect(w - 140, 60, w - 60, 96, (*RED, 255), radius=6)
    c.text(w - 100, 78, "ΒΕΛ", "NotoSerif-Bold.ttf", 22, (*CREAM, 255))
    # Stars on the ground plates.
    for x, y in ((90, 300), (w - 90, 300), (90, 420), (w - 90, 420)):
        for a in range(8):
            ang = a * math.pi / 4
            c.line([(x, y), (x + 14 * math.cos(ang), y + 14 * math.sin(ang))], (*BROWN_MID, 255), 3)
    return vignette(c.final(), 0.22).convert("RGB")


def draw_puzzles():
    folder = os.path.join(OUT, "stone")
    img = stone_mosaic()
    save_image(img, os.path.join(folder, "mosaic.png"))
    cut(img, 3, 3, folder)
    folder = os.path.join(OUT, "icon")
    img = icon_picture()
    save_image(img, os.path.join(folder, "icon.png"))
    cut(img, 4, 3, folder)
    # The drag copy's picture when it is not in use: nothing to see.
    save_image(Image.new("RGBA", (8, 8), (0, 0, 0, 0)), os.path.join(OUT, "common", "blank.png"))


def draw_common():
    """Decoration shared by the game pages (9-slice pictures: their borders are 24 px)."""
    folder = os.path.join(OUT, "common")
    # A soft shadow under cards and the puzzle board.
    shadow = Image.new("RGBA", (96, 96), (0, 0, 0, 0))
    d = ImageDraw.Draw(shadow)
    d.rounded_rectangle((16, 18, 80, 82), 14, fill=(40, 28, 16, 120))
    save_image(shadow.filter(ImageFilter.GaussianBlur(7)), os.path.join(folder, "card_shadow.png"))
    # Rounded corners for tray pieces: the page's colour outside the rounded corner, a thin line
    # inside.
    frame = Canvas(48, 48)
    outside = Image.new("RGBA", (48 * SS, 48 * SS), (*PAGE, 255))
    hole = Image.new("L", (48 * SS, 48 * SS), 0)
    ImageDraw.Draw(hole).rounded_rectangle((0, 0, 48 * SS - 1, 48 * SS - 1), 10 * SS, fill=255)
    outside.putalpha(Image.eval(hole, lambda v: 255 - v))
    frame.img.alpha_composite(outside)
    frame.d.rounded_rectangle((0, 0, 48 * SS - 1, 48 * SS - 1), 10 * SS, outline=(60, 44, 28, 70), width=2 * SS)
    save_image(frame.final(), os.path.join(folder, "piece_frame.png"))
    # The outline of an empty board cell.
    outline = Canvas(48, 48)
    outline.d.rectangle((0, 0, 48 * SS - 1, 48 * SS - 1), outline=(120, 96, 60, 90), width=2 * SS)
    save_image(outline.final(), os.path.join(folder, "cell_outline.png"))
    # The monastery's mark for the game pages' logo, white (the page tints it).
    mark = Canvas(96, 96)
    white = (255, 255, 255, 255)
    mark.circle(48, 48, 44, None, outline=white, width=5)
    mark.poly([(28, 44), (48, 26), (68, 44)], white)
    mark.rect(31, 43, 65, 70, white)
    mark.rect(24, 69, 72, 74, white)
    mark.rect(46, 12, 50, 28, white)
    mark.rect(41, 17, 55, 21, white)
    img = mark.final()
    door = Canvas(96, 96)
    door.rect(42, 56, 54, 70, white)
    door.circle(48, 56, 6, white)
    alpha = Image.composite(Image.new("L", img.size, 0), img.split()[3], door.final().split()[3])
    img.putalpha(alpha)
    save_image(img, os.path.join(folder, "logo_mark.png"))


# ---------------------------------------------------------------------------------------------
# Snail count: six details of the church, each with a snail ornament to spot

def church_wall(c, w, h, top=(236, 222, 192), bottom=(205, 182, 142)):
    for y in range(0, h, 4):
        c.rect(0, y, w, y + 4, (*mix(top, bottom, y / h), 255))


def snail(c, cx, cy, r, shell, body, line):
    """A garden snail facing right: body, shell spiral, feelers."""
    c.poly([(cx - r * 1.3, cy + r * 0.95), (cx + r * 1.6, cy + r * 0.95), (cx + r * 1.9, cy + r * 0.5),
            (cx + r * 1.5, cy + r * 0.2), (cx - r * 0.6, cy + r * 0.6)], body)
    c.line([(cx + r * 1.55, cy + r * 0.35), (cx + r * 1.8, cy - r * 0.45)], line, max(2, r * 0.08))
    c.line([(cx + r * 1.7, cy + r * 0.4), (cx + r * 2.1, cy - r * 0.25)], line, max(2, r * 0.08))
    c.circle(cx + r * 1.8, cy - r * 0.45, r * 0.08, line)
    c.circle(cx + r * 2.1, cy - r * 0.25, r * 0.08, line)
    c.circle(cx, cy, r, shell, outline=line, width=max(2, r * 0.08))
    c.spiral(cx + r * 0.05, cy + r * 0.05, r * 0.85, 2.6, line, max(2, r * 0.09), start=math.pi)


def snail_scene(kind):
    w, h = 720, 480
    c = Canvas(w, h, (*CREAM, 255))
    church_wall(c, w, h)
    stone = (*CREAM_DARK, 255)
    dark = (*BROWN, 255)
    gold = (*GOLD, 255)
    if kind == 0:  # an Ionic capital whose volutes are snail shells
        c.rect(250, 260, 470, 480, (*mix(CREAM, CREAM_DARK, 0.5), 255))
        for x in range(270, 460, 30):
            c.rect(x, 270, x + 12, 480, (*mix(CREAM_DARK, BROWN_MID, 0.2), 255))
        c.rect(180, 200, 540, 262, stone, radius=10)
        c.rect(150, 150, 570, 200, (*mix(CREAM_DARK, BROWN_MID, 0.15), 255), radius=8)
        for cx, flip in ((205, 1), (515, -1)):
            c.circle(cx, 225, 52, (*CREAM, 255), outline=dark, width=5)
            c.spiral(cx, 225, 46, 2.8, dark, 6, start=0 if flip > 0 else math.pi)
        for k in range(9):
            c.circle(240 + k * 30, 245, 8, gold)
    elif kind == 1:  # a pulpit with a carved snail under its rim
        c.rect(0, 380, w, h, (*mix(BROWN_MID, BROWN, 0.3), 255))
        c.poly([(220, 120), (500, 120), (470, 330), (250, 330)], (*BROWN_MID, 255))
        c.rect(200, 100, 520, 130, dark, radius=6)
        for x in (260, 330, 400):
            c.rect(x, 160, x + 50, 290, (*mix(BROWN_MID, GOLD, 0.25), 255), radius=20)
        c.poly([(330, 330), (390, 330), (380, 400), (340, 400)], dark)
        snail(c, 430, 300, 22, (*GOLD_LIGHT, 255), (*mix(GOLD, CREAM, 0.4), 255), dark)
    elif kind == 2:  # the altar frontal, a spiral in its ornament band
        c.rect(0, 360, w, h, (*mix(CREAM_DARK, BROWN_MID, 0.4), 255))
        c.rect(150, 180, 570, 370, (*RED, 255))
        c.rect(150, 180, 570, 210, gold)
        c.rect(150, 345, 570, 370, gold)
        for k in range(7):
            x = 185 + k * 58
            c.poly([(x, 240), (x + 22, 280), (x, 320), (x - 22, 280)], (*mix(RED, GOLD, 0.5), 255))
        c.spiral(360, 280, 30, 2.5, gold, 6)
        c.rect(300, 90, 420, 180, (*mix(CREAM, GOLD, 0.2), 255), radius=8)
        c.line([(360, 100), (360, 170)], gold, 10)
        c.line([(330, 125), (390, 125)], gold, 10)
        for x in (200, 520):
            c.rect(x - 6, 110, x + 6, 180, (*CREAM, 255))
            c.ellipse(x, 100, 8, 14, (*GOLD_LIGHT, 255))
    elif kind == 3:  # organ pipes and a scroll bracket
        c.rect(120, 60, 600, 400, (*BROWN_MID, 255), radius=12)
        for k in range(13):
            x = 150 + k * 34
            top = 100 + abs(6 - k) * 18
            c.rect(x, top, x + 22, 360, (*mix(CREAM, CREAM_DARK, 0.3), 255), radius=10)
            c.ellipse(x + 11, 330, 9, 5, dark)
        c.rect(100, 400, 620, 440, dark, radius=8)
        for cx in (120, 600):
            c.spiral(cx, 420, 32, 2.2, gold, 7, start=math.pi / 2)
    elif kind == 4:  # a window whose sill holds a stone snail
        c.rect(230, 60, 490, 380, (*mix(CREAM_DARK, BROWN_MID, 0.2), 255), radius=4)
        c.d.pieslice(c.s(230, 20, 490, 200), 180, 360, fill=(*mix(CREAM_DARK, BROWN_MID, 0.2), 255))
        c.rect(250, 110, 470, 360, (*SKY, 255))
        c.d.pieslice(c.s(250, 40, 470, 180), 180, 360, fill=(*SKY, 255))
        for x in (323, 397):
            c.rect(x - 3, 40, x + 3, 360, dark)
        for y in (170, 260):
            c.rect(250, y - 3, 470, y + 3, dark)
        c.rect(210, 370, 510, 400, stone, radius=4)
        snail(c, 300, 345, 20, (*mix(CREAM, CREAM_DARK, 0.5), 255), (*CREAM_DARK, 255), dark)
    else:  # the church door with spiral hinges
        c.rect(0, 420, w, h, (*mix(CREAM_DARK, BROWN_MID, 0.4), 255))
        c.rect(210, 120, 510, 430, (*mix(CREAM_DARK, BROWN_MID, 0.3), 255))
        c.d.pieslice(c.s(210, 0, 510, 260), 180, 360, fill=(*mix(CREAM_DARK, BROWN_MID, 0.3), 255))
        c.rect(235, 140, 485, 430, (*BROWN_MID, 255))
        c.d.pieslice(c.s(235, 25, 485, 255), 180, 360, fill=(*BROWN_MID, 255))
        c.rect(357, 60, 363, 430, dark)
        for y in (190, 330):
            c.line([(245, y), (345, y)], dark, 8)
            c.spiral(345, y - 22, 22, 2.2, dark, 6, start=math.pi / 2)
            c.line([(375, y), (475, y)], dark, 8)
        c.circle(385, 270, 9, gold)
    return vignette(c.final(), 0.3).convert("RGB")


def snail_icon():
    """The box icon: a white snail (the interface tints it)."""
    c = Canvas(96, 96)
    white = (255, 255, 255, 255)
    c.poly([(10, 76), (70, 76), (88, 64), (80, 56), (30, 60)], white)
    c.line([(74, 60), (80, 34)], white, 5)
    c.line([(80, 62), (90, 40)], white, 5)
    c.circle(42, 46, 27, white)
    cut = Canvas(96, 96)
    cut.spiral(43, 47, 22, 2.4, (0, 0, 0, 255), 5, start=math.pi)
    img = c.final()
    mask = cut.final().split()[3]
    img.putalpha(Image.eval(Image.merge("L", [img.split()[3]]), lambda v: v).point(lambda v: v))
    alpha = Image.composite(Image.new("L", img.size, 0), img.split()[3], mask)
    img.putalpha(alpha)
    return img


def draw_snails():
    folder = os.path.join(OUT, "snail")
    for k in range(6):
        save_image(snail_scene(k), os.path.join(folder, f"church_{k + 1}.png"))
    save_image(snail_icon(), os.path.join(folder, "snail_icon.png"))


# ---------------------------------------------------------------------------------------------
# Plant search: nine herbs of the monastery garden, three per task

LEAF = (84, 128, 70)
LEAF_LIGHT = (128, 164, 96)
LEAF_GREY = (136, 152, 128)
SOIL = (112, 82, 56)

# (file, Latin name): soothing herbs, perennials, spices.
PLANTS = [
    [("lavandula", "Lavandula angustifolia"), ("melissa", "Melissa officinalis"), ("matricaria", "Matricaria chamomilla")],
    [("paeonia", "Paeonia officinalis"), ("echinacea", "Echinacea purpurea"), ("salvia", "Salvia officinalis")],
    [("thymus", "Thymus vulgaris"), ("rosmarinus", "Salvia rosmarinus"), ("anethum", "Anethum graveolens")],
]


def garden(c, w, h, rnd):
    for y in range(0, h, 4):
        c.rect(0, y, w, y + 4, (*mix((228, 226, 196), (196, 206, 160), y / h), 255))
    # Box hedge and the bed's edging bricks.
    hedge = (*mix(mix(LEAF, BROWN, 0.15), (228, 226, 196), 0.35), 255)
    c.rect(0, 230, w, 390, hedge)
    for k in range(0, w, 36):
        c.circle(k + 18, 234, 22, hedge)
    c.rect(0, 390, w, h, (*SOIL, 255))
    for k in range(0, w, 48):
        c.rect(k + 2, 382, k + 46, 400, (*TERRACOTTA, 255), radius=3)
    for _ in range(40):
        x, y = rnd.uniform(0, w), rnd.uniform(410, h)
        c.ellipse(x, y, rnd.uniform(2, 5), rnd.uniform(1, 3), (*mix(SOIL, BROWN, 0.5), 255))


def leaf(c, x, y, length, width, angle, colour):
    pts = []
    for t in range(25):
        u = t / 24
        along = u * length
        across = math.sin(u * math.pi) * width / 2
        pts.append((along, across))
    pts += [(a, -b) for a, b in reversed(pts)]
    ca, sa = math.cos(angle), math.sin(angle)
    c.poly([(x + a * ca - b * sa, y + a * sa + b * ca) for a, b in pts], colour)


def stem(c, x0, y0, x1, y1, colour, width=4):
    c.line([(x0, y0), ((x0 + x1) / 2 + (x1 - x0) * 0.1, (y0 + y1) / 2), (x1, y1)], colour, width)


def draw_plant(c, key, rnd):
    base = 360
    leaf_c = (*LEAF, 255)
    if key == "lavandula":
        for k in range(15):
            x = 240 + k * 17 + rnd.uniform(-4, 4)
            top = 130 + rnd.uniform(0, 50)
            stem(c, 360, base, x, top + 40, (*LEAF_GREY, 255), 4)
            for j in range(7):
                c.ellipse(x, top + j * 8, 6, 6, (*mix((128, 96, 180), (170, 140, 210), j / 7), 255))
        for k in range(10):
            leaf(c, 360, base, 80, 12, -math.pi / 2 + (k - 4.5) * 0.25, (*LEAF_GREY, 255))
    elif key == "melissa":
        for k in range(22):
            ang = -math.pi / 2 + (k - 10.5) * 0.13
            r = 60 + (k % 4) * 25
            x, y = 360 + r * math.cos(ang) * 1.6, base + r * math.sin(ang) * 1.3
            stem(c, 360, base, x, y, leaf_c, 3)
            leaf(c, x, y, 46, 34, ang + 0.3, (*mix(LEAF_LIGHT, LEAF, (k % 3) / 3), 255))
    elif key == "matricaria":
        for k in range(12):
            x = 230 + k * 24 + rnd.uniform(-6, 6)
            y = 160 + rnd.uniform(0, 90)
            stem(c, 360 + (k - 6) * 6, base, x, y, leaf_c, 3)
            for p in range(12):
                a = 2 * math.pi * p / 12
                c.ellipse(x + 11 * math.cos(a), y + 11 * math.sin(a), 6, 6, (255, 255, 250, 255))
            c.circle(x, y, 7, (*GOLD_LIGHT, 255))
    elif key == "paeonia":
        for k in range(8):
            leaf(c, 360, base, 120, 40, -math.pi / 2 + (k - 3.5) * 0.38, leaf_c)
        for x, y, r in ((300, 190, 46), (420, 175, 52), (365, 120, 40)):
            for ring in range(4):
                rr = r * (1 - ring * 0.22)
                c.circle(x, y, rr, (*mix((214, 92, 128), (246, 190, 210), ring / 4), 255))
    elif key == "echinacea":
        for k in range(7):
            x = 250 + k * 36 + rnd.uniform(-5, 5)
            y = 140 + rnd.uniform(0, 80)
            stem(c, 360 + (k - 3) * 10, base, x, y, leaf_c, 4)
            for p in range(12):
                a = math.pi * 0.15 + math.pi * 0.7 * p / 11
                leaf(c, x, y, 30, 10, a, (178, 92, 156, 255))
            c.circle(x, y, 11, (150, 82, 36, 255))
        for k in range(6):
            leaf(c, 360, base, 90, 26, -math.pi / 2 + (k - 2.5) * 0.5, leaf_c)
    elif key == "salvia":
        for k in range(18):
            ang = -math.pi / 2 + (k - 8.5) * 0.17
            r = 70 + (k % 3) * 30
            x, y = 360 + r * math.cos(ang) * 1.5, base + r * math.sin(ang) * 1.2
            stem(c, 360, base, x, y, (*LEAF_GREY, 255), 4)
            leaf(c, x, y, 60, 24, ang, (*mix(LEAF_GREY, (190, 200, 180), (k % 3) / 3), 255))
    elif key == "thymus":
        for k in range(26):
            x = 360 + rnd.gauss(0, 60)
            top = base - 40 - abs(rnd.gauss(0, 40))
            stem(c, 360 + (x - 360) * 0.4, base, x, top, (*BROWN_MID, 255), 2)
            for j in range(5):
                y = top + j * 9
                c.ellipse(x - 5, y, 5, 3, (*mix(LEAF, LEAF_GREY, rnd.random()), 255))
                c.ellipse(x + 5, y, 5, 3, (*mix(LEAF, LEAF_GREY, rnd.random()), 255))
            for j in range(6):
                c.circle(x + rnd.uniform(-5, 5), top - 4 + rnd.uniform(-5, 3), 3.5, (208, 150, 206, 255))
    elif key == "rosmarinus":
        for k in range(11):
            x = 260 + k * 20
            top = 110 + rnd.uniform(0, 60)
            stem(c, 360 + (k - 5) * 5, base, x, top, (*BROWN_MID, 255), 4)
            for j in range(14):
                y = top + j * 15
                if y > base - 10:
                    break
                for side in (-1, 1):
                    leaf(c, x, y, 22, 5, math.pi / 2 + side * 1.1, (*mix(LEAF, LEAF_GREY, 0.4), 255))
            c.circle(x, top + 6, 4, (150, 170, 220, 255))
    else:  # anethum
        for k in range(5):
            x = 270 + k * 45
            y = 110 + rnd.uniform(0, 60)
            stem(c, 360 + (k - 2) * 8, base, x, y + 4, (*LEAF_LIGHT, 255), 4)
            for p in range(14):
                a = math.pi * 1.05 + math.pi * 0.9 * p / 13
                end = (x + 42 * math.cos(a), y + 28 + 42 * math.sin(a) * 0.6)
                c.line([(x, y + 28), end], (*GOLD_LIGHT, 255), 2)
                c.circle(end[0], end[1], 4, (*GOLD_LIGHT, 255))
        for k in range(24):
            ang = -math.pi / 2 + (k - 11.5) * 0.1
            c.line([(360, base), (360 + 140 * math.cos(ang), base + 110 * math.sin(ang))], (*LEAF_LIGHT, 255), 2)


def plant_picture(key, seed):
    w, h = 720, 480
    rnd = random.Random(seed)
    c = Canvas(w, h, (255, 255, 255, 255))
    garden(c, w, h, rnd)
    back = c.final()
    plant = Canvas(w, h)
    draw_plant(plant, key, rnd)
    # The plant fills the picture: scaled up about the middle of its root.
    grown = plant.final()
    zoom = 1.5
    grown = grown.resize((int(w * zoom), int(h * zoom)), Image.LANCZOS)
    back.alpha_composite(grown, (int(360 - 360 * zoom), int(440 - 360 * zoom)))
    return vignette(back, 0.3).convert("RGB")


def leaf_icon():
    """The box mark: a white sprig of three leaves (the interface tints it)."""
    c = Canvas(96, 96)
    white = (255, 255, 255, 255)
    c.line([(48, 90), (48, 30)], white, 6)
    leaf(c, 48, 34, 30, 20, -math.pi / 2, white)
    leaf(c, 46, 60, 32, 20, -math.pi + 0.5, white)
    leaf(c, 50, 62, 32, 20, -0.5, white)
    return c.final()


def draw_plants():
    folder = os.path.join(OUT, "plants")
    for g, group in enumerate(PLANTS):
        for i, (key, _) in enumerate(group):
            save_image(plant_picture(key, g * 3 + i), os.path.join(folder, key + ".png"))
    save_image(leaf_icon(), os.path.join(folder, "leaf_icon.png"))


# ---------------------------------------------------------------------------------------------
# Maze: a labyrinth garden in front of the church. The picture and the world's shapes come from
# the same grid, so the walls stop the monk exactly where the picture shows them.

MAZE_COLS, MAZE_ROWS = 9, 9
MAZE_W, MAZE_H = 9.5, 11.0          # the picture in world units, centred on the origin
MAZE_TOP = MAZE_H / 2 - 1.5          # the maze's top edge; the church stands above it
MAZE_BOTTOM = MAZE_TOP - MAZE_ROWS   # with the garden gate in front
GRID_LEFT = -MAZE_COLS / 2          # cells are one world unit wide
MAZE_PPU = 96                        # picture pixels per world unit
WALL = 0.16                          # wall thickness, world units
EXIT_COL = START_COL = MAZE_COLS // 2
CHECKPOINTS = 5


def maze_grid(seed):
    """A perfect maze by depth-first carving: passages[(c, r)] holds the open neighbours."""
    rnd = random.Random(seed)
    passages = {(c, r): set() for c in range(MAZE_COLS) for r in range(MAZE_ROWS)}
    stack = [(START_COL, MAZE_ROWS - 1)]
    seen = {stack[0]}
    while stack:
        c, r = stack[-1]
        options = [(c + dc, r + dr) for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1))
                   if (c + dc, r + dr) in passages and (c + dc, r + dr) not in seen]
        if not options:
            stack.pop()
            continue
        nxt = rnd.choice(options)
        passages[(c, r)].add(nxt)
        passages[nxt].add((c, r))
        seen.add(nxt)
        stack.append(nxt)
    return passages


def maze_path(passages):
    start, goal = (START_COL, MAZE_ROWS - 1), (EXIT_COL, 0)
    previous = {start: None}
    queue = [start]
    while queue:
        cell = queue.pop(0)
        for nxt in passages[cell]:
            if nxt not in previous:
                previous[nxt] = cell
                queue.append(nxt)
    path, cell = [], goal
    while cell is not None:
        path.append(cell)
        cell = previous[cell]
    return list(reversed(path))


def cell_centre(c, r):
    return (GRID_LEFT + c + 0.5, MAZE_TOP - r - 0.5)


def maze_walls(passages):
    """Merged wall segments as (x0, y0, x1, y1) in world units; the top edge is open at the exit,
    the bottom one at the gate (closed in the world by the gate's own wall: the monk comes in with
    his shape switched off)."""
    horizontal, vertical = [], []
    for r in range(MAZE_ROWS + 1):
        y = MAZE_TOP - r
        run = None
        for c in range(MAZE_COLS + 1):
            closed = False
            if c < MAZE_COLS:
                if r == 0:
                    closed = c != EXIT_COL
                elif r == MAZE_ROWS:
                    closed = c != START_COL
                else:
                    closed = (c, r) not in passages[(c, r - 1)]
            if closed and run is None:
                run = c
            if not closed and run is not None:
                horizontal.append((GRID_LEFT + run, y, GRID_LEFT + c, y))
                run = None
    for c in range(MAZE_COLS + 1):
        x = GRID_LEFT + c
        run = None
        for r in range(MAZE_ROWS + 1):
            closed = False
            if r < MAZE_ROWS:
                closed = c in (0, MAZE_COLS) or (c, r) not in passages[(c - 1, r)]
            if closed and run is None:
                run = r
            if not closed and run is not None:
                vertical.append((x, MAZE_TOP - run, x, MAZE_TOP - r))
                run = None
    return horizontal + vertical


def to_px(x, y):
    return ((x + MAZE_W / 2) * MAZE_PPU, (MAZE_H / 2 - y) * MAZE_PPU)


def church(c, cx, base, unit):
    """The church facade seen from the garden, its door on the maze's exit."""
    u = unit
    stone = (*mix(CREAM, CREAM_DARK, 0.3), 255)
    shade = (*CREAM_DARK, 255)
    dark = (*BROWN, 255)
    roof = (*TERRACOTTA, 255)
    c.rect(cx - 2.6 * u, base - 1.05 * u, cx + 2.6 * u, base, stone)
    c.poly([(cx - 2.8 * u, base - 1.0 * u), (cx, base - 1.45 * u), (cx + 2.8 * u, base - 1.0 * u)], roof)
    # Tower.
    c.rect(cx - 0.45 * u, base - 1.48 * u, cx + 0.45 * u, base - 0.5 * u, stone)
    c.poly([(cx - 0.55 * u, base - 1.45 * u), (cx, base - 1.5 * u), (cx + 0.55 * u, base - 1.45 * u)], roof)
    c.circle(cx, base - 1.18 * u, 0.16 * u, (*GOLD, 255), outline=dark, width=3)
    for side in (-1, 1):
        for k in range(3):
            x = cx + side * (0.95 + k * 0.55) * u
            c.rect(x - 0.12 * u, base - 0.8 * u, x + 0.12 * u, base - 0.35 * u, (*SKY, 255), radius=0.1 * u)
    c.rect(cx - 2.6 * u, base - 0.06 * u, cx + 2.6 * u, base, shade)
    # The door.
    c.rect(cx - 0.36 * u, base - 0.62 * u, cx + 0.36 * u, base, dark)
    c.d.pieslice(c.s(cx - 0.36 * u, base - 0.98 * u, cx + 0.36 * u, base - 0.26 * u), 180, 360, fill=dark)
    c.rect(cx - 0.28 * u, base - 0.55 * u, cx + 0.28 * u, base, (*BROWN_MID, 255))
    c.d.pieslice(c.s(cx - 0.28 * u, base - 0.9 * u, cx + 0.28 * u, base - 0.34 * u), 180, 360, fill=(*BROWN_MID, 255))
    c.line([(cx, base - 0.62 * u), (cx, base)], dark, 2)


def maze_picture(passages, path, checkpoints, walls):
    w, h = int(MAZE_W * MAZE_PPU), int(MAZE_H * MAZE_PPU)
    u = MAZE_PPU
    # Outside the maze the page shows through.
    c = Canvas(w, h)
    # Gravel paths over the lawn, cell by cell, so the walls sit on the lawn between them.
    lawn = (*mix(GREEN, CREAM, 0.35), 255)
    gravel = (*mix(CREAM, CREAM_DARK, 0.25), 255)
    x0, y0 = to_px(GRID_LEFT, MAZE_TOP)
    c.rect(x0, y0, x0 + MAZE_COLS * u, y0 + MAZE_ROWS * u, lawn)
    inset = 0.14 * u
    c.rect(x0, y0, x0 + MAZE_COLS * u, y0 + MAZE_ROWS * u, gravel)
    # The way out of the maze and in from the bottom.
    ex, ey = to_px(*cell_centre(EXIT_COL, 0))
    c.rect(ex - u / 2 + inset, ey - u, ex + u / 2 - inset, ey, gravel)
    sx, sy = to_px(*cell_centre(START_COL, MAZE_ROWS - 1))
    c.rect(sx - u / 2 + inset, sy, sx + u / 2 - inset, h, gravel)
    # Box hedges on the walls, with a soft shadow below them.
    shadow = Canvas(w, h)
    for (ax, ay, bx, by) in walls:
        pa, pb = to_px(ax, ay), to_px(bx, by)
        shadow.line([(pa[0] + 3, pa[1] + 5), (pb[0] + 3, pb[1] + 5)], (30, 40, 20, 110), WALL * u * 1.25)
    c.img.alpha_composite(shadow.img.filter(ImageFilter.GaussianBlur(3 * SS)))
    hedge = (*mix(GREEN, BROWN, 0.25), 255)
    hedge_top = (*mix(GREEN, CREAM, 0.1), 255)
    for (ax, ay, bx, by) in walls:
        pa, pb = to_px(ax, ay), to_px(bx, by)
        c.line([pa, pb], hedge, WALL * u * 1.2)
        c.line([pa, pb], hedge_top, WALL * u * 0.55)
    # The checkpoints' stones are the checkpoints' own sprites; their places get a paler ring.
    for (col, row) in checkpoints:
        px, py = to_px(*cell_centre(col, row))
        c.circle(px, py, 0.3 * u, (*mix(CREAM, CREAM_DARK, 0.45), 255))
    # The gate at the bottom and the church at the top.
    gate_y = to_px(0, MAZE_BOTTOM)[1]
    for side in (-1, 1):
        gx = sx + side * u / 2
        c.rect(gx - 0.1 * u, gate_y - 0.2 * u, gx + 0.1 * u, gate_y + 0.3 * u, (*BROWN_MID, 255), radius=0.04 * u)
        c.circle(gx, gate_y - 0.22 * u, 0.12 * u, (*GOLD, 255))
    church(c, w / 2, to_px(0, MAZE_TOP)[1] - 0.06 * u, u)
    return c.final()


def star(c, cx, cy, r, fill, points=8):
    pts = []
    for k in range(points * 2):
        a = math.pi * k / points - math.pi / 2
        rr = r if k % 2 == 0 else r * 0.48
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.poly(pts, fill)


def monk_picture():
    """The monk seen from the front, turned to the right: a brown habit with its hood."""
    w, h = 160, 200
    c = Canvas(w, h)
    habit = (*BROWN_MID, 255)
    dark = (*BROWN, 255)
    c.ellipse(80, 188, 52, 10, (0, 0, 0, 50))
    c.poly([(50, 70), (110, 70), (136, 186), (24, 186)], habit)
    c.poly([(50, 70), (80, 70), (62, 186), (24, 186)], (*mix(BROWN_MID, BROWN, 0.35), 255))
    c.rect(40, 112, 120, 122, (*GOLD, 255), radius=4)  # the cord
    c.line([(98, 120), (104, 160)], (*GOLD, 255), 5)
    c.circle(80, 52, 34, dark)  # the hood
    c.ellipse(88, 56, 22, 25, (232, 196, 160, 255))
    c.circle(98, 52, 3.5, dark)
    c.ellipse(110, 132, 14, 12, (232, 196, 160, 255))  # a hand in front
    c.poly([(96, 88), (124, 120), (112, 132), (90, 104)], habit)
    c.rect(54, 176, 76, 190, dark, radius=5)
    c.rect(86, 176, 108, 190, dark, radius=5)
    return c.final()


def ring_picture(size, colour, width, fill=None):
    c = Canvas(size, size)
    if fill:
        c.circle(size / 2, size / 2, size / 2 - 1, fill)
    c.circle(size / 2, size / 2, size / 2 - width / 2 - 1, None, outline=colour, width=width)
    return c.final()


def glow_picture(size, colour):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k in range(size // 2, 0, -1):
        a = int(200 * (1 - k / (size / 2)) ** 1.6)
        d.ellipse((size / 2 - k, size / 2 - k, size / 2 + k, size / 2 + k), fill=(*colour, a))
    return img


def r4(v):
    return round(v, 4)


def element(name, position, size=None, components=None, children=None, active=True, tag=None):
    e = {"name": name}
    if tag:
        e["tag"] = tag
    if not active:
        e["active"] = False
    e["position"] = [r4(position[0]), r4(position[1])]
    if size is not None:
        e["size"] = [r4(size[0]), r4(size[1])]
    if components:
        e["components"] = components
    if children:
        e["children"] = children
    return e


def sprite(picture, **extra):
    return dict({"type": "Sprite2D", "picture": picture, "raycastTarget": False}, **extra)


def draw_maze():
    passages = maze_grid(11)
    path = maze_path(passages)
    checkpoints = [path[round(len(path) * (k + 1) / (CHECKPOINTS + 1))] for k in range(CHECKPOINTS)]
    walls = maze_walls(passages)
    folder = os.path.join(OUT, "maze")
    save_image(maze_picture(passages, path, checkpoints, walls), os.path.join(folder, "board.png"))
    save_image(monk_picture(), os.path.join(folder, "monk.png"))
    save_image(ring_picture(192, (255, 255, 255, 255), 10, fill=(255, 255, 255, 60)), os.path.join(folder, "start_ring.png"))
    save_image(glow_picture(192, GOLD_LIGHT), os.path.join(folder, "glow.png"))
    marker = Canvas(64, 64)
    star(marker, 32, 32, 30, (255, 255, 255, 255))
    save_image(marker.final(), os.path.join(folder, "star.png"))
    dot = Canvas(48, 48)
    dot.circle(24, 24, 22, (255, 255, 255, 255))
    save_image(dot.final(), os.path.join(folder, "marker.png"))

    pictures = "ui/pictures/games/maze/"
    wall_children = []
    for k, (ax, ay, bx, by) in enumerate(walls):
        length = abs(bx - ax) + abs(by - ay) + WALL
        size = (length, WALL) if ay == by else (WALL, length)
        wall_children.append(element(f"Wall{k}", ((ax + bx) / 2, (ay + by) / 2), size, [{"type": "BoxShape2D"}]))
    checkpoint_children = []
    for k, (col, row) in enumerate(checkpoints):
        checkpoint_children.append(element(f"Checkpoint{k}", cell_centre(col, row), (0.5, 0.5), [
            sprite(pictures + "star.png", color="#c69c58"),
            {"type": "Body2D"},
            {"type": "BoxShape2D", "sensor": True},
        ]))
    exit_x, exit_y = cell_centre(EXIT_COL, 0)
    start_x, start_y = cell_centre(START_COL, MAZE_ROWS - 1)
    monk_home = (start_x, MAZE_BOTTOM - 0.2)
    root = {
        "name": "MazeWorld",
        "components": [{"type": "World2D"}, {"type": "Camera2D"}],
        "children": [
            # The board and the start ring catch the pointer for the world (the other sprites let it through).
            element("Maze", (0, 0), (MAZE_W, MAZE_H), [sprite(pictures + "board.png", raycastTarget=True)], tag="Maze"),
            element("Walls", (0, 0), (0, 0), [{"type": "Body2D"}], wall_children + [
                element("Gate", (start_x, MAZE_BOTTOM), (1 + WALL, WALL), [{"type": "BoxShape2D"}])]),
            element("Checkpoints", (0, 0), (0, 0), None, checkpoint_children),
            element("EndGame", (exit_x, MAZE_TOP + 0.45), (1.2, 0.7), [
                {"type": "Body2D"}, {"type": "BoxShape2D", "sensor": True}]),
            element("Goal", (exit_x, MAZE_TOP + 0.4), (2.2, 2.2), [sprite(pictures + "glow.png")], active=False),
            element("StartPoint", (start_x, start_y), (0.2, 0.2)),
            element("Monk", monk_home, (1.2, 1.2), [
                {"type": "Body2D", "bodyType": "Dynamic", "bullet": True},
                {"type": "CircleShape2D", "radius": 0.27}], [
                element("Picture", (0, 0.2), (1.6, 2.0), [sprite(pictures + "monk.png")])]),
            element("Start", monk_home, (2.6, 2.6), [
                sprite(pictures + "start_ring.png", color="#c69c58", raycastTarget=True),
                {"type": "Body2D"}, {"type": "CircleShape2D", "radius": 1.3, "sensor": True}]),
        ],
    }
    write_template("GameMazeWorld", root)


# ---------------------------------------------------------------------------------------------
# Book puzzle: an open book and a closed one on a desk, with a question mark on each named part.

BOOK_W, BOOK_H = 8.0, 11.0  # world units, centred on the origin
BOOK_PPU = 96
LEATHER = (110, 31, 36)
LEATHER_DARK = (78, 20, 26)
PAPER = (240, 228, 200)
DESK = (42, 31, 22)

# The spots: label positions they accept (in the label list), world position, whether the name
# is written to the left. The endpaper occurs twice in the list (0 and 13) and has two spots.
BOOK_SPOTS = [
    ("Headband", [2], (0.0, 5.05), False),
    ("Registers", [8], (3.35, 4.3), True),
    ("PastedEndpaper", [0, 13], (-1.6, 3.6), True),
    ("Gutter", [3], (-0.1, 3.3), False),
    ("FreeEndpaper", [0, 13], (1.2, 2.6), False),
    ("BoardEdge", [1], (-3.15, 2.0), False),
    ("ForeEdge", [12], (3.2, 1.45), True),
    ("Ribbon", [5], (0.5, 0.25), False),
    ("TextBlock", [6], (-0.6, -0.5), False),
    ("Bands", [9], (-1.55, -1.65), True),
    ("Board", [11], (0.6, -1.75), False),
    ("Joint", [4], (-1.1, -2.35), False),
    ("Spine", [7], (-1.55, -3.15), True),
    ("Foot", [10], (-0.3, -4.5), False),
]


def book_px(x, y):
    return ((x + BOOK_W / 2) * BOOK_PPU, (BOOK_H / 2 - y) * BOOK_PPU)


def marbled(c, x0, y0, x1, y1, rnd):
    """Marbled endpaper: cream with combed swirls of blue, red and gold."""
    c.rect(x0, y0, x1, y1, (*PAPER, 255))
    colours = [(*mix(BLUE, PAPER, 0.35), 255), (*mix(RED, PAPER, 0.35), 255), (*mix(GOLD, PAPER, 0.2), 255)]
    w, h = x1 - x0, y1 - y0
    # Combed waves in bands, the classic "nonpareil" look, kept pale so the marks stand out.
    for row in range(int(h / 9) + 1):
        y = y0 + row * 9
        col = colours[row % 3]
        pts = [(x, y + 3.5 * math.sin((x - x0) * 0.11 + row * 0.7)) for x in range(int(x0), int(x1) + 1, 4)]
        pts = [(x, min(max(py, y0 + 2), y1 - 2)) for x, py in pts]
        c.d.line([(x * SS, py * SS) for x, py in pts], fill=col, width=int(2.2 * SS))


def open_book(c, rnd):
    u = BOOK_PPU
    left, top = book_px(-3.3, 5.0)
    right, bottom = book_px(3.3, 1.1)
    mid = (left + right) / 2
    shadow = Canvas(c.w, c.h)
    shadow.rect(left + 10, top + 16, right + 10, bottom + 18, (0, 0, 0, 130), radius=0.2 * u)
    c.img.alpha_composite(shadow.img.filter(ImageFilter.GaussianBlur(10 * SS)))
    # The open boards: leather with a gold fillet.
    c.rect(left, top, right, bottom, (*LEATHER, 255), radius=0.14 * u)
    c.rect(left + 0.06 * u, top + 0.06 * u, right - 0.06 * u, bottom - 0.06 * u, None, radius=0.1 * u,
           outline=(*GOLD, 255), width=2)
    # The left board's inside: the turn-in, then the pasted endpaper.
    turn = 0.2 * u
    marbled(c, left + turn, top + turn, mid - 0.3 * u, bottom - turn, rnd)
    # The text block on the right: its pages' edge (fore-edge) stepped under the free endpaper.
    for k in range(7):
        c.rect(mid + 0.1 * u, top + 0.12 * u + k * 2, right - 0.12 * u - k * 3, bottom - 0.12 * u - k * 2,
               (*mix(PAPER, CREAM_DARK, 0.5 - k * 0.06), 255))
    marbled(c, mid + 0.12 * u, top + 0.24 * u, right - 0.36 * u, bottom - 0.24 * u, rnd)
    # Register tabs standing out of the fore-edge.
    for k, ty in enumerate((2.0, 2.7, 3.5, 4.3)):
        _, py = book_px(0, ty)
        tabs = [(*LEATHER_DARK, 255), (*GREEN, 255), (*BLUE, 255), (*GOLD, 255)]
        c.rect(right - 0.16 * u, py - 0.16 * u, right + 0.2 * u, py + 0.16 * u, tabs[k], radius=0.06 * u)
    # The gutter and the spine's hollow.
    c.rect(mid - 0.3 * u, top + 0.1 * u, mid + 0.12 * u, bottom - 0.1 * u, (*mix(LEATHER, DESK, 0.3), 255))
    c.rect(mid - 0.08 * u, top + 0.1 * u, mid + 0.1 * u, bottom - 0.1 * u, (*mix(PAPER, CREAM_DARK, 0.7), 255))
    # Headband: a striped bead at the spine's head.
    for k in range(6):
        c.rect(mid - 0.2 * u + k * 0.07 * u, top - 0.04 * u, mid - 0.13 * u + k * 0.07 * u, top + 0.12 * u,
               (*(RED if k % 2 == 0 else PAPER), 255))
    # The ribbon marker hanging out at the tail.
    rx = book_px(0.45, 0)[0]
    c.poly([(rx - 0.09 * u, bottom - 0.5 * u), (rx + 0.09 * u, bottom - 0.5 * u), (rx + 0.12 * u, bottom + 0.75 * u),
            (rx, bottom + 0.62 * u), (rx - 0.06 * u, bottom + 0.75 * u)], (*GOLD_LIGHT, 255))


def closed_book(c):
    u = BOOK_PPU
    # An upright book turned to show its spine (left) and its front board (right), seen from a
    # little above so the head of the text block shows.
    sx0, sy0 = book_px(-2.0, -0.75)  # spine, top left
    spine_w, height, cover_w, depth = 0.9 * u, 3.6 * u, 2.6 * u, 0.45 * u
    shadow = Canvas(c.w, c.h)
    shadow.poly([(sx0, sy0 + height), (sx0 + spine_w + cover_w, sy0 + height - depth),
                 (sx0 + spine_w + cover_w + 40, sy0 + height - depth + 30), (sx0 + 30, sy0 + height + 30)],
                (0, 0, 0, 150))
    c.img.alpha_composite(shadow.img.filter(ImageFilter.GaussianBlur(10 * SS)))
    # Head of the text block (a parallelogram of pages) between the boards.
    c.poly([(sx0 + 0.12 * u, sy0), (sx0 + spine_w, sy0 - depth), (sx0 + spine_w + cover_w - 0.1 * u, sy0 - depth * 0.95),
            (sx0 + spine_w + cover_w - 0.1 * u - (spine_w - 0.12 * u), sy0 + 0.05 * u)], (*PAPER, 255))
    for k in range(1, 6):
        t = k / 6
        c.line([(sx0 + 0.12 * u + t * (spine_w - 0.12 * u), sy0 - t * depth),
                (sx0 + spine_w + cover_w - 0.1 * u - (1 - t) * (spine_w - 0.12 * u), sy0 - depth * 0.95 + (1 - t) * 0.05 * u)],
               (*CREAM_DARK, 255), 1.2)
    # Front board.
    board = [(sx0 + spine_w, sy0 - depth + 0.04 * u), (sx0 + spine_w + cover_w, sy0 - depth * 0.95),
             (sx0 + spine_w + cover_w, sy0 + height - depth * 0.95), (sx0 + spine_w, sy0 + height - depth + 0.04 * u)]
    c.poly(board, (*LEATHER, 255))
    inset = 0.22 * u
    c.poly([(board[0][0] + inset, board[0][1] + inset), (board[1][0] - inset, board[1][1] + inset),
            (board[2][0] - inset, board[2][1] - inset), (board[3][0] + inset, board[3][1] - inset)],
           None, outline=(*GOLD, 255), width=3)
    cx, cy = sx0 + spine_w + cover_w / 2, sy0 - depth * 0.5 + height / 2
    c.poly([(cx, cy - 0.55 * u), (cx + 0.42 * u, cy), (cx, cy + 0.55 * u), (cx - 0.42 * u, cy)], (*GOLD, 255))
    c.circle(cx, cy, 0.16 * u, (*LEATHER, 255))
    # Spine with raised bands and a title label.
    spine = [(sx0, sy0), (sx0 + spine_w, sy0 - depth + 0.04 * u), (sx0 + spine_w, sy0 + height - depth + 0.04 * u),
             (sx0, sy0 + height)]
    c.poly(spine, (*LEATHER_DARK, 255))
    for k in range(5):
        y = sy0 + (0.45 + k * 0.72) * u
        c.poly([(sx0, y - 0.05 * u), (sx0 + spine_w, y - depth - 0.01 * u), (sx0 + spine_w, y - depth + 0.11 * u),
                (sx0, y + 0.11 * u)], (*mix(LEATHER_DARK, GOLD, 0.35), 255))
    ly = sy0 + 1.2 * u
    c.poly([(sx0 + 0.1 * u, ly), (sx0 + spine_w - 0.1 * u, ly - depth * 0.8), (sx0 + spine_w - 0.1 * u, ly - depth * 0.8 + 0.4 * u),
            (sx0 + 0.1 * u, ly + 0.4 * u)], (*GOLD, 255))
    # The joint: the groove between spine and board.
    c.line([(sx0 + spine_w, sy0 - depth + 0.04 * u), (sx0 + spine_w, sy0 + height - depth + 0.04 * u)], (*DESK, 255), 4)


def question_mark_picture():
    c = Canvas(128, 128)
    c.circle(64, 64, 60, (255, 255, 255, 255))
    c.text(64, 60, "?", "NotoSerif-Bold.ttf", 88, (0, 0, 0, 0))
    img = c.final()
    # The mark is cut out of the white disc; the interface tints the disc.
    mark = Canvas(128, 128)
    mark.text(64, 60, "?", "NotoSerif-Bold.ttf", 88, (255, 255, 255, 255))
    alpha = Image.composite(Image.new("L", img.size, 0), img.split()[3], mark.final().split()[3])
    img.putalpha(alpha)
    return img


def book_picture():
    w, h = int(BOOK_W * BOOK_PPU), int(BOOK_H * BOOK_PPU)
    rnd = random.Random(5)
    c = Canvas(w, h, (*DESK, 255))
    for k in range(0, h, 3):
        shade = 10 * math.sin(k * 0.05) + 6 * math.sin(k * 0.21 + 1)
        c.rect(0, k, w, k + 3, (*mix(DESK, (70, 52, 36), 0.3 + shade / 40), 255))
    open_book(c, rnd)
    closed_book(c)
    return vignette(c.final(), 0.45)


def draw_book():
    folder = os.path.join(OUT, "book")
    save_image(book_picture(), os.path.join(folder, "book.png"))
    save_image(question_mark_picture(), os.path.join(folder, "question.png"))
    pictures = "ui/pictures/games/book/"
    spots = []
    for name, accept, (x, y), left in BOOK_SPOTS:
        spots.append(element(name, (x, y), (0.62, 0.62), [
            {"type": "Image", "color": "#ffffff00"},  # the tap area, made transparent by the game
            {"type": "Body2D"},
            {"type": "BoxShape2D", "sensor": True},
        ], [element("Mark", (0, 0), (0.62, 0.62), [sprite(pictures + "question.png", color="#e3ab4f")])]))
    root = {
        "name": "BookWorld",
        "components": [{"type": "World2D"}, {"type": "Camera2D"}],
        "children": [
            element("Book", (0, 0), (BOOK_W, BOOK_H), [sprite(pictures + "book.png", raycastTarget=True)]),
            element("Spots", (0, 0), (0, 0), None, spots),
        ],
    }
    write_template("GameBookWorld", root)
    return [(name, accept, left) for name, accept, _, left in BOOK_SPOTS]


GAMES = {
    "common": draw_common,
    "puzzles": draw_puzzles,
    "snails": draw_snails,
    "plants": draw_plants,
    "maze": draw_maze,
    "book": draw_book,
}


def main(args):
    names = args or list(GAMES)
    for name in names:
        if name not in GAMES:
            sys.exit(f"unknown game {name!r}; known: {', '.join(GAMES)}")
        GAMES[name]()
        print(f"drew {name}")


if __name__ == "__main__":
    main(sys.argv[1:])
