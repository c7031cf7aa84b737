"""Objects photographed in a museum: a dark backdrop, a spotlight, a plinth or velvet, and the
object itself. Round objects are turned on a lathe: a radius profile shaded per pixel as a solid
of revolution, with the highlights of metal, the dull sheen of stone or the glaze of pottery."""

import math

import numpy as np

from media.canvas import Canvas, rgb, mix, arch_points, SERIF_BOLD

W, H = 720, 480

MATERIALS = {
    "gold": dict(base="#c99a45", spec=0.9, shine=18, env=0.25),
    "silver": dict(base="#bfc0c4", spec=0.9, shine=22, env=0.3),
    "bronze": dict(base="#8a6233", spec=0.5, shine=10, env=0.15),
    "stone": dict(base="#c4baa6", spec=0.05, shine=4, env=0.0),
    "clay": dict(base="#a9623d", spec=0.15, shine=6, env=0.0),
    "wood": dict(base="#6e4526", spec=0.15, shine=8, env=0.0),
    "brass": dict(base="#b58a3c", spec=0.7, shine=14, env=0.2),
}


def backdrop(seed, colour="#2b2622", floor="#1a1714", light=(360, 150)):
    c = Canvas(W, H, colour, seed)
    c.fill(np.ones((c.H, c.W), np.float32), c.radial(light[0], light[1], 520, mix(colour, "#ffffff", 0.18), "#0c0a09"))
    c.multiply(1 + 0.04 * c.noise(60, 3))
    return c


def plinth(c, cx, top, half, colour="#3a342e", depth=22):
    c.fill(c.rect(cx - half, top, cx + half, H + 10), c.linear(cx - half, 0, cx + half, 0, mix(colour, "#ffffff", 0.12),
                                                                mix(colour, "#000000", 0.4)))
    c.fill(c.ellipse(cx, top, half, depth * 0.5), mix(colour, "#ffffff", 0.2))


def shadow(c, cx, y, rx, ry=None, strength=0.5):
    c.fill(c.soft(c.ellipse(cx + rx * 0.15, y, rx, ry or rx * 0.12), 6), "#000000", strength)


def lathe(c, cx, profile, material, light=(-0.55, -0.35), tint=None, texture=0.0):
    """A solid of revolution: profile is [(y, radius), ...] from top to bottom in picture units."""
    m = MATERIALS[material]
    base = rgb(tint or m["base"])
    ys = np.array([p[0] for p in profile], np.float32)
    rs = np.array([p[1] for p in profile], np.float32)
    r = np.interp(c.Y, ys, rs, left=0, right=0)
    inside = (np.abs(c.X - cx) < r) & (c.Y >= ys[0]) & (c.Y <= ys[-1])
    nx = np.where(inside, (c.X - cx) / np.maximum(r, 1e-3), 0)
    nz = np.sqrt(np.maximum(1 - nx * nx, 0))
    # slope of the profile tilts the normal up or down
    dr = np.gradient(np.interp(np.arange(0, H, 0.5), ys, rs, left=0, right=0))
    slope = np.interp(c.Y, np.arange(0, H, 0.5), dr) * 2
    ny = -slope * nz * 0.8
    norm = np.sqrt(nx * nx + ny * ny + nz * nz) + 1e-6
    nx, ny, nz = nx / norm, ny / norm, nz / norm
    lx, ly = light
    lz = math.sqrt(max(0.0, 1 - lx * lx - ly * ly))
    diffuse = np.clip(nx * lx + ny * ly + nz * lz, 0, 1)
    hz = lz + 1
    hn = math.sqrt(lx * lx + ly * ly + hz * hz)
    spec = np.clip((nx * lx + ny * ly + nz * hz) / hn, 0, 1) ** m["shine"] * m["spec"]
    env = 1 + m["env"] * np.sin(nx * 7 + 1.2) * (1 - nz)
    colour = base * (0.18 + 0.95 * diffuse)[..., None] * env[..., None] + spec[..., None]
    if texture:
        colour = colour * (1 + texture * c.noise(3, 3))[..., None]
    c.fill(inside.astype(np.float32), colour)
    return inside


def tube(c, points, radius, material, light=(-0.55, -0.35)):
    """A bent rod (a crosier's crook, a handle): shaded across its width."""
    m = MATERIALS[material]
    for k in range(7, 0, -1):
        t = k / 7
        off = (1 - t) * radius * 0.45
        shade = 0.25 + 0.85 * t
        c.fill(c.line_mask([(x - off * 0.6, y - off * 0.6) for x, y in points], 2 * radius * t),
               rgb(m["base"]) * shade + (0.5 if k == 1 else 0) * m["spec"])


def chalice(seed):
    c = backdrop(seed)
    plinth(c, 360, 400, 170)
    shadow(c, 360, 402, 90)
    p = [(120, 78), (150, 70), (185, 52), (210, 26), (222, 12), (230, 11), (238, 22), (248, 22), (256, 11),
         (300, 10), (330, 18), (350, 42), (372, 72), (392, 86), (398, 86)]
    lathe(c, 360, p, "gold")
    c.fill(c.ellipse(360, 120, 78, 9), "#5a3e18")
    for k in range(-2, 3):
        c.fill(c.ellipse(360 + k * 17, 242, 4, 4), ["#b0302a", "#2a5aa8", "#2a8a5a"][k % 3])
    c.glow(330, 160, 30, "#fff6d8", 0.5)
    return c


def monstrance(seed):
    c = backdrop(seed, "#231f2a")
    plinth(c, 360, 420, 150)
    shadow(c, 360, 422, 80)
    lathe(c, 360, [(300, 7), (330, 10), (345, 20), (355, 9), (395, 12), (410, 40), (420, 62)], "gold")
    cx, cy = 360, 190
    for i in range(36):
        a = i * math.pi / 18
        length = 120 if i % 2 == 0 else 90
        c.fill(c.line_mask([(cx + 40 * math.cos(a), cy + 40 * math.sin(a)),
                            (cx + length * math.cos(a), cy + length * math.sin(a))], 4 if i % 2 == 0 else 2.5),
               c.linear(0, cy - 120, 0, cy + 120, "#f4d98a", "#9a6a28"))
    c.fill(c.ellipse(cx, cy, 48, 48), c.radial(cx - 12, cy - 12, 70, "#f8e6a8", "#a5782e"))
    c.fill(c.ellipse(cx, cy, 30, 30), c.radial(cx - 8, cy - 8, 40, "#fbfbf6", "#c9c7bd"))
    for i in range(12):
        a = i * math.pi / 6
        c.fill(c.ellipse(cx + 39 * math.cos(a), cy + 39 * math.sin(a), 4, 4), "#d23a3a" if i % 2 else "#f4f4f0")
    c.fill(c.rect(cx - 3, cy - 160, cx + 3, cy - 118), "#d9b45e")
    c.fill(c.rect(cx - 14, cy - 148, cx + 14, cy - 142), "#d9b45e")
    c.glow(cx, cy, 220, "#ffe7a8", 0.25)
    return c


def bell(seed, hung=True):
    c = backdrop(seed, "#2a2420", light=(360, 120))
    if hung:
        c.fill(c.rect(0, 40, 720, 74), c.texture("#5a3a22", 4, 0.2, stretch=(6, 0.3)))
        c.fill(c.rect(330, 70, 390, 96), "#3a2a1c")
    p = [(96, 30), (110, 52), (150, 70), (220, 82), (290, 100), (330, 130), (356, 168), (372, 182)]
    lathe(c, 360, p, "bronze", tint="#9a7040")
    c.fill(c.ellipse(360, 372, 182, 16), "#2a1e12")
    c.fill(c.ellipse(360, 392, 22, 22), c.radial(352, 386, 30, "#b08a50", "#4a3418"))
    c.fill(c.rect(357, 370, 363, 392), "#4a3418")
    for y in (180, 300):
        r = np.interp(y, [p_[0] for p_ in p], [p_[1] for p_ in p])
        c.fill(c.rect(360 - r + 2, y - 3, 360 + r - 2, y + 3), "#6a4a24", 0.8)
    c.text(360, 250, "ANNO DOMINI MMXXIV", SERIF_BOLD, 13, "#5a3e1e", spacing=3)
    return c


def crosier(seed):
    c = backdrop(seed, "#1f2430")
    c.fill(c.rect(0, 380, 720, 480), c.texture("#4a1a22", 6, 0.2))
    lathe(c, 360, [(150, 6), (470, 6)], "silver")
    lathe(c, 360, [(200, 8), (212, 22), (230, 24), (248, 22), (258, 8)], "gold")
    crook = [(360, 200), (360, 130)] + [(430 + 70 * math.cos(t), 130 - 70 * math.sin(t)) for t in
                                         np.linspace(math.pi, -0.6, 40)]
    tube(c, crook, 9, "gold")
    for x, y in crook[6::5]:
        c.fill(c.ellipse(x + 7, y - 6, 4, 4), "#fff0c0", 0.7)
    c.fill(c.ellipse(445, 118, 22, 22), c.radial(440, 112, 30, "#e8c070", "#7a5420"))
    c.fill(c.ellipse(445, 118, 12, 14), "#f0e0c8")
    return c


def mitre(seed):
    c = backdrop(seed, "#26221f")
    plinth(c, 360, 400, 140)
    shadow(c, 360, 402, 100)
    left = [(250, 400), (250, 230), (300, 120), (360, 210)]
    right = [(360, 210), (420, 120), (470, 230), (470, 400)]
    c.fill(c.poly(left + right), c.texture("#efe8d8", 4, 0.08))
    c.multiply(c.ramp(250, 0, 470, 0) * -0.35 + 1.05, c.poly(left + right))
    c.fill(c.rect(350, 130, 370, 400), "#c9a04a")
    c.fill(c.rect(250, 350, 470, 372), "#c9a04a")
    rng = c.rng
    for _ in range(120):
        x, y = rng.uniform(262, 458), rng.uniform(230, 340)
        if abs(x - 360) > 14:
            c.fill(c.ellipse(x, y, 2.6, 2.6), "#fbf8f0")
    for x in range(262, 460, 12):
        c.fill(c.ellipse(x, 361, 3.5, 3.5), "#f8f4ea")
        c.fill(c.ellipse(x, 361, 1.2, 1.2), "#b0302a")
    for k in (-1, 1):
        c.fill(c.poly([(360 + k * 60, 400), (360 + k * 80, 400), (360 + k * 84, 470), (360 + k * 56, 470)]), "#c9a04a")
    return c


def casket(seed, enamel=True):
    """A house-shaped reliquary in three-quarter view, gilt with enamel panels."""
    c = backdrop(seed, "#1f2330")
    plinth(c, 360, 390, 220)
    shadow(c, 380, 392, 170)
    x0, x1, top, bottom = 220, 460, 230, 380
    dx, dy = 90, -40
    c.fill(c.poly([(x1, top), (x1 + dx, top + dy), (x1 + dx, bottom + dy), (x1, bottom)]),
           c.texture("#8a6a30", 4, 0.15))
    c.fill(c.rect(x0, top, x1, bottom), c.texture("#c9a04a", 4, 0.12))
    roof = [(x0 - 8, top), (x1 + 8, top), ((x0 + x1) / 2 + 40, top - 70), ((x0 + x1) / 2 - 40, top - 70)]
    c.fill(c.poly(roof), c.texture("#b48a3c", 4, 0.12))
    c.fill(c.poly([(x1 + 8, top), (x1 + dx + 8, top + dy), ((x0 + x1) / 2 + 40 + dx, top - 70 + dy),
                   ((x0 + x1) / 2 + 40, top - 70)]), c.texture("#9a7430", 4, 0.12))
    c.fill(c.rect((x0 + x1) / 2 - 40, top - 78, (x0 + x1) / 2 + 40 + dx, top - 66), "#d9b45e")
    for k in range(5):
        cx = (x0 + x1) / 2 - 40 + k * (80 + dx) / 4
        c.fill(c.ellipse(cx, top - 86, 9, 9), c.radial(cx - 3, top - 90, 12, "#f4d98a", "#8a6228"))
    if enamel:
        for k in range(3):
            px0 = x0 + 14 + k * 76
            panel = c.poly(arch_points(px0 + 31, top + 40, 31, bottom - 14))
            c.fill(panel, c.texture("#1f4e96", 3, 0.2))
            c.fill(c.ellipse(px0 + 31, top + 40, 11, 13), "#e9d6b4")
            c.fill(c.ellipse(px0 + 31, top + 38, 17, 17), "#e2c26a", 0.5)
            c.fill(c.poly([(px0 + 18, bottom - 18), (px0 + 44, bottom - 18), (px0 + 38, top + 56), (px0 + 24, top + 56)]),
                   ["#a8302a", "#2a8a5a", "#e0c060"][k])
    for x in range(x0, x1, 10):
        c.fill(c.ellipse(x + 5, top + 6, 3, 3), "#f4e0a0")
        c.fill(c.ellipse(x + 5, bottom - 6, 3, 3), "#f4e0a0")
    c.glow(300, 250, 200, "#fff0c8", 0.15)
    return c


def coins(seed):
    c = backdrop(seed, "#2a1a1e")
    c.fill(np.ones((c.H, c.W), np.float32), c.texture("#3a1e26", 3, 0.12))
    c.multiply(c.radial(360, 200, 520, "#ffffff", "#505050")[..., 0])
    for cx, cy, r, metal in ((250, 240, 95, "silver"), (470, 200, 80, "gold"), (470, 380, 60, "silver"),
                             (150, 410, 50, "bronze")):
        disc = c.ellipse(cx, cy, r, r * 0.96)
        shadow_ = c.soft(c.ellipse(cx + 10, cy + 12, r, r * 0.96), 6)
        c.fill(shadow_, "#000000", 0.5)
        relief = c.noise(r / 5, 3, seed=int(cx))
        ring = np.abs(np.hypot(c.X - cx, c.Y - cy) - r * 0.82) < 3
        head = np.hypot((c.X - cx) / 0.8, c.Y - cy + r * 0.05) < r * 0.45
        height = relief * 0.3 + ring * 0.8 + head * 0.6
        gy, gx = np.gradient(c.soft(height.astype(np.float32), 1.2))
        light = np.clip(0.6 - gx * 12 - gy * 12, 0, 1.4)
        base = rgb(MATERIALS[metal]["base"])
        c.fill(disc, base * (0.45 + 0.7 * light)[..., None])
        c.fill(disc * (np.abs(np.hypot(c.X - cx, c.Y - cy) - r) < 4), mix(MATERIALS[metal]["base"], "#000000", 0.4))
    return c


def seals(seed):
    c = backdrop(seed, "#2a2420")
    c.fill(c.rect(80, 60, 640, 250), c.texture("#e6d4aa", 10, 0.12))
    for y in range(90, 230, 18):
        for x in range(110, 610, 8):
            if c.rng.random() < 0.7:
                c.fill(c.rect(x, y, x + c.rng.uniform(3, 7), y + 2), "#5a4632", 0.7)
    for cx, colour in ((200, "#8e2a22"), (360, "#6a4a22"), (520, "#9a3022")):
        c.fill(c.line_mask([(cx - 10, 250), (cx - 6, 330)], 3), "#c9a04a")
        c.fill(c.line_mask([(cx + 10, 250), (cx + 6, 330)], 3), "#3a6a4a")
        disc = c.ellipse(cx, 370, 64, 64)
        relief = c.ellipse(cx, 365, 34, 40) + 0.5 * (np.abs(np.hypot(c.X - cx, c.Y - 370) - 52) < 3)
        gy, gx = np.gradient(c.soft(relief, 2))
        light = np.clip(0.55 - gx * 14 - gy * 14, 0, 1.3)
        c.fill(c.soft(c.ellipse(cx + 8, 378, 64, 64), 6), "#000000", 0.5)
        c.fill(disc, rgb(colour) * (0.5 + 0.7 * light)[..., None])
    return c


def codex(seed, open_pages=True, herbal=False):
    """An illuminated manuscript open on a cradle (a herbal: a plant drawn across the left page)."""
    c = backdrop(seed, "#2a221c")
    c.fill(c.poly([(90, 420), (630, 420), (600, 470), (120, 470)]), "#3a2616")
    for side in (-1, 1):
        page = [(360, 130), (360 + side * 250, 110), (360 + side * 262, 400), (360, 415)]
        c.fill(c.poly(page), c.texture("#efe2c2", 10, 0.07))
        c.multiply(1 - 0.25 * np.exp(-np.abs(c.X - 360) / 30), c.poly(page))
    for side in (-1, 1):
        x0 = 360 + side * 40 if side > 0 else 360 - 220
        for col in range(2):
            for line in range(16):
                y = 150 + line * 15
                xa = x0 + col * 95
                if side < 0 and col == 0 and line < 6:
                    continue
                if herbal and side < 0:
                    continue
                c.fill(c.rect(xa, y, xa + 80 - (line % 5) * 3, y + 3.2), "#3a2a22", 0.75)
                if line % 7 == 0:
                    c.fill(c.rect(xa, y, xa + 8, y + 6), "#a82a22")
    if herbal:
        c.fill(c.line_mask([(235, 390), (238, 300), (230, 220), (240, 150)], 3), "#4a6a2e")
        for k, (x, y, a) in enumerate(((238, 330, -1), (234, 280, 1), (236, 230, -1), (240, 190, 1))):
            c.fill(c.ellipse(x + a * 34, y, 34, 12), "#6a8a3a", 0.9)
        for x, y in ((240, 145), (228, 152), (250, 152)):
            c.fill(c.ellipse(x, y, 10, 10), "#8a5ab0", 0.9)
        c.fill(c.line_mask([(200, 392), (235, 390), (270, 394)], 2), "#6a4a2a")
    else:
        c.fill(c.rect(143, 148, 218, 232), "#2a4a8a")
        c.fill(c.rect(148, 153, 213, 227), "#c9a04a")
        c.fill(c.rect(153, 158, 208, 222), "#7a1e22")
        c.text(181, 190, "Q", SERIF_BOLD, 46, "#f0d890")
    for i in range(10):
        x = 398 + (i % 5) * 36
        c.fill(c.ellipse(x, 380, 6, 6), ["#2a5aa8", "#a8302a", "#3a8a4a"][i % 3], 0.8)
    c.glow(360, 250, 300, "#fff4d8", 0.15)
    return c


def globe(seed, celestial=False):
    c = backdrop(seed, "#2a241e")
    plinth(c, 360, 420, 160, "#4a3420")
    lathe(c, 360, [(330, 8), (380, 8), (400, 30), (418, 54)], "wood")
    r = 120
    sphere = c.ellipse(360, 210, r, r)
    nx = (c.X - 360) / r
    ny = (c.Y - 210) / r
    nz = np.sqrt(np.clip(1 - nx * nx - ny * ny, 0, 1))
    light = np.clip(-0.5 * nx - 0.45 * ny + 0.74 * nz, 0, 1)
    lon = np.arctan2(nx, nz + 1e-6)
    lat = np.arcsin(np.clip(ny, -1, 1))
    land = c.noise(30, 4) + 0.25 * np.sin(lon * 3 + lat * 2) > 0.12
    sea = rgb("#d9c9a0" if not celestial else "#2a3a5a")
    ground = rgb("#9a7a48") if not celestial else rgb("#c9a04a")
    base = np.where(land[..., None], ground, sea) if not celestial else sea * np.ones_like(c.img)
    if celestial:
        stars = (c.noise(2, 1) > 0.62)
        base = np.where(stars[..., None], rgb("#f0d890"), base)
    grid = (np.abs((lon / (math.pi / 6)) % 1 - 0.5) > 0.47) | (np.abs((lat / (math.pi / 9)) % 1 - 0.5) > 0.47)
    base = base * (1 - 0.3 * grid[..., None])
    c.fill(sphere, base * (0.25 + 0.9 * light)[..., None])
    c.fill(c.line_mask([(360 + (r + 12) * math.cos(t), 210 + (r + 12) * math.sin(t)) for t in
                        np.linspace(-2.2, 2.2 - math.pi * 0 + 0.9, 50)], 7), "#c9a04a")
    c.fill(c.rect(200, 300, 520, 312), "#5a3a20")
    return c


def chasuble(seed):
    """A vestment laid out flat: silk with a gilt orphrey cross and embroidered flowers."""
    c = backdrop(seed, "#1f1e22")
    shape = [(250, 70), (470, 70), (560, 200), (540, 450), (180, 450), (160, 200)]
    c.fill(c.poly(shape), c.texture("#7a1e2b", 3, 0.15))
    folds = np.sin(c.X / 28 + c.noise(50, 2) * 2)
    c.multiply(1 + 0.12 * folds, c.poly(shape))
    for cx, cy in ((250, 180), (470, 180), (230, 360), (490, 360), (300, 270), (420, 270)):
        for i in range(6):
            a = i * math.pi / 3
            c.fill(c.ellipse(cx + 14 * math.cos(a), cy + 14 * math.sin(a), 8, 8), "#e0b860", 0.85)
        c.fill(c.ellipse(cx, cy, 6, 6), "#f4ecd8")
    c.fill(c.rect(330, 70, 390, 450), c.texture("#c9a04a", 2, 0.2))
    c.fill(c.rect(200, 150, 520, 205), c.texture("#c9a04a", 2, 0.2))
    c.fill(c.ellipse(360, 178, 26, 26), "#2a4a8a")
    c.fill(c.ellipse(360, 178, 16, 16), "#e9d6b4")
    return c


def stone_carving(seed, kind="capital"):
    """A carved stone lit from the side: a capital, a keystone, a tombstone."""
    c = backdrop(seed, "#2a2724", light=(250, 120))
    if kind == "tombstone":
        slab = c.poly(arch_points(360, 130, 150, 470))
        relief = np.zeros((c.H, c.W), np.float32)
        relief += c.ellipse(360, 200, 50, 58)
        relief += c.rect(300, 260, 420, 420) * 0.7
        relief += (np.abs(np.hypot(c.X - 360, c.Y - 200) - 80) < 6) * 0.6
        for y in range(300, 420, 22):
            relief += c.rect(250, y, 470, y + 8) * 0.0
    elif kind == "keystone":
        slab = c.poly([(250, 80), (470, 80), (420, 420), (300, 420)])
        relief = c.ellipse(360, 210, 60, 70) + 0.6 * c.rect(320, 300, 400, 380)
        relief += 0.5 * (np.abs(np.hypot(c.X - 360, c.Y - 210) - 92) < 7)
    else:
        slab = c.poly([(180, 90), (540, 90), (470, 400), (250, 400)])
        leaves = np.zeros((c.H, c.W), np.float32)
        for k in range(5):
            x = 240 + k * 60
            leaves = np.maximum(leaves, c.ellipse(x, 300, 26, 80) * 0.9)
            leaves = np.maximum(leaves, c.ellipse(x + 30, 180, 24, 60) * 0.7)
        relief = leaves + 0.5 * c.rect(180, 90, 540, 125)
        if kind == "griffin":
            relief = np.maximum(relief * 0.5, c.ellipse(360, 240, 90, 60) + 0.5 * c.ellipse(300, 180, 30, 30))
        elif kind == "mermaid":
            relief = np.maximum(relief * 0.5, c.ellipse(360, 190, 28, 34) + 0.8 * c.ellipse(360, 280, 36, 60) +
                                0.6 * c.line_mask([(360, 330), (300, 380), (260, 350)], 26))
    height = c.soft(relief, 3) + 0.15 * c.noise(8, 3)
    gy, gx = np.gradient(height)
    light = np.clip(0.62 - gx * 10 - gy * 6, 0.05, 1.4)
    base = c.texture("#c9bfa9", 6, 0.1)
    c.fill(c.soft(slab, 1), base * light[..., None])
    return c


def church_model(seed):
    """A wooden model of the first church on a table, in three-quarter view."""
    c = backdrop(seed, "#2e2822")
    c.fill(c.poly([(40, 360), (680, 360), (720, 480), (0, 480)]), c.texture("#6a4a2e", 4, 0.15, stretch=(5, 0.4)))
    shadow(c, 380, 372, 230, 30, 0.55)
    wall, side, roof, roof_side = "#e6d6b4", "#b8a684", "#9a5a3a", "#7a4228"
    # nave
    c.fill(c.poly([(200, 250), (470, 250), (470, 360), (200, 360)]), c.texture(wall, 6, 0.06))
    c.fill(c.poly([(470, 250), (560, 215), (560, 320), (470, 360)]), c.texture(side, 6, 0.06))
    c.fill(c.poly([(200, 250), (470, 250), (515, 175), (245, 175)]), c.texture(roof, 3, 0.15))
    c.fill(c.poly([(470, 250), (560, 215), (605, 140), (515, 175)]), c.texture(roof_side, 3, 0.15))
    # apse
    c.fill(c.poly([(560, 230), (610, 215), (610, 300), (560, 320)]), c.texture(side, 6, 0.06))
    # tower
    c.fill(c.rect(140, 170, 205, 360), c.texture(wall, 6, 0.06))
    c.fill(c.poly([(205, 170), (235, 158), (235, 345), (205, 360)]), c.texture(side, 6, 0.06))
    c.fill(c.poly([(136, 170), (205, 170), (235, 158), (186, 95)]), c.texture(roof, 3, 0.15))
    for x in (240, 290, 340, 390, 440):
        c.fill(c.poly(arch_points(x, 290, 9, 325)), "#3a2a20")
    c.fill(c.poly(arch_points(172, 220, 8, 245)), "#3a2a20")
    c.fill(c.poly(arch_points(172, 318, 12, 360)), "#3a2a20")
    c.glow(300, 200, 300, "#fff0d0", 0.1)
    return c


def finds(seed):
    """Excavation finds on a tray of sand: sherds, a small jug, a key and a spindle whorl."""
    c = backdrop(seed, "#2a2622")
    c.fill(c.poly([(80, 200), (640, 200), (700, 470), (20, 470)]), c.texture("#b89c70", 3, 0.2))
    lathe(c, 250, [(210, 22), (225, 18), (250, 40), (300, 56), (340, 50), (360, 30), (365, 28)], "clay")
    tube(c, [(290, 240), (318, 250), (318, 300), (296, 312)], 5, "clay")
    for x, y, a in ((420, 300, 0.3), (520, 360, -0.5), (380, 400, 1.2), (560, 270, 0.8)):
        pts = [(x + 40 * math.cos(a + k * 1.9) * (0.7 + 0.3 * ((k * 37) % 3)), y + 26 * math.sin(a + k * 1.9))
               for k in range(5)]
        c.fill(c.poly(pts), c.texture("#9a5a38", 2, 0.2))
        c.fill(c.line_mask(pts[:3], 2), "#6a3a22", 0.6)
    tube(c, [(150, 420), (250, 420)], 4, "bronze")
    c.fill(c.ellipse(140, 420, 16, 16), "#6a4a24")
    c.fill(c.ellipse(140, 420, 8, 8), "#b89c70")
    c.fill(c.rect(250, 420, 262, 438), "#6a4a24")
    c.fill(c.ellipse(610, 420, 16, 10), "#5a4a3a")
    c.fill(c.ellipse(610, 420, 4, 3), "#b89c70")
    return c


def guild_chest(seed):
    """A guild chest with inlaid front and a pewter jug beside it."""
    c = backdrop(seed, "#2b2520")
    c.fill(c.rect(0, 390, 720, 480), c.texture("#4a3020", 4, 0.15, stretch=(5, 0.4)))
    shadow(c, 330, 396, 200, 22)
    c.fill(c.rect(140, 200, 460, 392), c.texture("#7a4a26", 3, 0.15, stretch=(6, 0.4)))
    c.fill(c.poly([(460, 200), (520, 175), (520, 360), (460, 392)]), c.texture("#5a3418", 3, 0.15))
    c.fill(c.poly([(140, 200), (460, 200), (520, 175), (200, 175)]), c.texture("#8a5a30", 3, 0.15))
    for k in range(3):
        x = 160 + k * 100
        c.fill(c.rect(x, 225, x + 80, 370), c.texture("#9a6a3a", 2, 0.15))
        c.fill(c.ellipse(x + 40, 297, 26, 40), "#e6d4aa", 0.9)
        c.fill(c.ellipse(x + 40, 297, 16, 28), ["#2a4a7a", "#7a2a22", "#2a6a3a"][k], 0.85)
    c.fill(c.rect(290, 240, 310, 270), "#c9a04a")
    lathe(c, 600, [(250, 20), (262, 24), (300, 40), (350, 48), (380, 42), (392, 40)], "silver", tint="#9a9a9e")
    tube(c, [(640, 280), (672, 300), (668, 350), (644, 362)], 6, "silver")
    return c


def extractor(seed):
    """A honey extractor: a tin drum on legs with its crank."""
    c = backdrop(seed, "#2a2620")
    c.fill(c.rect(0, 400, 720, 480), c.texture("#6a5a44", 4, 0.15))
    shadow(c, 360, 405, 160, 20)
    for x in (250, 470):
        c.fill(c.rect(x - 6, 330, x + 6, 405), "#4a4440")
    lathe(c, 360, [(150, 120), (330, 120), (345, 110)], "silver", tint="#b4b4b2")
    c.fill(c.ellipse(360, 150, 120, 20), "#5a5854")
    c.fill(c.ellipse(360, 150, 112, 16), "#2a2826")
    c.fill(c.rect(340, 100, 380, 150), "#8a8a88")
    tube(c, [(360, 100), (440, 80), (440, 60)], 5, "silver")
    c.fill(c.ellipse(440, 56, 10, 10), "#5a3a22")
    c.fill(c.rect(300, 300, 420, 316), "#c9a04a", 0.8)
    c.fill(c.ellipse(360, 340, 14, 10), "#d9a030")
    return c


def clockwork(seed):
    """The tower clock: its dial seen from outside, gilt hands on blue."""
    c = backdrop(seed, "#2a2622", light=(360, 240))
    c.fill(np.ones((c.H, c.W), np.float32), c.texture("#cdbf9f", 20, 0.08))
    c.multiply(c.radial(360, 240, 500, "#ffffff", "#707070")[..., 0])
    r = 190
    c.fill(c.ellipse(360, 240, r + 16, r + 16), "#8a7a5a")
    c.fill(c.ellipse(360, 240, r, r), c.radial(330, 210, 260, "#34507a", "#1a2a44"))
    numerals = ["XII", "I", "II", "III", "IIII", "V", "VI", "VII", "VIII", "IX", "X", "XI"]
    for i, n in enumerate(numerals):
        a = -math.pi / 2 + i * math.pi / 6
        c.text(360 + (r - 36) * math.cos(a), 240 + (r - 36) * math.sin(a), n, SERIF_BOLD, 24,
               "#e6c370")
    for i in range(60):
        a = i * math.pi / 30
        l = 14 if i % 5 == 0 else 6
        c.fill(c.line_mask([(360 + (r - 4) * math.cos(a), 240 + (r - 4) * math.sin(a)),
                            (360 + (r - 4 - l) * math.cos(a), 240 + (r - 4 - l) * math.sin(a))], 2.4), "#e6c370")
    c.fill(c.line_mask([(360, 240), (360 + 95 * math.cos(-2.1), 240 + 95 * math.sin(-2.1))], 9), "#e6c370")
    c.fill(c.line_mask([(360, 240), (360 + 150 * math.cos(-0.3), 240 + 150 * math.sin(-0.3))], 6), "#e6c370")
    c.fill(c.ellipse(360, 240, 12, 12), "#e6c370")
    return c


def bookshelf(seed, door=False):
    """Books on a shelf, seen straight on; a door painted to look like books, standing ajar."""
    c = Canvas(W, H, "#3a2616", seed)
    rng = c.rng
    colours = ["#6e2a22", "#3d4f34", "#5b3a24", "#7d5a2a", "#2f3a52", "#8c6b3c", "#4a2d1f", "#9a7b4a"]
    for shelf in range(4):
        top, bottom = 12 + shelf * 118, 112 + shelf * 118
        x = 14
        while x < W - 20:
            w = rng.uniform(16, 34)
            h = rng.uniform(66, bottom - top - 4)
            colour = rng.choice(colours)
            spine = c.rect(x, bottom - h, x + w, bottom)
            c.fill(spine, c.linear(x, 0, x + w, 0, mix(colour, "#ffffff", 0.15), mix(colour, "#000000", 0.35)))
            for band in (0.12, 0.2, 0.85):
                c.fill(c.rect(x + 2, bottom - h * (1 - band), x + w - 2, bottom - h * (1 - band) + 3), "#c9a25a", 0.85)
            x += w + rng.uniform(0.5, 2.5)
        c.fill(c.rect(0, bottom, W, bottom + 10), c.linear(0, bottom, 0, bottom + 10, "#7a5430", "#3a2414"))
    if door:
        c.fill(c.soft(c.rect(430, 0, 444, 480), 4), "#000000", 0.8)
        c.fill(c.rect(440, 0, 720, 480), "#120c08", 0.35)
        c.fill(c.rect(436, 0, 442, 480), "#c9a25a")
        c.glow(420, 240, 140, "#ffd99a", 0.3)
    c.glow(260, 160, 420, "#fff0d0", 0.15)
    return c


def statue(seed, robe="#3e5d9c"):
    """A carved and painted wooden Madonna on a bracket against a chapel wall."""
    from media.artworks import _figure
    c = backdrop(seed, "#2a2620", light=(360, 180))
    c.fill(c.poly([(300, 400), (420, 400), (400, 440), (320, 440)]), c.linear(300, 0, 420, 0, "#d4ac5c", "#7a5226"))
    _figure(c, 360, 150, 260, robe, face="#e6c2a0", halo=True)
    c.fill(c.ellipse(372, 250, 26, 30), "#e8c9a0")
    c.fill(c.ellipse(372, 230, 13, 14), "#e6c2a0")
    c.fill(c.rect(300, 120, 420, 128), "#d4ac5c", 0.0)
    c.glow(360, 200, 260, "#ffe8b0", 0.2)
    return c


def wine_press(seed):
    """The old wine press: two oak posts, a beam, the great screw and the slatted basket."""
    c = backdrop(seed, "#2a2420")
    c.fill(c.rect(0, 400, 720, 480), c.texture("#5a4a38", 4, 0.15))
    shadow(c, 360, 405, 220, 22)
    for x in (190, 530):
        c.fill(c.rect(x - 22, 60, x + 22, 405), c.texture("#6b4527", 3, 0.2, stretch=(0.3, 4)))
    c.fill(c.rect(150, 80, 570, 130), c.texture("#7a5232", 3, 0.2, stretch=(4, 0.3)))
    lathe(c, 360, [(40, 26), (250, 26)], "wood", tint="#8a6038")
    for y in range(50, 250, 14):
        c.fill(c.line_mask([(336, y), (384, y + 10)], 3), "#4a2d18", 0.8)
    c.fill(c.rect(250, 240, 470, 262), "#5a3a20")
    lathe(c, 360, [(262, 120), (390, 120)], "wood", tint="#9a6a3a")
    for x in range(245, 480, 18):
        c.fill(c.rect(x, 262, x + 6, 390), "#4a2d18", 0.7)
    c.fill(c.ellipse(360, 395, 150, 16), "#4a3020")
    c.fill(c.rect(120, 190, 600, 200), "#3a2414")
    return c
