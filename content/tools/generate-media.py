#!/usr/bin/env python3
"""Draws the sample media of the editions: every picture and audio file that an edition's
content.json names, plus the packaged project pictures under assets/Projects/.

The output is committed; the build never runs this. Editors regenerate after changing the sample
content. Needs: ImageMagick (convert), webp (cwebp), espeak-ng, lame, fonts-noto-core.

    content/tools/generate-media.py [EDITION ...]      (default: all three editions)
    content/tools/generate-media.py --force ...        (redraw files that exist already)
"""

import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
ASSETS = os.path.join(ROOT, "assets", "Projects")
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
SERIF = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf"
SERIF_BOLD = "/usr/share/fonts/truetype/noto/NotoSerif-Bold.ttf"
SANS = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"

W, H = 720, 480
MAP_W, MAP_H = 1000, 750
VOICES = {"hu": "hu", "en": "en-gb", "de": "de"}

PALETTES = {
    "Velmorin": dict(wall=("#f3e7cc", "#d9c29a"), dark="#4a3620", accent="#c69c58", second="#e3ab4f",
                     sky=("#9cc0de", "#f4ead4"), map_bg="#f7f1e3", map_wall="#5a4326", map_room="#efe2c4",
                     map_detail="#b08d57", map_accent="#c69c58"),
    "OstrevanAbbey": dict(wall=("#dad6cf", "#9d978c"), dark="#1f1f1f", accent="#206fb7", second="#c69c58",
                          sky=("#5d8fc4", "#dfe8f0"), map_bg="#1f1f1f", map_wall="#d8d2c6", map_room="#2e2e2e",
                          map_detail="#7d8a99", map_accent="#206fb7"),
    "OstrevanJubilee": dict(wall=("#e9dfcb", "#a89676"), dark="#1f1f1f", accent="#c69c58", second="#e3c28a",
                            sky=("#c9a56b", "#f3e9d6"), map_bg="#1f1f1f", map_wall="#e3d6bd", map_room="#2c2a27",
                            map_detail="#8a7a5e", map_accent="#c69c58"),
}

BOOK_COLOURS = ["#6e1f24", "#1f4d3a", "#23395d", "#8a5a1c", "#5b3a29", "#7a6a2e", "#3c2f4f", "#9b3d2a"]


def run(args):
    subprocess.run(args, check=True)


def rng_for(name):
    return random.Random(zlib.crc32(name.encode("utf-8")))


def arch(cx, top, half, bottom):
    """Polygon points of a round-headed arch: a half circle over a rectangle."""
    points = []
    for i in range(0, 181, 10):
        a = math.radians(180 - i)
        points.append((cx + half * math.cos(a), top - half * math.sin(a)))
    points += [(cx + half, bottom), (cx - half, bottom)]
    return "polygon " + " ".join("%.0f,%.0f" % p for p in points)


# Each motif returns ImageMagick arguments that draw on a W x H canvas already filled.

def motif_arches(p, r, variant):
    d = [("fill", p["dark"] + "55"), ("draw", "rectangle 0,400 %d,%d" % (W, H))]
    d += [("fill", p["wall"][1]), ("draw", "rectangle 0,96 %d,108" % W)]
    if variant == "rose":
        d += [("fill", p["wall"][1]), ("draw", "circle 360,220 360,70")]
        d += [("fill", "#1d2f55"), ("draw", "circle 360,220 360,86")]
        colours = ["#2f63b0", "#b03030", "#d9a640", "#3f8f5a"]
        for i in range(12):
            a0, a1 = i * 30, i * 30 + 30
            pts = ["360,220"]
            for a in range(a0, a1 + 1, 6):
                pts.append("%.0f,%.0f" % (360 + 128 * math.cos(math.radians(a)), 220 + 128 * math.sin(math.radians(a))))
            d += [("fill", colours[i % 4] + "cc"), ("draw", "polygon " + " ".join(pts))]
        d += [("stroke", p["wall"][0]), ("strokewidth", "5"), ("fill", "none")]
        for i in range(12):
            a = math.radians(i * 30)
            d += [("draw", "line 360,220 %.0f,%.0f" % (360 + 134 * math.cos(a), 220 + 134 * math.sin(a)))]
        d += [("draw", "circle 360,220 360,180"), ("draw", "circle 360,220 360,86"), ("stroke", "none")]
        d += [("fill", "#f6e3a0"), ("draw", "circle 360,220 360,200")]
        return d
    if variant == "portal":
        for i, shade in enumerate(["#b7ab96", "#a59780", "#8f816b", "#7a6c57"]):
            d += [("fill", shade), ("draw", arch(360, 230, 190 - i * 28, 400))]
        d += [("fill", "#2b2118"), ("draw", arch(360, 250, 90, 400))]
        d += [("fill", "#d9c9a4"), ("draw", "polygon 270,250 450,250 360,160")]
        d += [("fill", "#8f816b"), ("draw", "ellipse 150,380 46,30 0,360"), ("draw", "ellipse 570,380 46,30 0,360")]
        return d
    count = 3 if variant != "single" else 1
    xs = [180, 360, 540] if count == 3 else [360]
    half = 70 if count == 3 else 120
    for cx in xs:
        d += [("fill", p["wall"][1]), ("draw", arch(cx, 220, half + 12, 400))]
        d += [("fill", "#3b2f25"), ("draw", arch(cx, 220, half, 400))]
        d += [("fill", p["sky"][0] + "dd"), ("draw", arch(cx, 230, half * 0.45, 330))]
        d += [("fill", "#f7edd0" + "40"), ("draw", "polygon %d,400 %d,400 %d,330 %d,330" %
                                          (cx - half, cx + half, cx + half * 0.45, cx - half * 0.45))]
    if count == 3:
        for cx in (270, 450):
            d += [("fill", p["wall"][0]), ("draw", "rectangle %d,150 %d,400" % (cx - 11, cx + 11))]
            d += [("fill", p["accent"]), ("draw", "rectangle %d,140 %d,152" % (cx - 18, cx + 18))]
    return d


def motif_altar(p, r, variant):
    d = [("fill", "#00000066"), ("draw", "rectangle 0,0 %d,%d" % (W, H))]
    d += [("fill", p["accent"] + "30"), ("draw", "ellipse 360,220 300,220 0,360")]
    d += [("fill", p["accent"] + "30"), ("draw", "ellipse 360,220 200,160 0,360")]
    for i, y in enumerate((420, 390, 360)):
        d += [("fill", ["#7d6b5a", "#8f7c69", "#a28e7a"][i]), ("draw", "rectangle %d,%d %d,%d" % (150 + i * 40, y, 570 - i * 40, y + 30))]
    d += [("fill", "#6b2b2b"), ("draw", "rectangle 250,300 470,360")]
    d += [("fill", p["accent"]), ("draw", "rectangle 250,296 470,304")]
    for cx in (200, 240, 480, 520):
        d += [("fill", "#a23c3c" if variant != "plain" else "#d8d0c2"), ("draw", "rectangle %d,80 %d,300" % (cx - 12, cx + 12))]
        d += [("fill", p["accent"]), ("draw", "rectangle %d,70 %d,84" % (cx - 18, cx + 18))]
    d += [("fill", p["accent"]), ("draw", "rectangle 284,86 436,290")]
    d += [("fill", p["sky"][0]), ("draw", "rectangle 296,98 424,278")]
    d += [("fill", "#f4e4b0"), ("draw", "ellipse 360,150 30,30 0,360")]
    d += [("fill", "#8a3030"), ("draw", "polygon 330,270 390,270 376,180 344,180")]
    d += [("fill", "#f7eed8"), ("draw", "ellipse 360,172 14,16 0,360")]
    for cx in (280, 320, 400, 440):
        d += [("fill", "#f2ead8"), ("draw", "rectangle %d,262 %d,296" % (cx - 3, cx + 3))]
        d += [("fill", "#ffd36b"), ("draw", "ellipse %d,255 4,8 0,360" % cx)]
    return d


def motif_fresco(p, r, variant):
    d = []
    for _ in range(9):
        x, y = r.randint(40, 680), r.randint(40, 300)
        d += [("fill", "#ffffff70"), ("draw", "ellipse %d,%d %d,%d 0,360" % (x, y, r.randint(60, 130), r.randint(20, 40)))]
    for _ in range(4):
        x, y = r.randint(120, 600), r.randint(150, 330)
        d += [("fill", "#f3dfc0"), ("draw", "ellipse %d,%d 16,22 0,360" % (x, y))]
        d += [("fill", "#ffffffcc"), ("draw", "polygon %d,%d %d,%d %d,%d" % (x - 8, y, x - 60, y - 30, x - 30, y + 10))]
        d += [("fill", "#ffffffcc"), ("draw", "polygon %d,%d %d,%d %d,%d" % (x + 8, y, x + 60, y - 30, x + 30, y + 10))]
        d += [("fill", r.choice(["#b0413e", "#3e64b0", "#d9a640"])), ("draw", "ellipse %d,%d 20,30 0,360" % (x, y + 40))]
    d += [("fill", "#f8e7a8"), ("draw", "ellipse 360,120 70,70 0,360")]
    d += [("fill", "none"), ("stroke", p["accent"]), ("strokewidth", "18"), ("draw", "rectangle 9,9 711,471"),
          ("stroke", "#00000040"), ("strokewidth", "4"), ("draw", "rectangle 20,20 700,460"), ("stroke", "none")]
    return d


def motif_books(p, r, variant):
    d = [("fill", "#3a2616"), ("draw", "rectangle 0,0 %d,%d" % (W, H))]
    for shelf in range(4):
        top, bottom = 20 + shelf * 118, 118 + shelf * 118
        x = 16
        while x < W - 30:
            w = r.randint(14, 30)
            h = r.randint(70, bottom - top - 4)
            colour = r.choice(BOOK_COLOURS)
            d += [("fill", colour), ("draw", "rectangle %d,%d %d,%d" % (x, bottom - h, x + w, bottom))]
            d += [("fill", p["accent"] + "cc"), ("draw", "rectangle %d,%d %d,%d" % (x + 2, bottom - h + 10, x + w - 2, bottom - h + 14))]
            d += [("fill", p["accent"] + "99"), ("draw", "rectangle %d,%d %d,%d" % (x + 2, bottom - 18, x + w - 2, bottom - 15))]
            x += w + r.randint(1, 3)
        d += [("fill", "#6b4a2b"), ("draw", "rectangle 0,%d %d,%d" % (bottom, W, bottom + 12))]
    if variant == "desk":
        d += [("fill", "#5a3b20"), ("draw", "polygon 180,480 540,480 500,330 220,330")]
        d += [("fill", "#efe3c4"), ("draw", "polygon 250,350 470,350 490,300 230,300")]
    return d


def motif_document(p, r, variant):
    d = [("fill", "#e8d9b0"), ("draw", "rectangle 60,30 660,450")]
    d += [("fill", "#00000018"), ("draw", "rectangle 60,30 660,42"), ("draw", "rectangle 60,438 660,450")]
    d += [("fill", "#8a2b2b"), ("draw", "rectangle 100,70 180,150")]
    d += [("fill", p["accent"]), ("draw", "rectangle 108,78 172,142")]
    for line in range(11):
        y = 80 + line * 28
        x0 = 200 if y < 160 else 100
        x1 = r.randint(470, 620)
        d += [("stroke", "#4a3a2a"), ("strokewidth", "3"), ("draw", "line %d,%d %d,%d" % (x0, y, x1, y)), ("stroke", "none")]
    d += [("fill", "#9e2a22"), ("draw", "circle 560,390 560,345"), ("fill", "#c2463b"), ("draw", "circle 560,390 560,360")]
    d += [("stroke", "#7a1e18"), ("strokewidth", "4"), ("draw", "line 520,430 500,470"), ("draw", "line 600,430 620,470"), ("stroke", "none")]
    return d


def motif_garden(p, r, variant):
    d = [("fill", "#5f8f4a"), ("draw", "rectangle 0,230 %d,%d" % (W, H))]
    d += [("fill", "#4f7d3d"), ("draw", "rectangle 0,330 %d,%d" % (W, H))]
    d += [("fill", "#7d9bbd"), ("draw", "polygon 0,230 140,170 260,215 420,150 560,210 720,175 720,230")]
    if variant == "lavender":
        for i in range(9):
            d += [("stroke", "#8e6bbf"), ("strokewidth", str(10 + i * 3)), ("draw", "line %d,232 %d,480" % (300 + i * 15, -200 + i * 140)), ("stroke", "none")]
    elif variant == "vineyard":
        for i in range(9):
            d += [("stroke", "#2f5a26"), ("strokewidth", str(6 + i * 2)), ("draw", "line %d,232 %d,480" % (300 + i * 15, -200 + i * 140)), ("stroke", "none")]
    elif variant == "maze":
        for i in range(5):
            m = 40 + i * 50
            d += [("fill", "none"), ("stroke", "#2e5a25"), ("strokewidth", "18"),
                  ("draw", "rectangle %d,%d %d,%d" % (120 + m, 250 + m * 0.3, 600 - m, 470 - m * 0.3)), ("stroke", "none")]
        d += [("fill", "#d8c8a0"), ("draw", "circle 360,360 360,348")]
    elif variant == "pond":
        d += [("fill", "#4f86a8"), ("draw", "ellipse 360,380 240,70 0,360"), ("fill", "#7fb2cf"), ("draw", "ellipse 330,370 120,26 0,360")]
        for _ in range(7):
            x = r.randint(140, 580)
            d += [("fill", "#9a8f80"), ("draw", "ellipse %d,%d 22,12 0,360" % (x, r.choice((312, 448))))]
    elif variant == "fountain":
        d += [("fill", "#b9b2a4"), ("draw", "ellipse 360,400 220,50 0,360"), ("fill", "#5f95b8"), ("draw", "ellipse 360,396 196,38 0,360")]
        d += [("fill", "#b9b2a4"), ("draw", "rectangle 346,260 374,396"), ("draw", "ellipse 360,262 70,16 0,360")]
        for dx in (-60, -30, 0, 30, 60):
            d += [("stroke", "#cfe6f5"), ("strokewidth", "4"), ("fill", "none"),
                  ("draw", "bezier 360,250 %d,150 %d,300" % (360 + dx, 360 + dx * 2.6)), ("stroke", "none")]
    elif variant == "building":
        d += [("fill", "#efe6d2"), ("draw", "rectangle 170,170 550,380")]
        d += [("fill", "#b8553e"), ("draw", "polygon 150,175 570,175 360,90")]
        for x in range(200, 540, 62):
            d += [("fill", "#8fb3c9"), ("draw", arch(x + 20, 230, 20, 350))]
    elif variant == "chapel":
        d += [("fill", "#6b9a55"), ("draw", "ellipse 360,330 330,120 180,360")]
        d += [("fill", "#f2ead8"), ("draw", "rectangle 310,170 410,270"), ("fill", "#8a4a32"), ("draw", "polygon 296,175 424,175 360,120")]
        d += [("fill", "#f2ead8"), ("draw", "rectangle 350,90 370,125"), ("draw", "rectangle 340,100 380,108")]
        d += [("fill", "#3b2f25"), ("draw", arch(360, 230, 16, 270))]
    else:
        d += [("fill", "#d8c8a0"), ("draw", "polygon 330,232 390,232 560,480 160,480")]
    for _ in range(6 if variant not in ("maze", "lavender", "vineyard") else 3):
        x = r.choice([r.randint(20, 180), r.randint(540, 700)])
        y = r.randint(240, 300)
        s = r.randint(30, 55)
        d += [("fill", "#5a3b20"), ("draw", "rectangle %d,%d %d,%d" % (x - 5, y, x + 5, y + s * 1.6))]
        d += [("fill", r.choice(["#2f5a26", "#3d6b2e", "#27501f"])), ("draw", "circle %d,%d %d,%d" % (x, y, x + s, y))]
    return d


def motif_object(p, r, variant):
    d = [("fill", "#00000070"), ("draw", "rectangle 0,0 %d,%d" % (W, H))]
    d += [("fill", "#ffffff12"), ("draw", "ellipse 360,220 260,200 0,360"), ("fill", "#ffffff12"), ("draw", "ellipse 360,220 170,140 0,360")]
    d += [("fill", "#3a3632"), ("draw", "rectangle 270,360 450,480"), ("fill", "#4d4843"), ("draw", "ellipse 360,360 90,14 0,360")]
    gold, light = "#c69c58", "#f1d896"
    if variant == "organ":
        d += [("fill", "#5a3b20"), ("draw", "rectangle 200,300 520,400")]
        for i in range(-7, 8):
            x, h = 360 + i * 20, 190 - abs(i) * 14 + (abs(i) % 2) * 30
            d += [("fill", "#c9c4bc"), ("draw", "rectangle %d,%d %d,300" % (x - 7, 300 - h, x + 7)),
                  ("fill", "#3a3632"), ("draw", "ellipse %d,%d 5,3 0,360" % (x, 300 - h + 24))]
        d += [("fill", gold), ("draw", "rectangle 190,296 530,306")]
    elif variant == "chalice":
        d += [("fill", gold), ("draw", "polygon 300,120 420,120 390,210 330,210"), ("draw", "rectangle 350,210 370,300"),
              ("draw", "ellipse 360,250 22,12 0,360"), ("draw", "polygon 310,350 410,350 375,300 345,300"),
              ("fill", light), ("draw", "ellipse 360,120 60,10 0,360")]
    elif variant == "coin":
        for cx, cy, rr in ((300, 250, 80), (440, 270, 60)):
            d += [("fill", "#b8b8b8" if cx == 300 else gold), ("draw", "circle %d,%d %d,%d" % (cx, cy, cx + rr, cy)),
                  ("fill", "none"), ("stroke", "#00000055"), ("strokewidth", "4"), ("draw", "circle %d,%d %d,%d" % (cx, cy, cx + rr - 12, cy)),
                  ("draw", "line %d,%d %d,%d" % (cx - 20, cy - 20, cx + 20, cy + 20)), ("stroke", "none")]
    elif variant == "globe":
        for cx in (280, 440):
            d += [("fill", "#c9b27a" if cx == 280 else "#2f4f7f"), ("draw", "circle %d,230 %d,230" % (cx, cx + 70)),
                  ("fill", "none"), ("stroke", "#5a4326"), ("strokewidth", "3"), ("draw", "ellipse %d,230 30,70 0,360" % cx),
                  ("draw", "line %d,160 %d,300" % (cx, cx)), ("draw", "line %d,230 %d,230" % (cx - 70, cx + 70)),
                  ("stroke", gold), ("strokewidth", "6"), ("draw", "ellipse %d,230 80,80 200,340" % cx), ("stroke", "none"),
                  ("fill", "#5a3b20"), ("draw", "rectangle %d,300 %d,360" % (cx - 6, cx + 6))]
    elif variant == "bell":
        d += [("fill", "#b08d57"), ("draw", "polygon 290,330 430,330 405,300 395,160 325,160 315,300"),
              ("draw", "ellipse 360,160 36,18 180,360"), ("fill", "#7a5f37"), ("draw", "ellipse 360,330 70,10 0,360"),
              ("fill", "#5a4326"), ("draw", "circle 360,345 360,333")]
    elif variant == "clock":
        d += [("fill", "#efe6d2"), ("draw", "circle 360,220 360,110"), ("fill", "none"), ("stroke", gold), ("strokewidth", "10"),
              ("draw", "circle 360,220 360,110"), ("stroke", "#1f1f1f"), ("strokewidth", "8"),
              ("draw", "line 360,220 360,150"), ("draw", "line 360,220 410,250"), ("stroke", "none")]
    elif variant == "crosier":
        d += [("stroke", gold), ("strokewidth", "14"), ("fill", "none"), ("draw", "line 360,360 360,170"),
              ("draw", "arc 300,80 420,200 90,360"), ("stroke", "none"), ("fill", light), ("draw", "circle 360,140 360,124")]
    elif variant == "mitre":
        d += [("fill", "#efe6d2"), ("draw", "polygon 290,340 430,340 430,200 360,110 290,200"),
              ("fill", gold), ("draw", "rectangle 352,120 368,340"), ("draw", "rectangle 290,300 430,316")]
        for _ in range(30):
            d += [("fill", "#ffffff"), ("draw", "circle %d,%d %d,%d" % ((x := r.randint(300, 420)), (y := r.randint(210, 330)), x + 3, y))]
    elif variant == "reliquary":
        d += [("fill", gold), ("draw", "rectangle 270,220 450,340"), ("draw", "polygon 260,222 460,222 360,150")]
        for x in (280, 330, 390, 440):
            d += [("draw", "rectangle %d,180 %d,222" % (x - 6, x + 6)), ("draw", "polygon %d,182 %d,182 %d,160" % (x - 9, x + 9, x))]
        d += [("fill", "#2f63b0"), ("draw", "rectangle 290,240 340,320"), ("fill", "#b03030"), ("draw", "rectangle 380,240 430,320")]
    elif variant == "cloth":
        d += [("fill", "#7a1e2b"), ("draw", "polygon 260,110 460,110 500,350 220,350"), ("fill", gold),
              ("draw", "rectangle 345,110 375,350"), ("draw", "rectangle 260,200 460,222")]
    elif variant == "stone":
        d += [("fill", "#b9b2a4"), ("draw", "polygon 290,350 430,350 420,160 300,160"), ("fill", "#a39c8e"),
              ("draw", "polygon 270,170 450,170 470,120 250,120")]
        for y in (180, 220, 260, 300):
            d += [("stroke", "#8d8577"), ("strokewidth", "4"), ("fill", "none"), ("draw", "arc 300,%d 420,%d 0,180" % (y - 30, y + 10)), ("stroke", "none")]
    elif variant == "model":
        d += [("fill", "#e8dcc2"), ("draw", "rectangle 250,230 470,350"), ("fill", "#a4553d"), ("draw", "polygon 240,232 480,232 360,170"),
              ("fill", "#e8dcc2"), ("draw", "rectangle 200,170 250,350"), ("fill", "#a4553d"), ("draw", "polygon 192,172 258,172 225,110")]
        for x in (280, 330, 390, 440):
            d += [("fill", "#5d4a35"), ("draw", arch(x, 275, 10, 320))]
    else:
        d += [("fill", gold), ("draw", "ellipse 360,260 70,90 0,360"), ("draw", "rectangle 340,150 380,180"),
              ("fill", light), ("draw", "ellipse 345,230 16,40 0,360")]
    return d


def motif_crypt(p, r, variant):
    d = [("fill", "#00000080"), ("draw", "rectangle 0,0 %d,%d" % (W, H))]
    for i in range(5):
        s = 1 - i * 0.17
        half = 300 * s
        d += [("fill", "none"), ("stroke", "#a39c8e" if i % 2 == 0 else "#7f786b"), ("strokewidth", str(int(16 * s))),
              ("draw", "arc %d,%d %d,%d 180,360" % (360 - half, 260 - half * 0.9, 360 + half, 260 + half * 0.9)), ("stroke", "none")]
        d += [("fill", "#8f8779"), ("draw", "rectangle %d,%d %d,480" % (360 - half - 10 * s, 260, 360 - half + 10 * s)),
              ("draw", "rectangle %d,%d %d,480" % (360 + half - 10 * s, 260, 360 + half + 10 * s))]
    d += [("fill", "#ffb45a30"), ("draw", "ellipse 360,330 160,90 0,360")]
    if variant == "tomb":
        d += [("fill", "#8a3a35"), ("draw", "polygon 250,470 470,470 430,360 290,360")]
        d += [("fill", "#a24a42"), ("draw", "ellipse 360,380 20,14 0,360"), ("draw", "rectangle 344,392 376,450")]
    else:
        d += [("fill", "#f2ead8"), ("draw", "rectangle 352,320 368,380"), ("fill", "#ffd36b"), ("draw", "ellipse 360,310 6,12 0,360")]
    return d


def motif_portrait(p, r, variant):
    d = [("fill", "#5a2a2a"), ("draw", "rectangle 0,0 %d,%d" % (W, H))]
    for i, cx in enumerate((150, 360, 570)):
        d += [("fill", p["accent"]), ("draw", "rectangle %d,70 %d,380" % (cx - 90, cx + 90)),
              ("fill", "#2b241d"), ("draw", "rectangle %d,86 %d,364" % (cx - 74, cx + 74)),
              ("fill", "#1f1a15"), ("draw", "ellipse %d,330 60,80 180,360" % cx),
              ("fill", "#d9b99a"), ("draw", "ellipse %d,190 30,38 0,360" % cx)]
    return d


MOTIFS = [
    (("organ",), ("object", "organ")),
    (("altar", "orvel", "martin", "ladychapel", "chapelaltar"), ("altar", "")),
    (("fresco", "wisdom", "sky"), ("fresco", "")),
    (("abbots", "portrait"), ("portrait", "")),
    (("desks",), ("books", "desk")),
    (("library", "codex", "books", "hiddendoor", "bookpuzzle", "gospel", "psalter", "herbal"), ("books", "")),
    (("archive", "charter", "seal", "timeline"), ("document", "")),
    (("lavender",), ("garden", "lavender")),
    (("vineyard",), ("garden", "vineyard")),
    (("maze",), ("garden", "maze")),
    (("pond",), ("garden", "pond")),
    (("fountain",), ("garden", "fountain")),
    (("orangery", "apiary", "school"), ("garden", "building")),
    (("calvary", "station"), ("garden", "chapel")),
    (("garden", "gardens", "herbs", "trees", "park"), ("garden", "")),
    (("chalice",), ("object", "chalice")),
    (("coin",), ("object", "coin")),
    (("globes",), ("object", "globe")),
    (("bell",), ("object", "bell")),
    (("clock",), ("object", "clock")),
    (("crosier",), ("object", "crosier")),
    (("mitre",), ("object", "mitre")),
    (("reliquary", "monstrance", "relics", "treasury"), ("object", "reliquary")),
    (("chasuble", "sacristy", "hiveboards"), ("object", "cloth")),
    (("capital", "lapidarium", "keystone", "column", "tombstones"), ("object", "stone")),
    (("model", "rebuilding", "foundation"), ("object", "model")),
    (("finds", "extractor", "crafts", "monklife"), ("object", "")),
    (("crypt", "foundertomb"), ("crypt", "tomb")),
    (("rosewindow", "choir_window"), ("arches", "rose")),
    (("portal",), ("arches", "portal")),
    (("chapels", "wellhouse", "goldenage"), ("arches", "single")),
]

DRAWERS = {"arches": motif_arches, "altar": motif_altar, "fresco": motif_fresco, "books": motif_books,
           "document": motif_document, "garden": motif_garden, "object": motif_object, "crypt": motif_crypt,
           "portrait": motif_portrait}


def pick_motif(stem):
    for keys, motif in MOTIFS:
        if any(k in stem for k in keys):
            return motif
    return ("arches", "")


def background(motif, p):
    if motif in ("fresco",):
        return ["gradient:%s-%s" % p["sky"]]
    if motif in ("garden",):
        return ["gradient:%s-%s" % (p["sky"][0], "#eef3f6")]
    if motif in ("object", "crypt", "portrait", "altar"):
        return ["gradient:#3a332c-#14110e"]
    return ["gradient:%s-%s" % p["wall"]]


def draw_args(ops):
    args = []
    for key, value in ops:
        args += ["-" + key, value]
    return args


def picture(path, label, stem, p, size=(W, H), band=True):
    """Draws a museum picture for stem with a caption band, saved by the path's extension."""
    motif, variant = pick_motif(stem)
    r = rng_for(stem)
    tmp = path + ".tmp.png"
    args = [CONVERT, "-size", "%dx%d" % (W, H)] + background(motif, p)
    args += draw_args(DRAWERS[motif](p, r, variant))
    if band:
        args += ["-fill", "#00000080", "-draw", "rectangle 0,404 %d,%d" % (W, H),
                 "-fill", p["accent"], "-draw", "rectangle 24,420 30,464",
                 "-font", SERIF, "-pointsize", "28", "-fill", "#fbf6ea", "-gravity", "southwest",
                 "-annotate", "+44+22", label.replace("%", "%%"), "-gravity", "northwest"]
    args += ["-background", "#1a1410"]
    # Flat drawings keep PNG files small; photographs get a soft dark edge.
    if not path.lower().endswith(".png"):
        args += ["-vignette", "0x80+0+0"]
    args += ["-resize", "%dx%d^" % size, "-gravity", "center", "-extent", "%dx%d" % size, "-strip", tmp]
    run(args)
    save(tmp, path)


def save(tmp, path):
    extension = os.path.splitext(path)[1].lower()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if extension == ".webp":
        run(["cwebp", "-quiet", "-q", "72", "-metadata", "none", tmp, "-o", path])
    elif extension in (".jpg", ".jpeg"):
        run([CONVERT, tmp, "-strip", "-sampling-factor", "4:2:0", "-quality", "80", path])
    else:
        run([CONVERT, tmp, "-strip", "+dither", "-colors", "64", "-define", "png:exclude-chunks=date,time", path])
    os.remove(tmp)


def thumbnail(full, path):
    tmp = path + ".tmp.png"
    run([CONVERT, full, "-resize", "256x256^", "-gravity", "center", "-extent", "256x256", tmp])
    save(tmp, path)


# Floor plans: shapes in percent of the map. "room" and "apse" are walls with a floor,
# "void" an open space, the rest furniture drawn in the detail colour.
PLANS = {
    "church_nave": [("room", 20, 28, 80, 92), ("apse", 35, 6, 65, 30), ("room", 78, 10, 95, 34), ("room", 8, 78, 22, 96),
                    ("pews", 27, 56, 73, 88), ("altar", 50, 14), ("pulpit", 27, 42), ("altar", 74, 46), ("star", 50, 64),
                    ("stairs", 15, 87), ("door", 50, 92)],
    "church_gallery": [("outline", 20, 28, 80, 92), ("outline", 35, 6, 65, 30), ("room", 20, 62, 80, 92), ("room", 8, 78, 22, 96),
                       ("organ", 50, 86), ("pews", 26, 66, 44, 76), ("stairs", 15, 87)],
    "library_hall": [("room", 8, 20, 92, 85), ("room", 84, 8, 96, 26), ("shelves", 8, 20, 92, 85), ("oval", 50, 40),
                     ("globe", 28, 68), ("case", 70, 62), ("table", 50, 78), ("spiral", 90, 17)],
    "library_gallery": [("room", 8, 20, 92, 85), ("void", 20, 34, 80, 72), ("room", 84, 8, 96, 26), ("shelves", 8, 20, 92, 85),
                        ("desk", 30, 27), ("desk", 42, 27), ("door", 92, 50), ("spiral", 90, 17)],
    "library_archive": [("room", 25, 25, 75, 75), ("vault", 25, 25, 75, 75), ("case", 40, 50), ("case", 60, 50), ("door", 50, 75)],
    "cloister": [("room", 20, 20, 80, 80), ("garth", 30, 30, 70, 70), ("room", 4, 30, 20, 60), ("room", 25, 80, 75, 96),
                 ("well", 50, 50), ("table", 50, 88), ("stones", 75, 52)],
    "garden": [("garth", 5, 5, 95, 95), ("beds", 12, 20, 38, 42), ("fountain", 50, 50), ("room", 68, 14, 90, 30),
               ("maze", 62, 62, 90, 90), ("pond", 24, 74), ("room", 44, 6, 56, 16), ("path", 50, 50), ("door", 50, 95)],
    "basilica": [("room", 25, 30, 75, 94), ("room", 10, 30, 25, 94), ("room", 75, 30, 90, 94), ("apse", 35, 6, 65, 32),
                 ("room", 90, 38, 98, 58), ("columns", 25, 30, 75, 94), ("altar", 50, 16), ("door", 50, 94), ("rose", 36, 78)],
    "crypt": [("room", 15, 15, 85, 80), ("apse", 35, 2, 65, 20), ("columns", 30, 25, 70, 72), ("tomb", 50, 30),
              ("case", 72, 62), ("stairs", 50, 88)],
    "treasury_hall1": [("room", 10, 20, 90, 92), ("case", 26, 40), ("case", 50, 36), ("case", 74, 40), ("case", 50, 62),
                       ("stairs", 88, 84), ("door", 50, 92)],
    "treasury_hall2": [("room", 10, 10, 90, 92), ("case", 50, 30), ("case", 26, 58), ("case", 74, 58), ("stairs", 88, 84)],
    "gardens": [("garth", 4, 4, 96, 96), ("beds", 12, 20, 40, 42), ("rows", 58, 48, 90, 80), ("hives", 30, 70),
                ("lookout", 84, 16), ("path", 50, 50), ("door", 50, 96)],
    "room1": [("room", 8, 15, 92, 92), ("case", 24, 30), ("model", 50, 50), ("case", 76, 30), ("case", 76, 72), ("door", 12, 92)],
    "room2": [("room", 8, 15, 92, 92), ("case", 28, 34), ("frames", 60, 20, 84, 20), ("table", 50, 70), ("door", 12, 92)],
    "room3": [("room", 8, 15, 92, 92), ("case", 30, 36), ("case", 70, 36), ("stairs", 88, 84), ("door", 12, 92)],
    "tower": [("room", 30, 15, 70, 90), ("bell", 50, 40), ("clock", 50, 74), ("stairs", 88, 84)],
    "park": [("garth", 4, 4, 96, 96), ("trees", 10, 20, 50, 60), ("stones", 72, 44), ("wall", 30, 10, 70, 18), ("path", 50, 50),
             ("door", 50, 96)],
}


def floor_plan(path, stem, p):
    plan = PLANS[stem]
    sx, sy = MAP_W / 100.0, MAP_H / 100.0
    wall, room, detail, accent = p["map_wall"], p["map_room"], p["map_detail"], p["map_accent"]
    ops = []

    def rect(x0, y0, x1, y1):
        return "rectangle %d,%d %d,%d" % (x0 * sx, y0 * sy, x1 * sx, y1 * sy)

    for shape in plan:
        kind = shape[0]
        if kind == "room":
            ops += [("fill", room), ("stroke", wall), ("strokewidth", "10"), ("draw", rect(*shape[1:]))]
        elif kind == "outline":
            ops += [("fill", "none"), ("stroke", detail), ("strokewidth", "4"), ("draw", rect(*shape[1:]))]
        elif kind == "apse":
            x0, y0, x1, y1 = shape[1:]
            ops += [("fill", room), ("stroke", wall), ("strokewidth", "10"),
                    ("draw", "ellipse %d,%d %d,%d 180,360" % ((x0 + x1) / 2 * sx, y1 * sy, (x1 - x0) / 2 * sx, (y1 - y0) * sy)),
                    ("stroke", "none"), ("draw", "rectangle %d,%d %d,%d" % (x0 * sx + 5, y1 * sy - 6, x1 * sx - 5, y1 * sy + 6))]
        elif kind == "void":
            ops += [("fill", p["map_bg"]), ("stroke", detail), ("strokewidth", "4"), ("draw", rect(*shape[1:]))]
        elif kind == "garth":
            ops += [("fill", "#6f9a58" if p["map_bg"] != "#1f1f1f" else "#2f4a2a"), ("stroke", wall), ("strokewidth", "8"),
                    ("draw", rect(*shape[1:]))]
        ops += [("stroke", "none")]
    for shape in plan:
        kind, args = shape[0], shape[1:]
        ops += [("stroke", "none"), ("fill", detail)]
        if kind == "pews":
            x0, y0, x1, y1 = args
            y = y0
            while y < y1:
                ops += [("draw", rect(x0, y, 46, y + 1.2)), ("draw", rect(54, y, x1, y + 1.2))]
                y += 4
        elif kind == "columns":
            x0, y0, x1, y1 = args
            y = y0 + 6
            while y < y1 - 2:
                for x in (x0, x1) if x1 - x0 < 45 else (x0 + 0.5, x1 - 0.5):
                    ops += [("draw", "circle %d,%d %d,%d" % (x * sx, y * sy, x * sx + 12, y * sy))]
                y += 10
        elif kind == "shelves":
            x0, y0, x1, y1 = args
            ops += [("draw", rect(x0 + 1, y0 + 1, x1 - 1, y0 + 3)), ("draw", rect(x0 + 1, y1 - 3, x1 - 1, y1 - 1)),
                    ("draw", rect(x0 + 1, y0 + 1, x0 + 3, y1 - 1))]
        elif kind in ("altar", "tomb"):
            x, y = args
            ops += [("fill", accent), ("draw", rect(x - 6, y - 3, x + 6, y + 3))]
        elif kind in ("pulpit", "globe", "well", "bell"):
            x, y = args
            ops += [("fill", accent), ("draw", "circle %d,%d %d,%d" % (x * sx, y * sy, x * sx + 22, y * sy))]
        elif kind == "clock":
            x, y = args
            ops += [("fill", "none"), ("stroke", accent), ("strokewidth", "6"), ("draw", "circle %d,%d %d,%d" % (x * sx, y * sy, x * sx + 26, y * sy))]
        elif kind in ("case", "desk", "model"):
            x, y = args
            w = 7 if kind == "case" else (4 if kind == "desk" else 12)
            ops += [("fill", detail), ("draw", rect(x - w, y - 3, x + w, y + 3)), ("fill", accent), ("draw", rect(x - w + 1, y - 2, x + w - 1, y - 1))]
        elif kind == "table":
            x, y = args
            ops += [("draw", rect(x - 18, y - 2, x + 18, y + 2))]
        elif kind == "oval":
            x, y = args
            ops += [("fill", "none"), ("stroke", accent), ("strokewidth", "5"), ("draw", "ellipse %d,%d %d,%d 0,360" % (x * sx, y * sy, 180, 90))]
        elif kind in ("stairs", "spiral"):
            x, y = args
            for i in range(6):
                ops += [("fill", detail), ("draw", rect(x - 4, y - 5 + i * 1.8, x + 4, y - 4.3 + i * 1.8))]
        elif kind == "organ":
            x, y = args
            for i in range(-8, 9):
                ops += [("fill", accent), ("draw", rect(x + i * 1.5 - 0.5, y - 3 - (8 - abs(i)) * 0.6, x + i * 1.5 + 0.5, y + 3))]
        elif kind == "star":
            x, y = args
            ops += [("fill", accent), ("draw", "polygon %d,%d %d,%d %d,%d %d,%d" % (x * sx, y * sy - 20, x * sx + 12, y * sy, x * sx, y * sy + 20, x * sx - 12, y * sy))]
        elif kind == "door":
            x, y = args
            ops += [("fill", p["map_bg"]), ("draw", rect(x - 3, y - 1, x + 3, y + 1))]
        elif kind == "rose":
            x, y = args
            ops += [("fill", "none"), ("stroke", accent), ("strokewidth", "5"), ("draw", "circle %d,%d %d,%d" % (x * sx, y * sy, x * sx + 30, y * sy))]
        elif kind == "fountain":
            x, y = args
            ops += [("fill", "#5f95b8"), ("stroke", wall), ("strokewidth", "6"), ("draw", "circle %d,%d %d,%d" % (x * sx, y * sy, x * sx + 60, y * sy))]
        elif kind == "pond":
            x, y = args
            ops += [("fill", "#4f86a8"), ("draw", "ellipse %d,%d 110,60 0,360" % (x * sx, y * sy))]
        elif kind == "beds":
            x0, y0, x1, y1 = args
            for i in range(4):
                for j in range(3):
                    ops += [("fill", ["#8e6bbf", "#9cbf6b", "#c9a24a"][(i + j) % 3]),
                            ("draw", rect(x0 + i * (x1 - x0) / 4 + 1, y0 + j * (y1 - y0) / 3 + 1, x0 + (i + 1) * (x1 - x0) / 4 - 1, y0 + (j + 1) * (y1 - y0) / 3 - 1))]
        elif kind == "rows":
            x0, y0, x1, y1 = args
            y = y0
            while y < y1:
                ops += [("fill", "#3d6b2e"), ("draw", rect(x0, y, x1, y + 1.5))]
                y += 4
        elif kind == "maze":
            x0, y0, x1, y1 = args
            for i in range(4):
                m = i * 3
                ops += [("fill", "none"), ("stroke", "#2e5a25"), ("strokewidth", "8"), ("draw", rect(x0 + m, y0 + m, x1 - m, y1 - m))]
        elif kind in ("trees", "hives", "lookout", "stones", "wall", "frames"):
            r = rng_for(stem + kind)
            if kind == "trees":
                x0, y0, x1, y1 = args
                for _ in range(40):
                    x, y = r.uniform(x0, x1), r.uniform(y0, y1)
                    ops += [("fill", "#3d6b2e"), ("draw", "circle %d,%d %d,%d" % (x * sx, y * sy, x * sx + 14, y * sy))]
            elif kind == "hives":
                x, y = args
                for i in range(5):
                    ops += [("fill", "#d9a640"), ("draw", rect(x - 8 + i * 3.5, y - 2, x - 6 + i * 3.5, y + 2))]
            elif kind == "lookout":
                x, y = args
                ops += [("fill", accent), ("draw", "polygon %d,%d %d,%d %d,%d" % (x * sx, y * sy - 30, x * sx + 30, y * sy + 20, x * sx - 30, y * sy + 20))]
            elif kind == "stones":
                x, y = args
                for i in range(6):
                    ops += [("fill", "#a39c8e"), ("draw", rect(x - 6 + (i % 3) * 4, y - 4 + (i // 3) * 5, x - 4 + (i % 3) * 4, y - 1 + (i // 3) * 5))]
            elif kind == "wall":
                ops += [("fill", accent), ("draw", rect(*args))]
            elif kind == "frames":
                x0, y, x1, _ = args
                for i in range(5):
                    ops += [("fill", accent), ("draw", rect(x0 + i * (x1 - x0) / 4 - 2, y - 2, x0 + i * (x1 - x0) / 4 + 2, y + 2))]
        elif kind == "path":
            ops += [("fill", "none"), ("stroke", "#d8c8a0" if p["map_bg"] != "#1f1f1f" else "#7a6d55"), ("strokewidth", "14"),
                    ("draw", "line %d,%d %d,%d" % (50 * sx, 95 * sy, 50 * sx, 60 * sy)), ("stroke", "none")]
        elif kind == "vault":
            x0, y0, x1, y1 = args
            ops += [("fill", "none"), ("stroke", detail), ("strokewidth", "3"),
                    ("draw", "line %d,%d %d,%d" % (x0 * sx, y0 * sy, x1 * sx, y1 * sy)),
                    ("draw", "line %d,%d %d,%d" % (x1 * sx, y0 * sy, x0 * sx, y1 * sy))]
    ops += [("stroke", "none")]
    # A compass rose in the corner, as on printed plans.
    ops += [("fill", accent), ("draw", "polygon 940,40 952,80 940,72 928,80"), ("fill", p["map_wall"]),
            ("font", SANS), ("pointsize", "22"), ("draw", "text 932,108 'N'")]
    tmp = path + ".tmp.png"
    run([CONVERT, "-size", "%dx%d" % (MAP_W, MAP_H), "xc:" + p["map_bg"]] + draw_args(ops) + ["-strip", tmp])
    save(tmp, path)


def plain_text(text):
    text = re.sub(r"<h1[^>]*title='([^']*)'[^>]*>", r"\1. ", text)
    text = re.sub(r"<[^>]+>", " ", text)
    return re.sub(r"\s+", " ", text).strip()


def speech(path, lang, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "speech.wav")
        run(["espeak-ng", "-v", VOICES[lang], "-s", "160", "-w", wav, text])
        run(["lame", "--quiet", "-m", "m", "-b", "64", "--noreplaygain", wav, path])


def localized(value, lang):
    if isinstance(value, dict):
        value = value.get(lang, "")
    if isinstance(value, list):
        value = "\n".join(value)
    return value or ""


def edition_media(edition):
    """Every file of the edition with what to draw or say: path -> (kind, details)."""
    with open(os.path.join(CONTENT, edition, "content.json"), encoding="utf-8") as f:
        content = json.load(f)
    languages = content["languages"]
    files = {}
    for category in content["categories"]:
        name = localized(category["name"], "en")
        if category.get("image"):
            files[localized(category["image"], "en")] = ("picture", name)
        for m in category.get("maps", []):
            files[localized(m["image"], "en")] = ("map", "")

    def walk(poi):
        name = localized(poi["name"], "en")
        image = localized(poi.get("image", ""), "en")
        if image:
            full = image.replace("_thumbnail", "")
            files[full] = ("picture", name)
            files[image] = ("thumbnail", full)
        for g in poi.get("gallery", []):
            files[localized(g["file"], "en")] = ("picture", localized(g.get("caption", ""), "en") or name)
        for lang in languages:
            for src in re.findall(r"<img[^>]*src=['\"]([^'\"]+)['\"]", localized(poi.get("description", ""), lang)):
                files[src] = ("picture", name)
            audio = localized(poi.get("audio", ""), lang)
            if audio:
                words = plain_text(localized(poi.get("description", ""), lang)).split()
                files[audio] = ("audio", (lang, "%s. %s. %s" % (localized(poi["name"], lang), localized(poi.get("alt", ""), lang),
                                                               " ".join(words[:6]))))
        for child in poi.get("children", []):
            walk(child)

    for poi in content["pois"]:
        walk(poi)
    return files


def project_pictures(edition, p, force):
    folder = os.path.join(ASSETS, edition)
    os.makedirs(folder, exist_ok=True)
    titles = {"Velmorin": ("Velmorin", "Monastery"), "OstrevanAbbey": ("Ostrevan", "Abbey"),
              "OstrevanJubilee": ("Ostrevan", "Jubilee 900")}
    title, subtitle = titles[edition]
    door = p["dark"]
    # A church front: gable, body, arched door, and a cross on the ridge, inside a ring.
    emblem = ["-fill", "none", "-stroke", p["accent"], "-strokewidth", "14", "-draw", "circle 256,220 256,70",
              "-stroke", "none", "-fill", p["accent"], "-draw", "polygon 166,190 346,190 256,112",
              "-draw", "rectangle 180,186 332,306", "-fill", door, "-draw", arch(256, 250, 30, 306),
              "-fill", p["second"], "-draw", "rectangle 251,70 261,118", "-draw", "rectangle 238,84 274,94",
              "-fill", p["accent"], "-draw", "rectangle 160,306 352,318"]
    logo = os.path.join(folder, edition + "_logo.png")
    if force or not os.path.exists(logo):
        tmp = logo + ".tmp.png"
        run([CONVERT, "-size", "512x512", "xc:none"] + emblem +
            ["-font", SERIF_BOLD, "-pointsize", "64", "-fill", p["accent"], "-gravity", "south", "-annotate", "+0+60", title,
             "-font", SERIF, "-pointsize", "30", "-annotate", "+0+20", subtitle.upper(), tmp])
        run([CONVERT, tmp, "-strip", "-define", "png:exclude-chunks=date,time", logo])
        os.remove(tmp)
    splash = os.path.join(folder, edition + "_splash.jpg")
    if force or not os.path.exists(splash):
        dark = edition != "Velmorin"
        bg = "gradient:#2a2622-#121110" if dark else "gradient:%s-%s" % p["wall"]
        tmp = splash + ".tmp.png"
        run([CONVERT, "-size", "720x1280", bg, "-fill", p["accent"] + "22", "-draw", "circle 360,560 360,160",
             "(", "-size", "512x512", "xc:none"] + emblem + [")", "-gravity", "center", "-geometry", "+0-140", "-composite",
             "-font", SERIF_BOLD, "-pointsize", "84", "-fill", p["accent"], "-annotate", "+0+220", title,
             "-font", SERIF, "-pointsize", "40", "-fill", "#f4ecdc" if dark else p["dark"], "-annotate", "+0+300", subtitle.upper(),
             "-background", "#121110" if dark else p["wall"][1], "-vignette", "0x120", tmp])
        save(tmp, splash)
    if edition == "Velmorin":
        home = os.path.join(folder, "Velmorin_home.jpg")
        if force or not os.path.exists(home):
            scene = home + ".scene.jpg"
            picture(scene, "", "church", p, band=False)
            tmp = home + ".tmp.png"
            run([CONVERT, "-size", "720x960", "gradient:%s-%s" % p["wall"], scene, "-gravity", "north", "-geometry", "+0+120",
                 "-composite", "-font", SERIF_BOLD, "-pointsize", "56", "-fill", p["dark"], "-gravity", "south",
                 "-annotate", "+0+200", "Velmorin", "-font", SERIF, "-pointsize", "30", "-fill", p["accent"],
                 "-annotate", "+0+150", "MONASTERY OF VELMORIN", tmp])
            os.remove(scene)
            save(tmp, home)


def main():
    args = [a for a in sys.argv[1:] if a != "--force"]
    force = "--force" in sys.argv[1:]
    editions = args or list(PALETTES)
    for tool in ("cwebp", "espeak-ng", "lame"):
        if not shutil.which(tool):
            sys.exit("generate-media: %s is missing (apt-get install imagemagick webp espeak-ng lame fonts-noto-core)" % tool)
    hr = os.path.join(ASSETS, "hr.jpg")
    if force or not os.path.exists(hr):
        os.makedirs(ASSETS, exist_ok=True)
        run([CONVERT, "-size", "720x6", "xc:white", "-strip", "-quality", "90", hr])
    for edition in editions:
        p = PALETTES[edition]
        project_pictures(edition, p, force)
        files = edition_media(edition)
        # Full pictures first: thumbnails are cut from them.
        order = sorted(files, key=lambda f: (files[f][0] == "thumbnail", f))
        for rel in order:
            path = os.path.join(CONTENT, edition, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if os.path.exists(path) and not force:
                continue
            kind, detail = files[rel]
            stem = os.path.splitext(os.path.basename(rel))[0]
            if kind == "picture":
                picture(path, detail, stem, p)
            elif kind == "thumbnail":
                thumbnail(os.path.join(CONTENT, edition, detail), path)
            elif kind == "map":
                floor_plan(path, stem, p)
            elif kind == "audio":
                speech(path, *detail)
            print("generate-media: %s/%s" % (edition, rel))


if __name__ == "__main__":
    main()
