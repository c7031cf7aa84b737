"""Flat works: a ceiling fresco, portraits, a rose window, a charter, painted panels, a timeline wall,
and the engraving look that turns any scene into an ink print on paper."""

import math

import numpy as np
from PIL import Image

from media.canvas import Canvas, rgb, mix, arch_points, SERIF_BOLD, SANS_BOLD

W, H = 720, 480


def _figure(c, x, y, size, robe, face="#e8c4a0", halo=False, arms=0.0):
    """A robed figure in the manner of a painted saint: halo, head, draped robe."""
    if halo:
        c.fill(c.soft(c.ellipse(x, y - size * 0.05, size * 0.22, size * 0.22), 1.5), "#f2d27a", 0.85)
    body = [(x - size * 0.12, y + size * 0.12), (x + size * 0.12, y + size * 0.12), (x + size * 0.3, y + size * 0.95),
            (x - size * 0.3, y + size * 0.95)]
    c.fill(c.poly(body), c.linear(x - size * 0.3, 0, x + size * 0.3, 0, mix(robe, "#ffffff", 0.25), mix(robe, "#000000", 0.35)))
    fold = c.poly([(x - size * 0.02, y + size * 0.2), (x + size * 0.04, y + size * 0.2), (x + size * 0.1, y + size * 0.95),
                   (x - size * 0.06, y + size * 0.95)])
    c.fill(fold, mix(robe, "#000000", 0.3), 0.5)
    if arms:
        c.fill(c.line_mask([(x - size * 0.1, y + size * 0.25), (x - size * 0.35, y + size * (0.25 - arms))], size * 0.07),
               mix(robe, "#ffffff", 0.1))
        c.fill(c.line_mask([(x + size * 0.1, y + size * 0.25), (x + size * 0.35, y + size * (0.25 - arms))], size * 0.07),
               mix(robe, "#000000", 0.1))
    c.fill(c.ellipse(x, y, size * 0.1, size * 0.12), c.radial(x - size * 0.03, y - size * 0.03, size * 0.16, face,
                                                                 mix(face, "#5a3a2a", 0.5)))


def fresco(seed, subject="wisdom"):
    """A ceiling fresco: sky, clouds and figures inside a painted stucco frame."""
    c = Canvas(W, H, "#e8dcc2", seed)
    c.fill(np.ones((c.H, c.W), np.float32), c.radial(360, 200, 480, "#f4e2b0", "#7aa2c8"))
    clouds = np.clip(c.noise(110, 5, seed=seed) * 1.8, 0, 1)
    c.fill(clouds * 0.9, c.linear(0, 0, 0, 480, "#fbf3e2", "#d8c8b0"))
    c.glow(360, 150, 200, "#fff4c8", 0.5)
    if subject == "wisdom":
        _figure(c, 360, 150, 220, "#f0ead8", halo=True, arms=0.25)
        c.fill(c.ellipse(360, 140, 120, 30), "#fff5d8", 0.0)
        for x, y, colour in ((170, 250, "#8e3b2c"), (250, 310, "#3e5d9c"), (470, 300, "#6b7a3a"), (560, 240, "#a8743a")):
            _figure(c, x, y, 140, colour, arms=0.15)
        c.fill(c.rect(320, 340, 400, 352), "#c9a04a")
        c.fill(c.ellipse(360, 345, 30, 30), "#c9a04a", 0.0)
    elif subject == "supper":
        c.fill(c.rect(90, 300, 630, 340), "#f2eadb")
        c.fill(c.rect(90, 340, 630, 400), "#b08a5e")
        for i in range(13):
            x = 110 + i * 42
            _figure(c, x, 240, 110, ["#8e3b2c", "#3e5d9c", "#6b7a3a", "#a8743a"][i % 4], halo=i == 6)
        c.fill(c.rect(90, 298, 630, 312), "#f2eadb")
    elif subject == "sky":
        for x, y in ((200, 180), (520, 200), (360, 290)):
            _figure(c, x, y, 150, "#e9d6b4", halo=True, arms=0.3)
    else:
        _figure(c, 360, 170, 200, "#3e5d9c", halo=True)
    frame = np.ones((c.H, c.W), np.float32) - c.rect(34, 34, 686, 446)
    c.fill(frame, c.texture("#efe4cc", 20, 0.05))
    c.fill(c.rect(34, 34, 686, 446) - c.rect(44, 44, 676, 436), "#c9a04a")
    for x, y in ((34, 34), (686, 34), (34, 446), (686, 446)):
        c.fill(c.ellipse(x, y, 30, 30), "#e8dbc0")
        c.fill(c.ellipse(x, y, 20, 20), "#c9a04a", 0.7)
    return c


def portrait(seed, habit="#1e1c22", age=0.5, count=1):
    """Abbots in their portraits: dark grounds, faces in half light, gilt frames."""
    c = Canvas(W, H, "#5a2a2a", seed)
    c.fill(np.ones((c.H, c.W), np.float32), c.texture("#6a2e2a", 60, 0.08))
    positions = [(360, 1.0)] if count == 1 else [(150, 0.85), (360, 0.85), (570, 0.85)]
    for i, (x, scale) in enumerate(positions):
        w, h = 170 * scale, 250 * scale
        y = 240
        c.fill(c.soft(c.rect(x - w - 18 + 8, y - h - 18 + 10, x + w + 18 + 8, y + h + 18 + 10), 6), "#000000", 0.45)
        c.fill(c.rect(x - w - 18, y - h - 18, x + w + 18, y + h + 18), c.linear(x - w, y - h, x + w, y + h, "#e6c370",
                                                                                   "#7a5a22"))
        c.fill(c.rect(x - w, y - h, x + w, y + h), c.radial(x - w * 0.3, y - h * 0.4, w * 2, "#5a4a38", "#1a1410"))
        fx, fy = x, y - h * 0.25
        c.fill(c.poly([(fx - w * 0.75, y + h), (fx + w * 0.75, y + h), (fx + w * 0.45, fy + h * 0.2),
                       (fx - w * 0.45, fy + h * 0.2)]), mix(habit, "#ffffff", 0.06))
        c.fill(c.poly([(fx - w * 0.18, fy + h * 0.16), (fx + w * 0.18, fy + h * 0.16), (fx, fy + h * 0.42)]), "#efe8dc")
        c.fill(c.ellipse(fx, fy, w * 0.26, h * 0.2), c.radial(fx - w * 0.1, fy - h * 0.08, w * 0.4, "#e6c2a0", "#6a4430"))
        c.fill(c.ellipse(fx, fy - h * 0.17, w * 0.27, h * 0.07), mix("#8a8070", "#efe8dc", age + i * 0.2), 0.9)
        c.fill(c.ellipse(fx - w * 0.09, fy - h * 0.01, 3, 2), "#2a1a12")
        c.fill(c.ellipse(fx + w * 0.09, fy - h * 0.01, 3, 2), "#2a1a12")
        c.fill(c.rect(fx - w * 0.06, fy + h * 0.1, fx + w * 0.06, fy + h * 0.112), "#7a3a2a", 0.8)
        c.fill(c.ellipse(fx + w * 0.3, y + h * 0.55, 10, 10), "#c9a04a")
        c.fill(c.rect(fx + w * 0.29, y + h * 0.3, fx + w * 0.31, y + h * 0.6), "#c9a04a")
    return c


def rose_window(seed):
    c = Canvas(W, H, "#1e1a18", seed)
    c.fill(np.ones((c.H, c.W), np.float32), c.texture("#3a332c", 30, 0.15))
    cx, cy, r = 360, 240, 215
    c.fill(c.ellipse(cx, cy, r + 18, r + 18), c.texture("#9d9480", 10, 0.1))
    ang = np.arctan2(c.Y - cy, c.X - cx)
    rad = np.hypot(c.X - cx, c.Y - cy)
    sector = np.floor((ang + math.pi) / (math.pi / 8))
    ring = np.floor(rad / (r / 4))
    key = (np.sin(sector * 12.9898 + ring * 78.233) * 43758.5453) % 1
    glass = np.array([rgb(x) for x in ("#2f63b0", "#b03030", "#d9a640", "#2f8a5a", "#6a3aa0", "#1f3f7f")])
    colour = glass[(key * 6).astype(int) % 6] * (1.1 + 0.3 * c.noise(6, 2))[..., None]
    c.fill(c.ellipse(cx, cy, r, r), colour)
    lead = ((np.abs(((ang + math.pi) / (math.pi / 8)) % 1 - 0.5) > 0.45) | (np.abs((rad / (r / 4)) % 1 - 0.5) > 0.46))
    c.fill(c.ellipse(cx, cy, r, r) * lead, "#2a241e")
    c.fill(c.ellipse(cx, cy, r / 4, r / 4), "#f0c860")
    for i in range(16):
        a = i * math.pi / 8
        c.fill(c.line_mask([(cx + r * 0.25 * math.cos(a), cy + r * 0.25 * math.sin(a)),
                            (cx + r * math.cos(a), cy + r * math.sin(a))], 7), "#b8ae98")
    for k in (0.5, 0.75):
        c.fill(c.ellipse(cx, cy, r * k + 4, r * k + 4) - c.ellipse(cx, cy, r * k - 4, r * k - 4), "#b8ae98")
    c.glow(cx, cy, r * 1.3, "#fff0c0", 0.25)
    return c


def charter(seed, seal=True, lines=18, illuminated=True):
    """A parchment charter on a dark table, its seal hanging from silk cords."""
    c = Canvas(W, H, "#2a2018", seed)
    c.fill(np.ones((c.H, c.W), np.float32), c.texture("#3a2a1c", 8, 0.15, stretch=(6, 0.4)))
    sheet = c.poly([(90, 40), (640, 52), (630, 370), (96, 360)])
    c.fill(c.soft(c.poly([(100, 50), (650, 62), (640, 380), (106, 370)]), 6), "#000000", 0.5)
    c.fill(sheet, c.texture("#e8d5a8", 14, 0.1))
    c.multiply(1 - 0.2 * np.clip(c.noise(30, 3), 0, 1), sheet)
    rng = c.rng
    for line in range(lines):
        y = 80 + line * 15
        x = 130 if line > 2 or not illuminated else 200
        while x < 600:
            w = rng.uniform(8, 34)
            c.fill(c.rect(x, y, min(600, x + w), y + 3.4), "#3a2a1e", 0.8)
            if rng.random() < 0.3:
                c.fill(c.rect(x, y - 5, x + 1.6, y + 3), "#3a2a1e", 0.8)
            x += w + rng.uniform(5, 9)
    if illuminated:
        c.fill(c.rect(128, 70, 188, 122), "#7a1e22")
        c.text(158, 96, "I", SERIF_BOLD, 42, "#e8c870")
    if seal:
        c.fill(c.line_mask([(360, 362), (350, 410)], 3), "#c9a04a")
        c.fill(c.line_mask([(372, 362), (380, 410)], 3), "#2a6a4a")
        disc = c.ellipse(365, 430, 46, 46)
        relief = c.ellipse(365, 428, 24, 28) + 0.5 * (np.abs(np.hypot(c.X - 365, c.Y - 430) - 38) < 3)
        gy, gx = np.gradient(c.soft(relief, 2))
        light = np.clip(0.55 - gx * 14 - gy * 14, 0, 1.3)
        c.fill(disc, rgb("#8e2a22") * (0.5 + 0.7 * light)[..., None])
    return c


def timeline(seed, years=("1124", "1241", "1526", "1703", "1786", "1802", "1947", "2024"), era="all"):
    """The timeline wall of the exhibition: dates on a band, a picture panel above each."""
    c = Canvas(W, H, "#20242a", seed)
    c.fill(np.ones((c.H, c.W), np.float32), c.linear(0, 0, 0, 480, "#2a3038", "#15181c"))
    c.fill(c.rect(0, 300, 720, 308), "#c69c58")
    n = len(years)
    for i, year in enumerate(years):
        x = 60 + i * (600 / (n - 1))
        c.fill(c.ellipse(x, 304, 9, 9), "#c69c58")
        c.fill(c.ellipse(x, 304, 4, 4), "#20242a")
        c.text(x, 340, year, SERIF_BOLD, 22, "#efe6d2")
        top = 130 if i % 2 == 0 else 170
        c.fill(c.rect(x - 34, top, x + 34, top + 90), c.texture(["#7a5a3a", "#4a5a6a", "#6a4a3a", "#5a6a4a"][i % 4],
                                                                  8, 0.2))
        c.fill(c.rect(x - 34, top, x + 34, top + 90) - c.rect(x - 30, top + 4, x + 30, top + 86), "#c69c58")
        c.fill(c.line_mask([(x, top + 90), (x, 296)], 1.5), "#8a7a5a")
        for k in range(3):
            c.fill(c.rect(x - 30, 360 + k * 12, x + 30 - k * 8, 364 + k * 12), "#8a8478")
    c.text(360, 60, "OSTREVAN  1124 – 2024", SANS_BOLD, 26, "#c69c58", spacing=4)
    for i in range(6):
        c.glow(60 + i * 120, 20, 160, "#fff0d0", 0.08)
    return c


def painted_board(seed):
    """A painted hive front board: a folk painting of a saint and a village."""
    c = Canvas(W, H, "#6a4a2e", seed)
    board = c.rect(60, 60, 660, 420)
    c.fill(board, c.texture("#e9dcb8", 12, 0.12))
    c.fill(c.rect(60, 60, 660, 420) - c.rect(80, 80, 640, 400), "#3e6a8a")
    c.fill(c.rect(80, 300, 640, 400), c.texture("#7a9a4a", 10, 0.15))
    for k, x in enumerate((150, 250, 470, 560)):
        c.fill(c.rect(x - 30, 240, x + 30, 300), "#f2e6c8")
        c.fill(c.poly([(x - 38, 240), (x + 38, 240), (x, 205)]), "#b0402a")
        c.fill(c.rect(x - 8, 270, x + 8, 300), "#5a3a22")
    _figure(c, 360, 150, 230, "#a8302a", halo=True, arms=0.2)
    for x in range(100, 640, 60):
        c.fill(c.ellipse(x, 390, 10, 10), "#f0c840")
        c.fill(c.ellipse(x, 390, 4, 4), "#b0402a")
    c.fill(c.rect(60, 60, 660, 420) * (c.noise(2, 2) > 0.55), "#c9b894", 0.5)
    return c


def relief_station(seed):
    """A station of the way of the cross: a stone pillar with a painted relief in a niche."""
    c = Canvas(W, H, "#000000", seed)
    from media.outdoors import sky, Ground, lawn, tree
    sky(c, 300, "#6d9cc9", "#eef0ea", 0.5, warm=True)
    g = Ground(c, eye=1.6, vy=300, focal=420)
    c.fill(g.below, lawn(c, g, "#739c50", mow=False))
    for x, y, s in ((90, 300, 40), (640, 296, 50)):
        tree(c, x, y, s, "round", "#43703a")
    c.fill(c.rect(280, 110, 440, 440), c.linear(280, 0, 440, 0, "#ece3cf", "#a89e88"))
    c.fill(c.poly([(270, 110), (450, 110), (360, 60)]), "#8a4a32")
    c.fill(c.poly(arch_points(360, 170, 55, 290)), "#3e5d8c")
    _figure(c, 330, 200, 90, "#8e3b2c", halo=True)
    _figure(c, 390, 210, 80, "#e0d0b0")
    c.fill(c.line_mask([(300, 280), (420, 190)], 6), "#5a3a22")
    c.text(360, 320, "I", SERIF_BOLD, 30, "#5a4a3a")
    return c


def engraved(image, seed, ink="#2e2418", paper="#efe6cf"):
    """An engraving after a painted scene: tone turned into ink hatching on paper (two colours)."""
    from PIL import ImageFilter
    a = np.asarray(image.convert("L").filter(ImageFilter.GaussianBlur(1.6)), np.float32) / 255.0
    h, w = a.shape
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    lum = np.clip((a - 0.1) / 0.8, 0, 1)
    hatch1 = np.sin((x + y) * 0.55) * 0.5 + 0.5
    hatch2 = np.sin((x - y) * 0.55) * 0.5 + 0.5
    hatch3 = np.sin(y * 0.8) * 0.5 + 0.5
    ink_mask = ((lum < 0.8) & (hatch1 < 0.2 + 0.25 * (0.8 - lum))) | ((lum < 0.5) & (hatch2 < 0.25)) | \
        ((lum < 0.25) & (hatch3 < 0.4))
    gy, gx = np.gradient(a)
    edges = np.hypot(gx, gy) > 0.045
    ink_mask = ink_mask | edges
    out = np.where(ink_mask[..., None], rgb(ink), rgb(paper))
    return Image.fromarray(np.uint8(np.clip(out, 0, 1) * 255 + 0.5), "RGB").quantize(2).convert("RGB")


def altarpiece(seed, saint="#7a5a3a"):
    """An altar painting in its gilded arched frame: a saint with a lantern on a mountain path."""
    c = Canvas(W, H, "#2a2118", seed)
    c.fill(np.ones((c.H, c.W), np.float32), c.texture("#3a2a1c", 30, 0.1))
    frame = c.poly(arch_points(360, 160, 190, 470))
    c.fill(frame, c.linear(170, 0, 550, 0, "#f0d591", "#8a5f2a"))
    inner = c.poly(arch_points(360, 170, 166, 452))
    c.fill(inner, c.linear(0, 0, 0, 452, "#d8c6a0", "#7a8a9a"))
    ridge = (c.Y > 300 - 60 * np.sin((c.X - 194) / 332 * np.pi) + 14 * c.noise(20, 2)).astype(np.float32) * inner
    c.fill(ridge, c.texture("#6b7a5a", 20, 0.15))
    path = c.poly([(250, 452), (330, 452), (420, 300), (400, 300)]) * inner
    c.fill(path, "#c8b48a")
    _figure(c, 380, 230, 190, saint, halo=True, arms=0.2)
    c.fill(c.line_mask([(440, 260), (470, 330)], 3), "#3a2a1c")
    c.fill(c.rect(462, 330, 482, 356), "#c9a04a")
    c.glow(472, 343, 60, "#ffd87a", 0.8)
    c.fill(c.line_mask([(320, 260), (300, 440)], 4), "#4a3422")
    return c
