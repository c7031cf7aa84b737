"""Buildings in their setting: church fronts, an orangery, a hill chapel, a well house, hives."""

import math

import numpy as np

from media.canvas import Canvas, mix, arch_points
from media.outdoors import Ground, sky, hills, lawn, tree, onion, sunlit, meadow

W, H = 720, 480


def _stone(c, colour, course=7, amount=0.1):
    base = c.texture(colour, 30, amount)
    joints = (np.abs((c.Y / course) % 1 - 0.5) > 0.44) | (
        np.abs(((c.X + np.floor(c.Y / course) * course * 0.8) / (course * 2.4)) % 1 - 0.5) > 0.46)
    return base * (1 - 0.12 * joints[..., None])


def _path(c, g, width=1.6, colour="#cbb894", x=0.0):
    m = (np.abs(g.X - x) < width) * g.below
    c.fill(m, c.texture(colour, 8, 0.15))


def church_front(seed, style="baroque"):
    """The west front of the church across its lawn."""
    baroque = style == "baroque"
    c = Canvas(W, H, "#000000", seed)
    vy = 330
    sky(c, vy, "#5f93c6" if baroque else "#6f95bd", "#eef0ea", 0.5, warm=True)
    hills(c, vy, (("#9db0bd", 26, 0), ("#7e9a76", 14, 10)), seed)
    g = Ground(c, eye=1.7, vy=vy, focal=420)
    c.fill(g.below, lawn(c, g, "#6f9a4e" if baroque else "#7a9650"))
    _path(c, g, 1.8, "#d2c29d")
    z0 = 50.0
    s = g.scale(z0)
    bx, by = g.project(0, 0, z0)
    c.fill(c.soft(c.rect(bx - 12 * s, by - 2, bx + 16 * s, by + 1.2 * s), 4), "#1e2a14", 0.35)
    before = c.snapshot()
    wall = "#f0e4c8" if baroque else "#c9b896"
    trim = "#d9c49a" if baroque else "#a8987a"
    if baroque:
        body = c.rect(bx - 8 * s, by - 16 * s, bx + 8 * s, by)
        c.fill(body, c.texture(wall, 40, 0.04))
        gable = [(bx - 8 * s, by - 16 * s), (bx - 5.5 * s, by - 18.5 * s), (bx - 3 * s, by - 19 * s),
                 (bx - 2.2 * s, by - 21.5 * s), (bx + 2.2 * s, by - 21.5 * s), (bx + 3 * s, by - 19 * s),
                 (bx + 5.5 * s, by - 18.5 * s), (bx + 8 * s, by - 16 * s)]
        c.fill(c.poly(gable), c.texture(wall, 40, 0.04))
        c.fill(c.poly([(bx - 2.6 * s, by - 21.5 * s), (bx + 2.6 * s, by - 21.5 * s), (bx, by - 23.5 * s)]), trim)
        c.fill(c.rect(bx - 8.2 * s, by - 16.3 * s, bx + 8.2 * s, by - 15.6 * s), trim)
        for tx in (-10.5, 10.5):
            c.fill(c.rect(bx + (tx - 2.6) * s, by - 27 * s, bx + (tx + 2.6) * s, by), c.texture(wall, 40, 0.04))
            for level in (9, 18, 27):
                c.fill(c.rect(bx + (tx - 2.8) * s, by - level * s, bx + (tx + 2.8) * s, by - (level - 0.6) * s), trim)
            c.fill(c.poly(arch_points(bx + tx * s, by - 22.5 * s, 1.0 * s, by - 19.5 * s)), "#3a3530")
            c.fill(c.ellipse(bx + tx * s, by - 14 * s, 1.1 * s, 1.1 * s), "#f8f3e6")
            c.fill(c.ellipse(bx + tx * s, by - 14 * s, 0.9 * s, 0.9 * s), "#2f3b3a")
            onion(c, bx + tx * s, by - 27 * s, 2.2 * s, "#5b7a68")
        for px in (-7.6, -4.2, 4.2, 7.6):
            c.fill(c.rect(bx + (px - 0.35) * s, by - 15.6 * s, bx + (px + 0.35) * s, by), trim)
        for px in (-5.9, 5.9):
            c.fill(c.poly(arch_points(bx + px * s, by - 11 * s, 0.9 * s, by - 7 * s)), "#3a4a58")
        c.fill(c.poly(arch_points(bx, by - 12 * s, 1.4 * s, by - 8.5 * s)), "#3a4a58")
        c.fill(c.poly(arch_points(bx, by - 5.6 * s, 1.6 * s, by)), "#4a3020")
        c.fill(c.rect(bx - 2.4 * s, by - 6.6 * s, bx + 2.4 * s, by - 6.0 * s), trim)
        c.fill(c.ellipse(bx, by - 18.6 * s, 1.1 * s, 1.1 * s), "#c9a25a")
        c.fill(c.rect(bx - 0.08 * s, by - 26.2 * s, bx + 0.08 * s, by - 23.4 * s), "#c9a25a")
        c.fill(c.rect(bx - 0.6 * s, by - 25.6 * s, bx + 0.6 * s, by - 25.4 * s), "#c9a25a")
    else:
        stone = _stone(c, wall, 5.5)
        c.fill(c.rect(bx - 7 * s, by - 14 * s, bx + 7 * s, by), stone)
        c.fill(c.poly([(bx - 7.3 * s, by - 14 * s), (bx + 7.3 * s, by - 14 * s), (bx, by - 20 * s)]), stone)
        for tx in (-9.8, 9.8):
            c.fill(c.rect(bx + (tx - 2.8) * s, by - 26 * s, bx + (tx + 2.8) * s, by), stone)
            c.fill(c.poly([(bx + (tx - 3.1) * s, by - 26 * s), (bx + (tx + 3.1) * s, by - 26 * s),
                           (bx + tx * s, by - 33 * s)]), c.texture("#5b4a40", 8, 0.15))
            for level in (8, 16, 24):
                c.fill(c.rect(bx + (tx - 2.9) * s, by - level * s, bx + (tx + 2.9) * s, by - (level - 0.4) * s), trim)
            for k in (-0.9, 0.9):
                c.fill(c.poly(arch_points(bx + (tx + k) * s, by - 22 * s, 0.45 * s, by - 19.6 * s)), "#2a2622")
            c.fill(c.poly(arch_points(bx + tx * s, by - 12 * s, 0.35 * s, by - 10 * s)), "#2a2622")
        c.fill(c.ellipse(bx, by - 10.6 * s, 2.3 * s, 2.3 * s), trim)
        c.fill(c.ellipse(bx, by - 10.6 * s, 1.9 * s, 1.9 * s), "#263550")
        for i in range(12):
            a = i * math.pi / 6
            c.fill(c.line_mask([(bx, by - 10.6 * s), (bx + 1.9 * s * math.cos(a), by - 10.6 * s + 1.9 * s * math.sin(a))],
                               max(1, s * 0.18)), trim)
        for i, shade in enumerate(("#b3a27f", "#9d8c6b", "#86765a")):
            c.fill(c.poly(arch_points(bx, by - 4.2 * s, (2.6 - i * 0.45) * s, by)), shade)
        c.fill(c.poly(arch_points(bx, by - 3.6 * s, 1.2 * s, by)), "#3a2a1c")
        c.fill(c.poly([(bx - 1.2 * s, by - 3.6 * s), (bx + 1.2 * s, by - 3.6 * s), (bx, by - 4.6 * s)]), "#c9b896")
    sunlit(c, c.changed(before), bx - 13 * s, bx + 13 * s)
    meadow(c, g)
    # trees either side
    for x, z, kind, size in ((-26, 34, "round", 1.0), (-19, 27, "cone", 0.8), (22, 30, "round", 1.1),
                             (30, 40, "cypress", 0.9), (-34, 46, "round", 0.9), (13, 22, "cone", 0.6)):
        px, py = g.project(x, 0, z)
        tree(c, px, py, 3.2 * size * g.scale(z), kind, "#41693a" if kind != "cypress" else "#2f4f2c")
    c.glow(560, 180, 420, "#fff0cc", 0.12)
    return c


def orangery(seed):
    """A long orangery with tall arched windows and citrus trees in tubs before it."""
    c = Canvas(W, H, "#000000", seed)
    vy = 260
    sky(c, vy, "#6a9dca", "#f1efe6", 0.45, warm=True)
    g = Ground(c, eye=1.7, vy=vy, focal=420)
    c.fill(g.below, lawn(c, g, "#769e52"))
    gravel = (g.z > 18) * (g.z < 24) * g.below
    c.fill(gravel.astype(np.float32), c.texture("#d6c7a2", 6, 0.12))
    z0 = 25.0
    s = g.scale(z0)
    bx, by = g.project(0, 0, z0)
    c.fill(c.rect(bx - 22 * s, by - 7 * s, bx + 22 * s, by), c.texture("#f2e6c9", 50, 0.04))
    c.fill(c.poly([(bx - 23 * s, by - 7 * s), (bx + 23 * s, by - 7 * s), (bx + 20 * s, by - 10 * s),
                   (bx - 20 * s, by - 10 * s)]), c.texture("#9a5a3a", 8, 0.12))
    c.fill(c.rect(bx - 4 * s, by - 9 * s, bx + 4 * s, by), c.texture("#f2e6c9", 50, 0.04))
    c.fill(c.poly([(bx - 4.5 * s, by - 9 * s), (bx + 4.5 * s, by - 9 * s), (bx, by - 12 * s)]), "#e6d7b6")
    c.fill(c.rect(bx - 23 * s, by - 7.3 * s, bx + 23 * s, by - 6.8 * s), "#d4bf93")
    for k in range(-9, 10):
        if abs(k) <= 1:
            continue
        wx = bx + k * 2.2 * s
        c.fill(c.poly(arch_points(wx, by - 5.2 * s, 0.8 * s, by - 0.4 * s)), c.linear(0, by - 6 * s, 0, by, "#c8dce6",
                                                                                    "#4a5a60"))
        c.fill(c.rect(wx - 0.05 * s, by - 6 * s, wx + 0.05 * s, by - 0.4 * s), "#f2e6c9")
        c.fill(c.rect(wx - 0.8 * s, by - 3.2 * s, wx + 0.8 * s, by - 3.05 * s), "#f2e6c9")
    c.fill(c.poly(arch_points(bx, by - 5.6 * s, 1.3 * s, by)), "#5a3a22")
    for x in (-16, -10, -4.5, 4.5, 10, 16):
        for z in (20.0,):
            px, py = g.project(x, 0, z)
            t = g.scale(z)
            c.fill(c.poly([(px - 0.45 * t, py - 0.9 * t), (px + 0.45 * t, py - 0.9 * t), (px + 0.35 * t, py),
                           (px - 0.35 * t, py)]), "#3e5a7a")
            c.fill(c.rect(px - 0.47 * t, py - 0.95 * t, px + 0.47 * t, py - 0.8 * t), "#c9a25a")
            tree(c, px, py - 0.9 * t, 0.9 * t, "round", "#3f6a32")
            for _ in range(6):
                ox, oy = c.rng.uniform(-0.6, 0.6) * t, c.rng.uniform(-2.6, -1.6) * t
                c.fill(c.ellipse(px + ox, py + oy, 0.1 * t, 0.1 * t), "#f0a020")
    return c


def hill_chapel(seed, crosses=True):
    """A small chapel on a grassy hill, crosses of a calvary beside it."""
    c = Canvas(W, H, "#000000", seed)
    vy = 330
    sky(c, vy, "#5d8fc2", "#f0ead8", 0.5, warm=True)
    hills(c, vy, (("#9fb2bf", 30, 0),), seed)
    hill = (c.Y > 300 - 90 * np.exp(-((c.X - 380) / 260) ** 2)).astype(np.float32)
    c.fill(hill, c.texture("#789c50", 25, 0.18))
    cx, base = 400, 218
    c.fill(c.rect(cx - 40, base - 60, cx + 40, base), c.texture("#f1e8d4", 30, 0.05))
    c.fill(c.poly([(cx - 48, base - 58), (cx + 48, base - 58), (cx, base - 100)]), c.texture("#8a4a32", 6, 0.15))
    c.fill(c.rect(cx - 10, base - 150, cx + 10, base - 90), c.texture("#f1e8d4", 30, 0.05))
    c.fill(c.poly([(cx - 13, base - 150), (cx + 13, base - 150), (cx, base - 178)]), "#6a3a28")
    c.fill(c.rect(cx - 1.5, base - 196, cx + 1.5, base - 176), "#3a3028")
    c.fill(c.rect(cx - 7, base - 190, cx + 7, base - 187), "#3a3028")
    c.fill(c.poly(arch_points(cx, base - 28, 12, base)), "#4a3020")
    c.fill(c.poly(arch_points(cx, base - 128, 4, base - 112)), "#3a4a58")
    if crosses:
        for x, y, size in ((250, 232, 1.0), (215, 244, 0.8), (285, 244, 0.8)):
            c.fill(c.rect(x - 2.5 * size, y - 70 * size, x + 2.5 * size, y), "#4a3a2c")
            c.fill(c.rect(x - 16 * size, y - 56 * size, x + 16 * size, y - 51 * size), "#4a3a2c")
    path = c.poly([(300, 480), (420, 480), (395, 218), (385, 218)])
    c.fill(path, c.texture("#d6c49e", 6, 0.15))
    for x, y, size, kind in ((120, 300, 38, "round"), (600, 290, 44, "round"), (520, 250, 26, "cypress"),
                             (660, 320, 30, "cone")):
        tree(c, x, y, size, kind, "#3f6534")
    return c


def well_house(seed):
    """An octagonal well house with a dome in the middle of the cloister garth."""
    c = Canvas(W, H, "#000000", seed)
    vy = 200
    sky(c, vy, "#7aa6cf", "#f0efe8", 0.3)
    g = Ground(c, eye=1.7, vy=vy, focal=420)
    # cloister ranges behind
    c.fill(c.rect(0, 110, 720, 215), c.texture("#e6dbc2", 40, 0.05))
    c.fill(c.poly([(0, 110), (720, 110), (720, 80), (0, 80)]), c.texture("#8a4a32", 8, 0.12))
    for k in range(13):
        x = 30 + k * 55
        c.fill(c.poly(arch_points(x, 160, 18, 215)), "#4a4034")
        c.fill(c.rect(x - 2, 150, x + 2, 215), "#d8ccb2", 0.9)
    c.fill(g.below, lawn(c, g, "#6e9a4c", mow=False))
    ring = (np.hypot(g.X, (g.z - 14) * 1.0) < 6.0) * g.below
    c.fill(ring.astype(np.float32), c.texture("#cbb894", 6, 0.12))
    cx, cy = g.project(0, 0, 14)
    s = g.scale(14)
    for i in range(8):
        x0 = cx + (i - 4) * 0.55 * s
        shade = 0.8 + 0.2 * math.cos((i - 3) * 0.45)
        c.fill(c.rect(x0, cy - 3.6 * s, x0 + 0.55 * s, cy), mix("#000000", "#efe4cc", shade))
    for i in range(-3, 4, 2):
        c.fill(c.poly(arch_points(cx + i * 0.55 * s + 0.27 * s, cy - 2.6 * s, 0.2 * s, cy - 0.4 * s)), "#3a3228")
    dome = []
    for t in np.linspace(0, math.pi, 30):
        dome.append((cx - 2.3 * s * math.cos(t), cy - 3.6 * s - 1.8 * s * math.sin(t)))
    c.fill(c.poly(dome), c.linear(cx - 2.3 * s, 0, cx + 2.3 * s, 0, "#9ab0a0", "#4f6a5c"))
    c.fill(c.rect(cx - 2.35 * s, cy - 3.8 * s, cx + 2.35 * s, cy - 3.5 * s), "#d8c9a8")
    c.fill(c.rect(cx - 0.25 * s, cy - 6.2 * s, cx + 0.25 * s, cy - 5.3 * s), "#c9a25a")
    for x, z in ((-9, 20), (10, 22)):
        px, py = g.project(x, 0, z)
        tree(c, px, py, 2.4 * g.scale(z), "round", "#3f6a34")
    return c


def apiary(seed):
    """A row of painted beehives under a little roof at the edge of an orchard."""
    c = Canvas(W, H, "#000000", seed)
    vy = 240
    sky(c, vy, "#76a4cf", "#f2eee2", 0.4, warm=True)
    g = Ground(c, eye=1.5, vy=vy, focal=420)
    c.fill(g.below, lawn(c, g, "#7ba250", mow=False))
    flowers = (c.noise(3, 2) > 0.55) * g.below * (g.z < 14)
    c.fill(flowers.astype(np.float32), "#f4e27a", 0.8)
    for x, z in ((-14, 30), (12, 26), (20, 36), (-22, 40)):
        px, py = g.project(x, 0, z)
        tree(c, px, py, 2.6 * g.scale(z), "round", "#4a7236")
    z0 = 9.0
    s = g.scale(z0)
    x0, y0 = g.project(-4.5, 2.4, z0)
    x1, y1 = g.project(4.5, 0, z0)
    c.fill(c.rect(x0, y0, x1, y1), c.texture("#6a4a2e", 4, 0.2, stretch=(4, 0.3)))
    c.fill(c.poly([(x0 - 0.5 * s, y0), (x1 + 0.5 * s, y0), (x1 + 0.2 * s, y0 - 1.0 * s), (x0 - 0.2 * s, y0 - 1.0 * s)]),
           c.texture("#8a4a32", 5, 0.15))
    colours = ["#2f6aa8", "#c9a13a", "#b8432f", "#3f8a5a", "#e6dcc4", "#7a4aa0"]
    for row in range(2):
        for k in range(6):
            hx = x0 + (k + 0.1) * (x1 - x0) / 6
            hy = y0 + (0.15 + row * 0.45) * (y1 - y0)
            bw, bh = (x1 - x0) / 6 * 0.8, (y1 - y0) * 0.38
            c.fill(c.rect(hx, hy, hx + bw, hy + bh), colours[(k + row * 2) % 6])
            c.fill(c.ellipse(hx + bw / 2, hy + bh * 0.45, bw * 0.22, bh * 0.22), "#f4ecd8", 0.9)
            c.fill(c.ellipse(hx + bw / 2, hy + bh * 0.45, bw * 0.08, bh * 0.08), "#8a3a2a")
            c.fill(c.rect(hx + bw * 0.35, hy + bh * 0.85, hx + bw * 0.65, hy + bh * 0.95), "#1e1a16")
    return c


def portal(seed, lions=True):
    """A Romanesque west portal: stepped jambs with columns, a carved tympanum, two stone lions."""
    c = Canvas(W, H, "#000000", seed)
    c.fill(np.ones((c.H, c.W), np.float32), _stone(c, "#c2b08c", 9))
    cx, spring, bottom = 360, 250, 440
    for i, shade in enumerate(("#b3a17e", "#a5936f", "#978563", "#897757", "#7b6a4c")):
        half = 230 - i * 32
        c.fill(c.poly(arch_points(cx, spring, half, bottom)), c.texture(shade, 6, 0.1))
        c.fill(c.rect(cx - half, spring, cx - half + 16, bottom), mix(shade, "#ffffff", 0.12))
        c.fill(c.rect(cx + half - 16, spring, cx + half, bottom), mix(shade, "#000000", 0.15))
    c.fill(c.poly(arch_points(cx, spring, 86, bottom)), "#2e2218")
    c.fill(c.poly([(cx - 92, spring + 10)] + [(cx + 92 * math.cos(t), spring + 10 - 92 * math.sin(t))
                                               for t in np.linspace(math.pi, 0, 30)] + [(cx + 92, spring + 10)]),
           c.texture("#d2c29e", 4, 0.12))
    from media.artworks import _figure
    _figure(c, cx, spring - 55, 80, "#c9b48e", face="#d8c8a6", halo=True)
    for dx in (-55, 55):
        c.fill(c.ellipse(cx + dx, spring - 10, 10, 12), "#bfae88")
        c.fill(c.poly([(cx + dx - 12, spring + 8), (cx + dx + 12, spring + 8), (cx + dx + 8, spring - 6),
                       (cx + dx - 8, spring - 6)]), "#bfae88")
    c.fill(c.rect(cx - 100, spring + 10, cx + 100, spring + 22), "#a8987a")
    door = c.rect(cx - 80, spring + 22, cx + 80, bottom)
    c.fill(door, c.texture("#5a3a22", 3, 0.2, stretch=(0.2, 5)))
    for x in (cx - 40, cx + 40):
        c.fill(c.ellipse(x, 360, 6, 6), "#2a2018")
    c.fill(c.rect(0, bottom, 720, 480), c.texture("#9a8c72", 5, 0.15))
    if lions:
        for x in (110, 610):
            c.fill(c.ellipse(x, bottom - 34, 54, 34), c.radial(x - 20, bottom - 50, 70, "#d0c09a", "#6f6248"))
            c.fill(c.ellipse(x + (30 if x < 360 else -30), bottom - 70, 26, 26), c.radial(x, bottom - 80, 40, "#d8c8a2", "#7a6c50"))
    c.glow(200, 120, 420, "#fff0cc", 0.15)
    return c
