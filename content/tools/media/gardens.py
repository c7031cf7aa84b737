"""Gardens and landscape: beds, fountain, maze, pond, lavender and vine rows, an avenue, a view."""

import math

import numpy as np

from media.canvas import Canvas, rgb, mix, arch_points
from media.outdoors import Ground, sky, hills, lawn, tree, meadow

W, H = 720, 480


def _back_wall(c, top, bottom, colour="#d9c9a6", roof=None):
    c.fill(c.rect(0, top, c.width, bottom), c.texture(colour, 30, 0.08))
    c.fill(c.rect(0, top - 4, c.width, top + 2), mix(colour, "#000000", 0.25))
    if roof:
        c.fill(c.rect(0, top - 22, c.width, top - 4), c.texture(roof, 6, 0.15))


def herb_garden(seed):
    c = Canvas(W, H, "#000000", seed)
    vy = 200
    sky(c, vy, "#79a7d0", "#f2efe4", 0.35)
    _back_wall(c, 150, 205, "#e0d2b2", "#9a5a3a")
    for x in range(40, 720, 110):
        c.fill(c.line_mask([(x, 200), (x, 165), (x - 30, 160), (x, 165), (x + 30, 160)], 3), "#5a4026")
        tree(c, x, 200, 22, "round", "#4d7a38")
    g = Ground(c, eye=2.6, vy=vy, focal=420)
    c.fill(g.below, c.texture("#cbb994", 5, 0.15))
    bx = np.floor((g.X + 40) / 3.2)
    bz = np.floor(g.z / 3.0)
    in_x = ((g.X + 40) / 3.2) % 1
    in_z = (g.z / 3.0) % 1
    bed = (in_x > 0.12) & (in_x < 0.88) & (in_z > 0.15) & (in_z < 0.85) & (g.z > 3) & (g.z < 60)
    edge = bed & ((in_x < 0.17) | (in_x > 0.83) | (in_z < 0.2) | (in_z > 0.8))
    key = (np.sin(bx * 12.9898 + bz * 78.233) * 43758.5453) % 1
    greens = np.array([rgb(x) for x in ("#6b8f3e", "#86a05a", "#55803a", "#9aa86a", "#708c4a")])
    flowers = np.array([rgb(x) for x in ("#8e6bbf", "#f0d24a", "#e6e0d0", "#d0603a", "#b4a8d8")])
    pick = (key * 5).astype(int) % 5
    leaf = greens[pick] * (1 + 0.3 * c.noise(1.5, 2)[..., None])
    c.fill((bed * g.below).astype(np.float32), leaf)
    blossom = bed & (c.noise(1.2, 1) > 0.35) & (key > 0.35)
    c.fill((blossom * g.below).astype(np.float32), flowers[pick])
    c.fill((edge * g.below).astype(np.float32), "#3f5f2a")
    far = np.clip(g.z / 60, 0, 1)
    c.fill(g.below * far * 0.6, "#c9c2a4")
    return c


def fountain(seed):
    c = Canvas(W, H, "#000000", seed)
    vy = 230
    sky(c, vy, "#6d9fcc", "#f1eee4", 0.45, warm=True)
    hedge = c.rect(0, 160, 720, 236)
    c.fill(hedge, c.texture("#3d6431", 8, 0.25))
    for x in range(20, 720, 90):
        tree(c, x, 200, 30, "cone", "#335a2c")
    g = Ground(c, eye=1.7, vy=vy, focal=420)
    c.fill(g.below, c.texture("#d3c49e", 5, 0.15))
    grass = (np.abs(g.X) > 9) * g.below
    c.fill(grass.astype(np.float32), lawn(c, g, "#6f9a4e"))
    z0, r = 12.0, 4.6
    rim_top = []
    for t in np.linspace(0, 2 * math.pi, 80):
        rim_top.append(g.project(r * math.cos(t), 0.6, z0 + r * math.sin(t)))
    c.fill(c.poly(rim_top), c.texture("#bdb3a0", 10, 0.1))
    inner = []
    for t in np.linspace(0, 2 * math.pi, 80):
        inner.append(g.project((r - 0.4) * math.cos(t), 0.6, z0 + (r - 0.4) * math.sin(t)))
    c.fill(c.poly(inner), c.linear(0, 240, 0, 300, "#8fb6cf", "#4f7f9e"))
    front = [g.project(r * math.cos(t), 0.6, z0 + r * math.sin(t)) for t in np.linspace(math.pi, 2 * math.pi, 40)]
    front = [g.project(-r, 0.6, z0)] + [g.project(r * math.cos(t), 0.6, z0 - r * abs(math.sin(t)))
                                         for t in np.linspace(math.pi, 2 * math.pi, 40)]
    front += [g.project(r * math.cos(t), 0.0, z0 - r * abs(math.sin(t))) for t in np.linspace(2 * math.pi, math.pi, 40)]
    c.fill(c.poly(front), c.texture("#a89e8a", 10, 0.1))
    px, py = g.project(0, 0.6, z0)
    s = g.scale(z0)
    c.fill(c.rect(px - 0.25 * s, py - 2.6 * s, px + 0.25 * s, py), c.linear(px - 0.25 * s, 0, px + 0.25 * s, 0,
                                                                         "#d8d0c0", "#8d8575"))
    for level, w in ((2.6, 1.6), (3.8, 0.9)):
        c.fill(c.ellipse(px, py - level * s, w * s, 0.25 * s), "#c9c0ae")
        c.fill(c.ellipse(px, py - level * s + 0.08 * s, w * s * 0.95, 0.18 * s), "#7aa6c2")
    for dx in np.linspace(-1.2, 1.2, 9):
        arc = [(px + dx * s * t, py - (4.2 - 3.2 * t * t) * s) for t in np.linspace(0, 1.6, 14)]
        c.fill(c.soft(c.line_mask(arc, 1.6), 0.8), "#f4fbff", 0.7)
    jet = c.soft(c.rect(px - 0.08 * s, py - 5.2 * s, px + 0.08 * s, py - 3.8 * s), 1)
    c.fill(jet, "#ffffff", 0.9)
    meadow(c, g, "#f0f0e0", 0.6)
    return c


def maze(seed):
    """A hedge maze seen from the terrace above it."""
    c = Canvas(W, H, "#000000", seed)
    vy = 120
    sky(c, vy, "#79a7d0", "#f0ede2", 0.3)
    hills(c, vy, (("#9db0bd", 18, 0), ("#7e9a76", 10, 6)), seed)
    g = Ground(c, eye=9.0, vy=vy, focal=420)
    c.fill(g.below, c.texture("#cdbd98", 5, 0.12))
    cell = 1.6
    u, v = (g.X + 30) / cell, (g.z - 8) / cell
    iu, iv = np.floor(u), np.floor(v)
    fu, fv = u - iu, v - iv
    rnd = (np.sin(iu * 12.9898 + iv * 78.233) * 43758.5453) % 1
    wall_u = (fu < 0.22) & (rnd < 0.55)
    wall_v = (fv < 0.22) & (rnd >= 0.45)
    inside = (np.abs(g.X) < 18) & (g.z > 8) & (g.z < 44)
    border = inside & ((np.abs(g.X) > 17.2) | (g.z < 8.8) | (g.z > 43.2))
    hedge = (inside & (wall_u | wall_v)) | border
    c.fill((hedge * g.below).astype(np.float32), c.texture("#3a6a2e", 2, 0.3))
    side = inside & (((fu >= 0.22) & (fu < 0.34) & (rnd < 0.55)) | ((fv >= 0.22) & (fv < 0.3) & (rnd >= 0.45)))
    c.fill((side * g.below).astype(np.float32), "#24451f", 0.8)
    outer = (~inside) * g.below
    c.fill(outer.astype(np.float32), lawn(c, g, "#6f9a4e"))
    cx, cy = g.project(0, 0, 26)
    c.fill(c.ellipse(cx, cy, 18, 6), "#e8dcc0")
    c.fill(c.rect(cx - 2, cy - 26, cx + 2, cy), "#d8ccb2")
    c.fill(c.ellipse(cx, cy - 28, 7, 7), "#c9a25a")
    far = np.clip((g.z - 10) / 60, 0, 1)
    c.fill(g.below * far * 0.5, "#b9c2b0")
    return c


def pond(seed):
    """A reed-fringed pond; in the foreground a snail climbs a wet stone."""
    c = Canvas(W, H, "#000000", seed)
    vy = 170
    sky(c, vy, "#7aa8d2", "#eef0ea", 0.4)
    for x in range(-20, 760, 70):
        tree(c, x, 176, 34, "round", "#3d6634")
    g = Ground(c, eye=1.6, vy=vy, focal=420)
    c.fill(g.below, lawn(c, g, "#6e9a4a", mow=False))
    water = (np.hypot(g.X / 1.6, g.z - 18) < 9) * g.below
    reflection = c.linear(0, vy, 0, 480, "#cfe3ee", "#3f6f8a")
    ripples = 1 + 0.06 * np.sin(g.z * 6 + c.noise(3, 2) * 3)[..., None]
    c.fill(water.astype(np.float32), reflection * ripples)
    pads = water * (c.noise(1.2, 2) > 0.42)
    c.fill(pads.astype(np.float32), "#4f7f3a")
    blooms = pads * (c.noise(0.4, 1) > 0.6)
    c.fill(blooms.astype(np.float32), "#f2c6d6")
    edge = (np.abs(np.hypot(g.X / 1.6, g.z - 18) - 9) < 0.5) * g.below
    c.fill(edge.astype(np.float32), "#7a6a4e", 0.7)
    for i in range(90):
        x = c.rng.uniform(0, 720)
        base = c.rng.uniform(300, 360) if x < 140 or x > 580 else c.rng.uniform(195, 215)
        hgt = c.rng.uniform(30, 80) * (base / 300)
        c.fill(c.line_mask([(x, base), (x + c.rng.uniform(-8, 8), base - hgt)], 1.6), "#5a7a36", 0.9)
    stone = c.poly([(380, 480), (400, 410), (450, 392), (560, 388), (640, 405), (670, 480)])
    c.fill(c.soft(stone, 2), c.radial(470, 380, 220, "#b0a898", "#4a463c"))
    c.fill(stone * (c.noise(6, 3) > 0.2), "#6f7a4a", 0.5)
    # the snail: a spiral shell on a soft body
    sx, sy = 520, 378
    body = c.poly([(sx - 70, sy + 22), (sx + 70, sy + 22), (sx + 95, sy + 6), (sx + 60, sy + 8), (sx - 60, sy + 10)])
    c.fill(body, "#b8a07a")
    for dx in (78, 90):
        c.fill(c.line_mask([(sx + dx, sy + 6), (sx + dx + 8, sy - 22)], 2.5), "#a8906a")
        c.fill(c.ellipse(sx + dx + 8, sy - 23, 3, 3), "#5a4a3a")
    shell = c.ellipse(sx - 5, sy - 18, 48, 42)
    c.fill(shell, c.radial(sx - 20, sy - 35, 70, "#d9a86a", "#7a4a22"))
    spiral = [(sx - 5 + r * math.cos(t), sy - 18 + r * 0.9 * math.sin(t))
              for t, r in zip(np.linspace(0, 5.5 * math.pi, 120), np.linspace(4, 44, 120))]
    c.fill(c.line_mask(spiral, 6), "#4a2810", 0.9)
    c.fill(c.line_mask([(x + 3, y - 3) for x, y in spiral], 2), "#f0c890", 0.6)
    return c


def rows(seed, kind="lavender"):
    """Lavender or vine rows running to the hills, the abbey on its hill beyond (vineyard)."""
    c = Canvas(W, H, "#000000", seed)
    vy = 210
    sky(c, vy, "#6f9ccb" if kind == "vineyard" else "#8aaed2", "#f4eee0", 0.35, warm=True)
    hills(c, vy, (("#a3b4c0", 34, 0), ("#8aa07a", 18, 12)), seed)
    if kind == "vineyard":
        hx = 480
        c.fill(c.rect(hx - 40, vy - 46, hx + 40, vy - 10), "#e6dcc4")
        c.fill(c.poly([(hx - 44, vy - 46), (hx + 44, vy - 46), (hx, vy - 66)]), "#8a4a32")
        for tx in (-30, 30):
            c.fill(c.rect(hx + tx - 7, vy - 88, hx + tx + 7, vy - 10), "#e6dcc4")
            c.fill(c.poly([(hx + tx - 9, vy - 88), (hx + tx + 9, vy - 88), (hx + tx, vy - 104)]), "#5a4a40")
    g = Ground(c, eye=1.7, vy=vy, focal=420)
    soil = c.texture("#9a7a52" if kind == "vineyard" else "#a89060", 6, 0.18)
    c.fill(g.below, soil)
    spacing = 2.2 if kind == "vineyard" else 1.8
    lane = ((g.X + 0.6 * g.z * 0.05) / spacing) % 1
    row = (np.abs(lane - 0.5) < (0.3 if kind == "vineyard" else 0.34)) & (g.z > 1.5)
    if kind == "vineyard":
        leaf = c.texture("#4f7a30", 1.5, 0.35)
        grapes = (c.noise(0.8, 1) > 0.55) & row & (g.z < 14)
        c.fill((row * g.below).astype(np.float32), leaf)
        c.fill((grapes * g.below).astype(np.float32), "#4a2a4a", 0.8)
        posts = (np.abs(lane - 0.5) < 0.04) & ((g.z % 6) < 0.2)
        c.fill((posts * g.below).astype(np.float32), "#5a4630")
    else:
        purple = c.texture("#8a6ab8", 1.2, 0.3)
        c.fill((row * g.below).astype(np.float32), purple)
        stems = row & (np.abs(lane - 0.5) > 0.26)
        c.fill((stems * g.below).astype(np.float32), "#7a8a5a", 0.7)
    far = np.clip(g.z / 90, 0, 1)
    c.fill(g.below * far * 0.55, "#c0b8c8" if kind != "vineyard" else "#a8b098")
    if kind != "vineyard":
        for x, y, size in ((80, 214, 30), (640, 212, 36)):
            tree(c, x, y, size, "round", "#4a6e38")
    return c


def avenue(seed, autumn=False):
    """An avenue of young trees along a path, each with its name plate."""
    c = Canvas(W, H, "#000000", seed)
    vy = 220
    sky(c, vy, "#7aa6cf", "#f1ede2", 0.45, warm=True)
    g = Ground(c, eye=1.7, vy=vy, focal=420)
    c.fill(g.below, lawn(c, g, "#74a04e"))
    path = (np.abs(g.X) < 1.6) * g.below
    c.fill(path.astype(np.float32), c.texture("#d8c8a0", 5, 0.12))
    for z in np.arange(60, 3, -4.0):
        for side in (-1, 1):
            px, py = g.project(side * 3.6, 0, z)
            size = 1.6 * g.scale(z)
            tree(c, px, py, size, "round", "#c98a3a" if autumn and (int(z) % 8 == 0) else "#4f7a38")
            plate = g.scale(z)
            c.fill(c.rect(px - 0.25 * plate * side - 0.2 * plate, py - 0.5 * plate, px - 0.25 * plate * side + 0.2 * plate,
                          py - 0.25 * plate), "#f4ecd8")
    meadow(c, g, "#ffffff", 0.62)
    return c


def panorama(seed):
    """The view from the lookout: the river valley, fields and villages below."""
    c = Canvas(W, H, "#000000", seed)
    vy = 170
    sky(c, vy, "#6b9bcb", "#f3eee0", 0.5, warm=True)
    hills(c, vy, (("#a7b6c4", 20, 0), ("#93a69a", 12, 10)), seed)
    g = Ground(c, eye=120.0, vy=vy, focal=420)
    iu, iv = np.floor(g.X / 180), np.floor(g.z / 140)
    key = (np.sin(iu * 12.9898 + iv * 78.233) * 43758.5453) % 1
    fields = np.array([rgb(x) for x in ("#9ab060", "#c8b070", "#7a9a4a", "#b8a060", "#6f8f50", "#d0c080")])
    c.fill(g.below, fields[(key * 6).astype(int) % 6] * (1 + 0.1 * c.noise(4, 2)[..., None]))
    river = (np.abs(g.X - 260 * np.sin(g.z / 700) - 100) < 40) * g.below
    c.fill(river.astype(np.float32), c.linear(0, vy, 0, 480, "#c7d9e4", "#6d96ae"))
    woods = (c.noise(30, 2) > 0.35) * g.below
    c.fill(woods.astype(np.float32), c.texture("#4a6a3a", 3, 0.3), 0.8)
    far = np.clip((480 - c.Y) / (480 - vy), 0, 1)
    c.fill(g.below * far ** 2 * 0.6, "#c3ccd4")
    rail = c.rect(0, 420, 720, 430)
    c.fill(rail, "#5a4026")
    for x in range(10, 720, 46):
        c.fill(c.rect(x, 420, x + 8, 480), "#5a4026")
    c.fill(c.rect(0, 452, 720, 458), "#5a4026")
    return c


def courtyard(seed, kind="lapidarium"):
    """Carved stones laid out on the grass by the courtyard wall, or a great linden in its middle."""
    c = Canvas(W, H, "#000000", seed)
    vy = 190
    sky(c, vy, "#7aa6cf", "#f1efe6", 0.4)
    _back_wall(c, 70, 200, "#e2d6bc", "#8a4a32")
    for k in range(6):
        x = 70 + k * 120
        c.fill(c.poly(arch_points(x, 120, 22, 170)), "#4a5a64")
    g = Ground(c, eye=1.7, vy=vy, focal=420)
    c.fill(g.below, lawn(c, g, "#6f9a4e", mow=False))
    if kind == "linden":
        px, py = g.project(0, 0, 16)
        tree(c, px, py, 7.5 * g.scale(16), "round", "#4d7a36")
        bench = c.rect(px - 120, py + 10, px + 120, py + 22)
        c.fill(bench, "#6a4a2e")
        meadow(c, g, "#f4e27a")
        return c
    stones = [(-3.6, 7.5, "drum"), (-1.4, 6.2, "capital"), (1.6, 6.8, "slab"), (3.8, 8, "drum"), (0, 10, "arch"),
              (-5.5, 11, "slab"), (5.4, 11, "capital"), (-2.2, 4.6, "capital"), (2.4, 4.4, "drum")]
    for x, z, kind_ in sorted(stones, key=lambda s: -s[1]):
        px, py = g.project(x, 0, z)
        s = g.scale(z)
        c.fill(c.soft(c.ellipse(px + 0.3 * s, py, 0.9 * s, 0.2 * s), 2), "#000000", 0.3)
        if kind_ == "drum":
            c.fill(c.rect(px - 0.5 * s, py - 0.7 * s, px + 0.5 * s, py), c.linear(px - 0.5 * s, 0, px + 0.5 * s, 0,
                                                                               "#ddd4c2", "#8f8676"))
            c.fill(c.ellipse(px, py - 0.7 * s, 0.5 * s, 0.16 * s), "#e6ddcc")
        elif kind_ == "capital":
            c.fill(c.poly([(px - 0.7 * s, py - 0.9 * s), (px + 0.7 * s, py - 0.9 * s), (px + 0.45 * s, py),
                           (px - 0.45 * s, py)]), c.texture("#cfc5b0", 2, 0.2))
            for k in (-0.35, 0, 0.35):
                c.fill(c.ellipse(px + k * s, py - 0.45 * s, 0.14 * s, 0.3 * s), "#a89e88")
        elif kind_ == "slab":
            c.fill(c.rect(px - 0.9 * s, py - 0.35 * s, px + 0.9 * s, py), c.texture("#b8ae98", 3, 0.2))
            c.fill(c.rect(px - 0.7 * s, py - 0.28 * s, px + 0.7 * s, py - 0.08 * s), "#9a907a", 0.7)
        else:
            c.fill(c.poly(arch_points(px, py - 0.8 * s, 0.9 * s, py)), c.texture("#cfc5b0", 3, 0.15))
            c.fill(c.poly(arch_points(px, py - 0.8 * s, 0.6 * s, py)), lawn(c, g, "#6f9a4e"))
    return c
