"""Interior scenes built on the perspective hall: naves, crypts, library halls, cloister walks,
refectories, treasuries and exhibition rooms."""

import math

import numpy as np

from media.canvas import Canvas, rgb, arch_points
from media.interior import Hall, tiles, planks

W, H = 720, 480


def _arched(u, v, centre, half, spring, bottom):
    """Mask of an arched opening in (u, v) surface coordinates (v grows downwards)."""
    inside_jambs = (np.abs(u - centre) < half) & (v < bottom)
    head = v < spring
    r = np.sqrt(np.maximum(half * half - (u - centre) ** 2, 0))
    return inside_jambs & (~head | (v > spring - r))


def _fresco_field(c, h, m, seed):
    sky = c.texture("#8fb3d9", 2.0, 0.10)
    clouds = np.clip(c.noise(90, 4, seed=seed) * 1.6 + 0.1, 0, 1)[..., None]
    field = sky * (1 - clouds * 0.8) + rgb("#f6eedc") * clouds * 0.8
    warm = np.clip(1 - np.abs(h.Y + h.s + h.rise) / h.rise, 0, 1)[..., None]
    return field * (1 - 0.2 * warm) + rgb("#f3d9a0") * 0.2 * warm


def nave(seed, style="baroque", end="altar", pews=True, length=21, width=4.4):
    """The nave of a church looking east towards the high altar (a chapel when short)."""
    baroque = style == "baroque"
    c = Canvas(W, H, "#2a2118", seed)
    h = Hall(c, a=width, floor=1.8, spring=4.6 if baroque else 3.8, rise=3.2 if baroque else 4.4, z1=length,
             vy=250, focal=300)
    m = h.masks()
    # floor
    c.fill(m["floor"], tiles(h, 1.1, "#e4dac6", "#9a6a5a" if baroque else "#5a5248", diagonal=baroque))
    c.multiply(1 + 0.08 * c.noise(40, 3), m["floor"])
    # walls
    u, bay = h.bays(2.0, 4.5)
    v = h.Y
    plaster = c.texture("#f1e8d6" if baroque else "#b9ab93", 120, 0.03 if baroque else 0.10, octaves=2)
    if not baroque:
        joints = ((np.abs(((v + 10) / 0.45) % 1 - 0.5) > 0.46) |
                  (np.abs(((h.z + np.floor((v + 10) / 0.45) * 0.37) / 0.9) % 1 - 0.5) > 0.47))
        plaster = plaster * (1 - 0.18 * joints[..., None])
    c.fill(m["wall"], plaster)
    wall = m["wall"] > 0
    pilaster = wall & (u < 0.13)
    c.fill(pilaster.astype(np.float32), "#e6d7b8" if baroque else "#a3957e")
    capital = pilaster & (np.abs(v + h.s - 0.35) < 0.32)
    c.fill(capital.astype(np.float32), "#c9a25a" if baroque else "#8e816c")
    # arcade to the aisles (romanesque) or high windows (baroque)
    if baroque:
        reveal = wall & _arched(u, v, 0.56, 0.23, -h.s + 1.3, -h.s + 3.0)
        c.fill(reveal.astype(np.float32), "#d9ccb2")
        window = wall & _arched(u, v, 0.56, 0.18, -h.s + 1.35, -h.s + 2.9)
        c.fill(window.astype(np.float32), "#fffaf0")
        mullion = window & ((np.abs(u - 0.56) < 0.012) | (np.abs(((v + 20) / 0.4) % 1 - 0.5) > 0.47))
        c.fill(mullion.astype(np.float32), "#b8ab92")
        frame = wall & (np.abs(u - 0.56) < 0.17) & (v > -0.75) & (v < 0.95)
        c.fill(frame.astype(np.float32), "#b48a45")
        painting = wall & (np.abs(u - 0.56) < 0.15) & (v > -0.65) & (v < 0.85)
        c.fill(painting.astype(np.float32), c.linear(0, 200, 0, 330, "#6b4a33", "#2e1e15"))
        halo = painting & (np.hypot((u - 0.56) * 9, v + 0.25) < 0.22)
        c.fill(c.soft(halo.astype(np.float32), 1.5), "#e8c77e", 0.55)
        robe = painting & (np.abs(u - 0.56) < 0.04 + (v + 0.05) * 0.06) & (v > -0.05)
        c.fill(c.soft(robe.astype(np.float32), 1.5), "#8e3b2c", 0.6)
        dado = wall & (v > 1.15)
        c.fill(dado.astype(np.float32), c.texture("#b9a68a", 6, 0.15))
    else:
        opening = wall & _arched(u, v, 0.56, 0.42, -0.6, h.f + 0.01)
        aisle = c.linear(0, 150, 0, 420, "#3d342a", "#1e1915")
        c.fill(opening.astype(np.float32), aisle)
        clerestory = wall & _arched(u, v, 0.56, 0.09, -h.s + 0.7, -h.s + 1.6)
        c.fill(clerestory.astype(np.float32), "#f2ead2")
    # vault or ceiling
    if baroque:
        c.fill(m["vault"], _fresco_field(c, h, m, seed))
        ut, _ = h.bays(2.0, 4.5)
        rib = (m["vault"] > 0) & (ut < 0.14)
        c.fill(rib.astype(np.float32), "#eadfc6")
        edge = (m["vault"] > 0) & (np.abs(ut - 0.14) < 0.015)
        c.fill(edge.astype(np.float32), "#c9a25a")
        frame = (m["vault"] > 0) & (np.abs(h.X) > h.a * 0.72)
        c.fill(frame.astype(np.float32), "#ece2cc")
    else:
        vault = c.texture("#a89a83", 20, 0.12)
        c.fill(m["vault"], vault)
        ut, _ = h.bays(2.0, 4.5)
        rib = (m["vault"] > 0) & (ut < 0.08)
        c.fill(rib.astype(np.float32), "#8b7f6b")
    # end wall: apse and altar
    c.fill(m["end"], c.texture("#3b2a1c" if baroque else "#2f2920", 10, 0.2))
    ex, ey = h.project(0, 0, h.z1)
    scale = h.focal / h.z1
    apse = c.poly(arch_points(ex, ey - 2.6 * scale, 2.9 * scale, ey + h.f * scale))
    c.fill(apse, c.radial(ex, ey - 20, 90, "#f6dc9a" if baroque else "#d9b774", "#5b3c22" if baroque else "#3a2e22"))
    if end == "altar":
        _high_altar(c, ex, ey, scale, baroque)
    elif end == "window":
        c.fill(c.ellipse(ex, ey - 2.4 * scale, 1.3 * scale, 1.3 * scale), "#1f3a6b")
        for i in range(12):
            a = i * math.pi / 6
            c.fill(c.line_mask([(ex, ey - 2.4 * scale),
                                (ex + 1.3 * scale * math.cos(a), ey - 2.4 * scale + 1.3 * scale * math.sin(a))], 2),
                   "#c9b27a")
        c.glow(ex, ey - 2.4 * scale, 40, "#ffcf7a", 0.5)
    h.shade_depth(1.0, 0.55 if baroque else 0.45)
    # pews, far to near
    if pews:
        for z in np.arange(min(16.0, length - 5), 6.5, -1.1):
            for side in (-1, 1):
                x0, x1 = (0.7, 3.4) if side > 0 else (-3.4, -0.7)
                h.box(x0, x1, h.f - 0.8, h.f, z, z + 0.4, "#5a3823", "#3f2617", "#7a5438")
    # light falling from the windows
    for i in range(5):
        z = 4.5 + i * 4.5
        x, y = h.project(-h.a, -h.s + 2, z)
        x2, y2 = h.project(0.5, h.f, z + 3)
        beam = c.soft(c.poly([(x, y - 12), (x + 8, y + 12), (x2 + 30, y2), (x2 - 30, y2)]), 10)
        c.fill(beam, "#fff3cf", 0.10)
    c.glow(ex, ey, 260, "#ffd98a", 0.18 if baroque else 0.1)
    return c


def _high_altar(c, ex, ey, s, baroque):
    gold, deep = ("#d4ac5c", "#7a5226") if baroque else ("#b89660", "#5a4426")
    base_y = ey + 1.8 * s
    c.fill(c.rect(ex - 1.6 * s, base_y - 0.9 * s, ex + 1.6 * s, base_y), "#e9dcc0")
    c.fill(c.rect(ex - 1.6 * s, base_y - 1.0 * s, ex + 1.6 * s, base_y - 0.9 * s), gold)
    # retable: two pairs of columns, a painting and a crowning glory
    c.fill(c.rect(ex - 1.5 * s, ey - 3.6 * s, ex + 1.5 * s, base_y - 1.0 * s), deep)
    for dx in (-1.3, -0.95, 0.95, 1.3):
        col = c.rect(ex + dx * s - 0.1 * s, ey - 3.4 * s, ex + dx * s + 0.1 * s, base_y - 1.0 * s)
        c.fill(col, c.linear(ex + dx * s - 0.1 * s, 0, ex + dx * s + 0.1 * s, 0, "#f0d591", "#8a5f2a"))
    c.fill(c.poly(arch_points(ex, ey - 2.2 * s, 0.7 * s, base_y - 1.2 * s)), c.radial(ex, ey - 1.5 * s, 1.6 * s,
                                                                                   "#c07a4a", "#5a2b1e"))
    c.fill(c.ellipse(ex, ey - 1.6 * s, 0.22 * s, 0.26 * s), "#f0d7b0", 0.8)
    c.fill(c.poly([(ex - 0.35 * s, ey - 1.1 * s), (ex + 0.35 * s, ey - 1.1 * s), (ex + 0.5 * s, base_y - 1.25 * s),
                   (ex - 0.5 * s, base_y - 1.25 * s)]), "#3e5d9c", 0.85)
    c.fill(c.ellipse(ex, ey - 4.1 * s, 0.8 * s, 0.8 * s), "#f7df97", 0.9)
    for i in range(16):
        a = i * math.pi / 8
        c.fill(c.line_mask([(ex, ey - 4.1 * s), (ex + 1.2 * s * math.cos(a), ey - 4.1 * s + 1.2 * s * math.sin(a))],
                           1.6), gold, 0.8)
    c.glow(ex, ey - 4.1 * s, 60, "#ffe7a8", 0.6)
    for dx in (-1.1, -0.6, 0.6, 1.1):
        c.fill(c.rect(ex + dx * s - 2, base_y - 1.5 * s, ex + dx * s + 2, base_y - 1.0 * s), "#f4ecd8")
        c.glow(ex + dx * s, base_y - 1.55 * s, 8, "#ffd36b", 0.9)


def _stone(c, h, colour, course=0.42, length=0.8, amount=0.12, mortar=0.2):
    """Coursed ashlar in wall coordinates."""
    v = h.Y + 20
    row = np.floor(v / course)
    along = h.z + row * length * 0.5
    joints = (np.abs((v / course) % 1 - 0.5) > 0.45) | (np.abs((along / length) % 1 - 0.5) > 0.46)
    base = c.texture(colour, 12, amount)
    hue = (np.sin(row * 3.7 + np.floor(along / length) * 1.3) * 0.5 + 0.5)[..., None]
    base = base * (0.92 + 0.12 * hue)
    return base * (1 - mortar * joints[..., None])


def crypt(seed, centre="tomb"):
    """A low hall crypt on short columns, lit by candles."""
    c = Canvas(W, H, "#15110d", seed)
    h = Hall(c, a=3.0, floor=1.45, spring=0.75, rise=1.5, z1=13, vy=235, focal=300)
    m = h.masks()
    c.fill(m["floor"], c.texture("#6e6456", 30, 0.15))
    flag = (np.abs((h.z / 0.9) % 1 - 0.5) > 0.47) | (np.abs((h.X / 0.9) % 1 - 0.5) > 0.47)
    c.multiply(1 - 0.25 * flag.astype(np.float32), m["floor"])
    c.fill(m["wall"], _stone(c, h, "#8f8472"))
    u, bay = h.bays(1.0, 2.4)
    opening = (m["wall"] > 0) & _arched(u, h.Y, 0.55, 0.36, -0.1, h.f + 0.01)
    c.fill(opening.astype(np.float32), c.linear(0, 200, 0, 400, "#2a221b", "#120e0b"))
    c.fill(m["vault"], c.texture("#7d7362", 16, 0.14))
    ut, _ = h.bays(1.0, 2.4)
    rib = (m["vault"] > 0) & ((ut < 0.07) | (np.abs(np.abs(h.X) - (ut - 0.5) * 2 * h.a) < 0.08))
    c.fill(rib.astype(np.float32), "#a39682")
    c.fill(m["end"], _stone(c, h, "#6f6555"))
    ex, ey = h.project(0, 0, h.z1)
    s = h.focal / h.z1
    c.fill(c.poly(arch_points(ex, ey - 0.2 * s, 1.2 * s, ey + h.f * s)), c.radial(ex, ey, 60, "#c98c45", "#2a1c10"))
    h.shade_depth(1.0, 0.5)
    c.multiply(0.75)
    if centre == "tomb":
        h.box(-0.8, 0.8, h.f - 0.8, h.f, 5.0, 7.2, c.texture("#7a4a3e", 6, 0.2), "#5d372d", "#8a5a4a")
        h.box(-0.9, 0.9, h.f - 0.95, h.f - 0.8, 4.95, 7.25, "#8e5c4c", "#6d4236", "#a06a58")
        x0, y0 = h.project(-0.6, h.f - 0.6, 5.0)
        x1, y1 = h.project(0.6, h.f - 0.1, 5.0)
        c.fill(c.rect(x0, y0, x1, y1), "#6a3e33")
        c.fill(c.ellipse((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) * 0.12, (y1 - y0) * 0.3), "#c9a25a", 0.7)
    else:
        h.box(-0.5, 0.5, h.f - 1.1, h.f, 6.0, 6.6, "#6f6555", "#5a5244", "#857a68")
        x0, y0 = h.project(0, h.f - 1.1, 6.0)
        c.fill(c.rect(x0 - 14, y0 - 34, x0 + 14, y0), "#c9a25a")
        c.fill(c.rect(x0 - 10, y0 - 30, x0 + 10, y0 - 4), "#3b5a8a")
    for z, x in ((3.2, -1.8), (3.2, 1.8), (8.0, -1.6), (8.0, 1.6), (6.0, 0.0)):
        px, py = h.project(x, h.f - 0.9, z)
        if centre != "tomb" or x != 0.0:
            c.fill(c.rect(px - 1.5, py - 18 / z * 3, px + 1.5, py), "#efe4c8")
            c.glow(px, py - 20 / z * 3, 90 / z * 3, "#ffb862", 0.55)
    return c


def _books(c, h, top, bottom, shelf=0.42, width=0.11, seed=0):
    """Book spines on shelves in wall coordinates between heights top and bottom."""
    v = h.Y
    along = h.z / width
    idx = np.floor(along)
    row = np.floor((v - top) / shelf)
    r = np.sin(idx * 12.9898 + row * 78.233 + seed) * 43758.5453
    r = r - np.floor(r)
    palette = np.array([rgb(x) for x in ("#6e2a22", "#3d4f34", "#5b3a24", "#7d5a2a", "#2f3a52", "#8c6b3c",
                                         "#4a2d1f", "#9a7b4a")])
    colour = palette[(r * len(palette)).astype(int) % len(palette)]
    in_row = (v - top) / shelf % 1
    height = 0.62 + 0.3 * ((r * 7) % 1)
    book = (in_row > 1 - height * 0.92) & (in_row < 0.97)
    board = in_row >= 0.97
    band = book & (np.abs(in_row - (1 - height * 0.75)) < 0.03)
    gap = np.abs(along - idx - 0.5) > 0.46
    out = np.where(book[..., None], colour, rgb("#1b120b"))
    out = np.where(band[..., None], rgb("#c9a25a"), out)
    out = np.where((gap & book)[..., None], out * 0.6, out)
    out = np.where(board[..., None], rgb("#5a3a20"), out)
    inside = (v > top) & (v < bottom)
    return out, inside


def library(seed, view="hall"):
    """A baroque library hall: two tiers of shelves, a gallery, a painted ceiling."""
    c = Canvas(W, H, "#20160e", seed)
    h = Hall(c, a=4.0, floor=1.7, spring=3.9, rise=2.2, z1=17, vy=250 if view == "hall" else 200, focal=290)
    m = h.masks()
    c.fill(m["floor"], planks(h, 0.3, "#9a6a3c", "#7a4f2a"))
    c.fill(m["wall"], "#5a3a20")
    books, inside = _books(c, h, -3.7, 1.55, seed=seed)
    u, bay = h.bays(1.0, 3.0)
    case = (m["wall"] > 0) & inside & (u > 0.05)
    c.fill(case.astype(np.float32), books)
    post = (m["wall"] > 0) & (u <= 0.05)
    c.fill(post.astype(np.float32), c.linear(0, 0, 720, 0, "#7a5430", "#6a4526"))
    gallery = (m["wall"] > 0) & (np.abs(h.Y + 1.0) < 0.12)
    c.fill(gallery.astype(np.float32), "#6e4a2a")
    rail = (m["wall"] > 0) & (h.Y > -1.75) & (h.Y < -1.12) & (np.abs((h.z / 0.18) % 1 - 0.5) < 0.18)
    c.fill(rail.astype(np.float32), "#8a6038")
    top_rail = (m["wall"] > 0) & (np.abs(h.Y + 1.8) < 0.06)
    c.fill(top_rail.astype(np.float32), "#c9a25a")
    c.fill(m["vault"], _fresco_field(c, h, m, seed))
    frame = (m["vault"] > 0) & ((np.abs(h.X) > h.a * 0.8) | (h.z < 2.2) | (h.z > h.z1 - 1.5))
    c.fill(frame.astype(np.float32), "#efe3c8")
    gilt = (m["vault"] > 0) & (np.abs(np.abs(h.X) - h.a * 0.8) < 0.05)
    c.fill(gilt.astype(np.float32), "#c9a25a")
    c.fill(m["end"], books if False else "#5a3a20")
    ex, ey = h.project(0, 0, h.z1)
    s = h.focal / h.z1
    c.fill(c.poly(arch_points(ex, ey - 2.2 * s, 0.9 * s, ey + 0.4 * s)), c.linear(0, ey - 3 * s, 0, ey, "#fff8e6", "#cfdde6"))
    c.glow(ex, ey - 1.5 * s, 200, "#fff0c8", 0.25)
    h.shade_depth(1.0, 0.6)
    if view == "hall":
        for x, z in ((-2.0, 5.5), (2.0, 5.5)):
            gx, gy = h.project(x, h.f - 1.25, z)
            r = 0.42 * h.focal / z
            leg_x, leg_y = h.project(x, h.f, z)
            c.fill(c.rect(gx - 3, gy, gx + 3, leg_y), "#4a2d18")
            c.fill(c.ellipse(gx, leg_y, r * 0.8, r * 0.15), "#3a2414")
            sphere = c.ellipse(gx, gy, r, r)
            c.fill(sphere, c.radial(gx - r * 0.35, gy - r * 0.35, r * 1.6, "#e8d6a6", "#6b5530"))
            land = sphere * (c.noise(14, 3) > 0.1)
            c.fill(land, "#8a6a3a", 0.55)
            c.fill(c.line_mask([(gx - r * 1.1, gy + r * 0.3), (gx + r * 1.1, gy - r * 0.3)], 2), "#c9a25a")
        h.box(-1.2, 1.2, h.f - 0.85, h.f, 9.0, 10.2, "#5a3820", "#452a16", "#7a5434")
    else:
        for z in (5.0, 7.5):
            h.box(-3.6, -2.8, h.f - 1.1, h.f, z, z + 0.7, "#5a3820", "#452a16", "#8a6440")
    return c


def cloister(seed, left="doors"):
    """A vaulted cloister walk, the arcade open to the sunlit garth on the right."""
    c = Canvas(W, H, "#2a241c", seed)
    h = Hall(c, a=1.7, floor=1.6, spring=1.3, rise=1.4, z1=26, vx=300, vy=240, focal=250)
    m = h.masks()
    bay_u, bay = h.bays(1.0, 2.6)
    sun = ((h.X > -1.2) & (np.abs(((h.z + (h.X - 1.7) * 0.8) / 2.6) % 1 - 0.55) < 0.3)).astype(np.float32)
    floor = c.texture("#a89a82", 25, 0.12)
    c.fill(m["floor"], floor * (0.85 + 0.22 * c.soft(sun, 2)[..., None]))
    left_wall = (m["wall"] > 0) & h.left
    right_wall = (m["wall"] > 0) & ~h.left
    c.fill(left_wall.astype(np.float32), c.texture("#d8ccb2", 60, 0.06))
    c.fill(right_wall.astype(np.float32), _stone(c, h, "#c2b498", 0.5, 0.9))
    openings = right_wall & _arched(bay_u, h.Y, 0.5, 0.38, -0.3, 0.9)
    garth = c.linear(0, 120, 0, 330, "#cfe2ee", "#f3efe0") * 1.0
    green = c.texture("#6f9a4e", 20, 0.2)
    y_horizon = h.Y < 0.4
    c.fill(openings.astype(np.float32), np.where(y_horizon[..., None], garth, green))
    foliage = openings & (h.Y > -0.2 + 0.5 * c.noise(10, 3)) & (h.Y < 0.6)
    c.fill(foliage.astype(np.float32), c.texture("#4f7a3a", 6, 0.3))
    colonnette = openings & (np.abs(bay_u - 0.5) < 0.025)
    c.fill(colonnette.astype(np.float32), "#d8ccb2")
    sill = right_wall & (h.Y >= 0.9) & (h.Y < 1.05)
    c.fill(sill.astype(np.float32), "#b3a589")
    if left == "doors":
        door = left_wall & _arched(bay_u, h.Y, 0.5, 0.3, 0.0, h.f) & (np.floor(h.z / 2.6) % 3 == 1)
        c.fill(door.astype(np.float32), c.texture("#5a3a22", 4, 0.2, stretch=(0.2, 4)))
    else:
        slab = left_wall & (np.abs(bay_u - 0.5) < 0.16) & (h.Y > -0.6) & (h.Y < 1.2)
        c.fill(slab.astype(np.float32), c.texture("#9a8e78", 6, 0.18))
        relief = slab & (np.abs(bay_u - 0.5) < 0.1) & (h.Y > -0.4) & (h.Y < 0.6)
        c.fill(relief.astype(np.float32), "#857a65", 0.7)
    c.fill(m["vault"], c.texture("#e4d9c2", 50, 0.06))
    rib = (m["vault"] > 0) & ((bay_u < 0.05) | (np.abs(np.abs(h.X) - np.abs(bay_u - 0.5) * 2 * h.a) < 0.05))
    c.fill(rib.astype(np.float32), "#b3a589")
    c.fill(m["end"], c.texture("#cfc2a6", 30, 0.1))
    h.shade_depth(1.0, 0.55)
    return c


def hall_with_tables(seed, kind="refectory"):
    """A refectory (long tables) or chapter house (benches round the walls), vaulted."""
    c = Canvas(W, H, "#231b14", seed)
    h = Hall(c, a=4.6, floor=1.7, spring=2.6, rise=2.6, z1=16, vy=225, focal=300)
    m = h.masks()
    c.fill(m["floor"], tiles(h, 0.8, "#b8a587", "#8d7a5e"))
    c.fill(m["wall"], c.texture("#e0d0b0", 80, 0.05, 2))
    u, bay = h.bays(1.2, 3.2)
    wall = m["wall"] > 0
    window = wall & _arched(u, h.Y, 0.5, 0.2, -1.5, -0.1)
    c.fill(window.astype(np.float32), "#fbf4e2")
    pier = wall & (u < 0.08)
    c.fill(pier.astype(np.float32), "#cdbf9f")
    c.fill(m["vault"], c.texture("#efe6d2", 60, 0.05, 2))
    rib = (m["vault"] > 0) & ((u < 0.04) | (np.abs(np.abs(h.X) - np.abs(u - 0.5) * 2 * h.a) < 0.06))
    c.fill(rib.astype(np.float32), "#b9a888")
    c.fill(m["end"], c.texture("#e3d6bb", 40, 0.06))
    ex, ey = h.project(0, 0, h.z1)
    s = h.focal / h.z1
    s = s * 1.6
    panel = c.rect(ex - 3.2 * s, ey - 2.1 * s, ex + 3.2 * s, ey - 0.2 * s)
    c.fill(panel, c.texture("#b08a5e", 10, 0.15))
    for i in range(13):
        fx = ex + (i - 6) * 0.45 * s
        c.fill(c.ellipse(fx, ey - 1.45 * s, 0.12 * s, 0.14 * s), "#e8c9a0")
        c.fill(c.rect(fx - 0.15 * s, ey - 1.3 * s, fx + 0.15 * s, ey - 0.7 * s),
               ["#7a2e24", "#2e4a7a", "#6b6a2e", "#8a5a2a"][i % 4])
    c.fill(c.rect(ex - 3.0 * s, ey - 0.75 * s, ex + 3.0 * s, ey - 0.45 * s), "#f2eadb")
    h.shade_depth(1.0, 0.6)
    if kind == "refectory":
        for side in (-1, 1):
            x0, x1 = (1.2, 2.6) if side > 0 else (-2.6, -1.2)
            bx0, bx1 = (x1 + 0.3, x1 + 0.7) if side > 0 else (x0 - 0.7, x0 - 0.3)
            h.box(bx0, bx1, h.f - 0.45, h.f, 4.0, 14.0, "#5a3920", "#4a2f1a", "#7a5230")
            h.box(x0, x1, h.f - 0.78, h.f, 4.0, 14.0, "#4a2f1a", "#e9e1cf", "#f1eadb")
    else:
        for side in (-1, 1):
            x0, x1 = (3.8, 4.6) if side > 0 else (-4.6, -3.8)
            h.box(x0, x1, h.f - 0.5, h.f, 2.0, 15.0, "#b3a589", "#9a8d72", "#c9bb9c")
        lx, ly = h.project(0, h.f - 1.0, 8)
        c.fill(c.rect(lx - 12, ly, lx + 12, ly + 40), "#6b4527")
        c.fill(c.poly([(lx - 18, ly), (lx + 18, ly), (lx + 12, ly - 8), (lx - 12, ly - 8)]), "#8a6038")
    for i in range(4):
        z = 1.2 + i * 3.2 + 1.6
        for side in (-1, 1):
            x0, y0 = h.project(side * h.a, -1.0, z)
            x1, y1 = h.project(side * 1.0, h.f, z + 1.5)
            c.fill(c.soft(c.poly([(x0, y0 - 20), (x0, y0 + 20), (x1 + 25, y1), (x1 - 25, y1)]), 10), "#fff3d6", 0.08)
    return c


def gallery_room(seed, theme="modern", cases=3, walls="panels", wall_colour="#7a3b34"):
    """An exhibition room: spot-lit vitrines and panels (modern) or a dark treasury."""
    modern = theme == "modern"
    c = Canvas(W, H, "#1a1816", seed)
    h = Hall(c, a=4.5, floor=1.6, spring=1.9, z1=14, vy=230, focal=300, flat_ceiling=True)
    m = h.masks()
    if modern:
        c.fill(m["floor"], planks(h, 0.22, "#a58862", "#8d714f"))
        c.fill(m["wall"], c.texture(wall_colour, 100, 0.03, 2))
        c.fill(m["vault"], "#f3f0ea")
        c.fill(m["end"], "#ded6c6")
    else:
        c.fill(m["floor"], c.texture("#3a3530", 20, 0.1))
        c.fill(m["wall"], c.texture("#283444", 60, 0.08))
        c.fill(m["vault"], "#1c1f24")
        c.fill(m["end"], "#22303f")
    u, bay = h.bays(0.8, 3.3)
    wall = m["wall"] > 0
    if walls == "presses":
        press = wall & (h.Y > -0.9)
        c.fill(press.astype(np.float32), c.texture("#6b4527", 4, 0.15, stretch=(0.3, 3)))
        door = press & (np.abs(((h.z / 0.9) % 1) - 0.5) < 0.42) & (h.Y > -0.75) & (h.Y < h.f - 0.15)
        c.fill(door.astype(np.float32), "#7a5232")
        knob = press & (np.abs(((h.z / 0.9) % 1) - 0.5) < 0.03) & (np.abs(h.Y - 0.3) < 0.05)
        c.fill(knob.astype(np.float32), "#c9a25a")
        cornice = wall & (np.abs(h.Y + 0.95) < 0.07)
        c.fill(cornice.astype(np.float32), "#4a2d18")
    if walls == "panels":
        panel = wall & (np.abs(u - 0.5) < 0.3) & (h.Y > -1.3) & (h.Y < 0.5)
        c.fill(panel.astype(np.float32), "#efe8da" if modern else "#e4d3a8")
        lines = panel & (np.abs(u - 0.5) < 0.25) & (h.Y > -0.6) & (((h.Y + 5) / 0.12) % 1 < 0.35)
        c.fill(lines.astype(np.float32), "#8a8276" if modern else "#6a5a3a")
        head = panel & (h.Y < -0.75) & (h.Y > -1.15) & (np.abs(u - 0.5) < 0.25)
        c.fill(head.astype(np.float32), "#c69c58")
    elif walls == "portraits":
        frame = wall & (np.abs(u - 0.5) < 0.2) & (h.Y > -1.5) & (h.Y < 0.3)
        c.fill(frame.astype(np.float32), "#b48a45")
        canvas_ = wall & (np.abs(u - 0.5) < 0.17) & (h.Y > -1.38) & (h.Y < 0.18)
        c.fill(canvas_.astype(np.float32), c.linear(0, 150, 0, 300, "#4a3326", "#1e1410"))
        face = canvas_ & (np.hypot((u - 0.5) * 12, (h.Y + 0.85) * 4.5) < 1)
        c.fill(c.soft(face.astype(np.float32), 1), "#d8b08a", 0.8)
        robe = canvas_ & (h.Y > -0.55) & (np.abs(u - 0.5) < 0.06 + (h.Y + 0.55) * 0.12)
        c.fill(c.soft(robe.astype(np.float32), 1), "#1e1a22", 0.9)
    if modern:
        track = (m["vault"] > 0) & (np.abs(np.abs(h.X) - 2.2) < 0.05)
        c.fill(track.astype(np.float32), "#3a3530")
    h.shade_depth(1.0, 0.7 if modern else 0.5)
    for i in range(6):
        z = 0.8 + i * 3.3 + 1.6
        for side in (-1, 1):
            px, py = h.project(side * h.a, -0.5, z)
            c.glow(px, py, 170 / z * 2, "#fff4dc" if modern else "#ffd99a", 0.25 if modern else 0.35)
    spots = [(-2.2, 5.0), (2.2, 5.0), (0.0, 8.5), (-2.4, 10.5), (2.4, 10.5)][:cases]
    for x, z in sorted(spots, key=lambda p: -p[1]):
        h.box(x - 0.45, x + 0.45, h.f - 0.9, h.f, z, z + 0.9, "#2a2622" if not modern else "#d8d0c0",
              "#1e1b18" if not modern else "#c2b9a8", "#3a342e" if not modern else "#efe9de")
        gx0, gy0 = h.project(x - 0.42, h.f - 1.75, z)
        gx1, gy1 = h.project(x + 0.42, h.f - 0.9, z)
        glass = c.rect(gx0, gy0, gx1, gy1)
        c.fill(glass, "#dfeaf0", 0.18)
        cx, cy = (gx0 + gx1) / 2, gy1
        r = (gx1 - gx0) * 0.22
        c.fill(c.ellipse(cx, cy - r * 1.2, r, r * 1.2), "#d9b45e" if not modern else "#8a6a4a")
        c.glow(cx, cy - r, r * 5, "#ffe2a0", 0.45)
        c.fill(c.line_mask([(gx0, gy0), (gx1, gy0), (gx1, gy1), (gx0, gy1), (gx0, gy0)], 1), "#ffffff", 0.4)
    return c


def stalls(seed):
    """Carved choir stalls along both walls of a gallery, seen down its length."""
    c = Canvas(W, H, "#1c140d", seed)
    h = Hall(c, a=2.6, floor=1.5, spring=3.0, rise=1.6, z1=12, vy=210, focal=270)
    m = h.masks()
    c.fill(m["floor"], planks(h, 0.25, "#7d5634", "#6a4628"))
    c.fill(m["wall"], c.texture("#e6dbc5", 80, 0.05, 2))
    u, bay = h.bays(0.4, 0.9)
    wall = m["wall"] > 0
    back = wall & (h.Y > -0.9)
    c.fill(back.astype(np.float32), c.texture("#6b4527", 6, 0.15, stretch=(0.3, 3)))
    niche = back & _arched(u, h.Y, 0.5, 0.34, -0.45, 0.6)
    c.fill(niche.astype(np.float32), "#4a2d18")
    crest = wall & (np.abs(h.Y + 0.95) < 0.08)
    c.fill(crest.astype(np.float32), "#c9a25a")
    c.fill(m["vault"], c.texture("#efe6d2", 60, 0.05, 2))
    c.fill(m["end"], c.texture("#d9ccb2", 40, 0.05))
    ex, ey = h.project(0, 0, h.z1)
    s = h.focal / h.z1
    for i in range(-6, 7):
        ph = (2.4 - abs(i) * 0.18) * s
        c.fill(c.rect(ex + i * 0.25 * s - 0.09 * s, ey - ph, ex + i * 0.25 * s + 0.09 * s, ey + 0.2 * s),
               c.linear(ex + i * 0.25 * s - 0.09 * s, 0, ex + i * 0.25 * s + 0.09 * s, 0, "#e2e0da", "#8a8780"))
    h.shade_depth(1.0, 0.6)
    for side in (-1, 1):
        x0, x1 = (1.6, 2.6) if side > 0 else (-2.6, -1.6)
        h.box(x0, x1, h.f - 0.55, h.f - 0.45, 1.5, 11.0, "#7a5232", "#5a3920", "#9a6a42")
    return c


def pulpit(seed):
    """A baroque pulpit on a pier: the basket, its stair and the sounding board over it."""
    c = Canvas(W, H, "#2a2118", seed)
    c.fill(np.ones((c.H, c.W), np.float32), c.linear(0, 0, 720, 0, "#c9bca2", "#7d705a"))
    c.multiply(1 + 0.03 * c.noise(80, 2))
    c.fill(c.rect(300, 0, 470, 480), c.linear(300, 0, 470, 0, "#d8cbb0", "#a3957a"))
    c.fill(c.rect(300, 60, 470, 80), "#c9a25a")
    c.fill(c.poly(arch_points(120, 140, 60, 330)), c.linear(0, 80, 0, 330, "#fffaf0", "#d8e4ea"))
    gold = "#d4ac5c"
    board = c.poly([(250, 118), (520, 118), (500, 150), (270, 150)])
    c.fill(board, c.linear(250, 0, 520, 0, "#f6efe0", "#c9bb9c"))
    c.fill(c.rect(250, 112, 520, 120), gold)
    for k in range(7):
        x = 270 + k * 38
        c.fill(c.poly([(x, 150), (x + 19, 150), (x + 9, 170)]), gold)
    c.fill(c.poly([(355, 112), (415, 112), (385, 40)]), gold)
    c.fill(c.ellipse(385, 34, 10, 10), gold)
    basket = c.poly([(280, 250), (490, 250), (470, 360), (430, 400), (340, 400), (300, 360)])
    c.fill(basket, c.linear(280, 0, 490, 0, "#e6c77e", "#8a5f2a"))
    c.fill(c.rect(272, 240, 498, 254), gold)
    for k, x in enumerate((315, 385, 455)):
        c.fill(c.ellipse(x, 305, 24, 30), ["#8e3b2c", "#3e5d9c", "#6b7a3a"][k], 0.85)
        c.fill(c.ellipse(x, 292, 9, 10), "#e8c4a0")
        c.fill(c.ellipse(x, 305, 27, 33) - c.ellipse(x, 305, 24, 30), gold)
    c.fill(c.poly([(340, 400), (430, 400), (395, 450), (375, 450)]), gold)
    stair = c.poly([(120, 480), (160, 480), (300, 300), (280, 270)])
    c.fill(stair, "#6b4527")
    for k in range(8):
        y = 300 + k * 22
        x = 300 - k * 22
        c.fill(c.rect(x - 4, y - 40, x, y), gold)
    c.glow(150, 200, 320, "#fff4d8", 0.2)
    return c


def organ(seed):
    """A baroque organ case on the west gallery: pipe towers, carved wings, the balustrade."""
    c = Canvas(W, H, "#2a2118", seed)
    c.fill(np.ones((c.H, c.W), np.float32), c.linear(0, 0, 0, 480, "#e9dfc9", "#a89a7e"))
    c.fill(c.rect(0, 0, 720, 60), c.texture("#8fb3d9", 40, 0.1))
    gold, case = "#d4ac5c", "#5a3a22"
    c.fill(c.rect(120, 90, 600, 380), c.texture(case, 6, 0.15))
    towers = [(150, 90, 240, 150), (250, 130, 330, 200), (330, 70, 390, 150), (390, 130, 470, 200), (480, 90, 570, 150)]
    for x0, top, x1, bottom in towers:
        c.fill(c.rect(x0, top, x1, 380), c.texture("#6b4527", 6, 0.15))
        n = max(4, int((x1 - x0) / 13))
        for k in range(n):
            px = x0 + 6 + k * (x1 - x0 - 12) / (n - 1)
            length = (bottom - top) + 90 + 40 * math.cos(k / (n - 1) * math.pi * 2)
            c.fill(c.rect(px - 4.5, top + 20, px + 4.5, top + 20 + length),
                   c.linear(px - 4.5, 0, px + 4.5, 0, "#f0efea", "#8a8780"))
            c.fill(c.ellipse(px, top + 20 + length - 14, 3.5, 2), "#2a2622")
        c.fill(c.rect(x0 - 4, top, x1 + 4, top + 16), gold)
        c.fill(c.poly([(x0, top), (x1, top), ((x0 + x1) / 2, top - 28)]), gold)
    c.fill(c.ellipse(360, 50, 22, 22), gold)
    c.fill(c.rect(0, 380, 720, 480), c.texture("#e6dbc5", 40, 0.05))
    for x in range(0, 720, 28):
        c.fill(c.rect(x + 8, 395, x + 18, 470), "#cdbf9f")
        c.fill(c.ellipse(x + 13, 430, 8, 10), "#d9ccb2")
    c.fill(c.rect(0, 380, 720, 396), gold)
    c.glow(360, 200, 300, "#fff2cc", 0.15)
    return c
