"""Outdoor scenes: sky, distant hills and a ground plane in perspective, with trees and buildings
standing on it. Ground patterns (lawns, paths, beds, vine and lavender rows, hedges) are functions
of ground coordinates, so they recede to the horizon."""

import math

import numpy as np

from media.canvas import rgb, mix

W, H = 720, 480


class Ground:
    """The eye is `eye` metres above a flat ground; the horizon is at screen height vy."""

    def __init__(self, canvas, eye=1.7, vy=230, vx=None, focal=420):
        self.c, self.eye, self.vy, self.focal = canvas, eye, vy, focal
        self.vx = canvas.width / 2 if vx is None else vx
        dy = np.maximum(canvas.Y - vy, 1e-3)
        self.z = eye * focal / dy
        self.X = (canvas.X - self.vx) * self.z / focal
        self.below = (canvas.Y > vy).astype(np.float32)

    def project(self, X, Y, z):
        """Screen point of (X, height Y above ground, depth z)."""
        return self.vx + X * self.focal / z, self.vy + (self.eye - Y) * self.focal / z

    def scale(self, z):
        return self.focal / z


def sky(c, vy, top="#6d9cc9", low="#e9eef0", clouds=0.55, warm=False):
    c.fill(np.ones((c.H, c.W), np.float32), c.linear(0, 0, 0, vy + 30, top, low))
    n = c.noise(140, 5, stretch=(2.2, 1.0))
    cloud = np.clip((n + clouds - 0.55) * 2.2, 0, 1) * np.clip(1 - c.Y / (vy + 40), 0, 1)
    shade = np.clip(c.noise(60, 3) * 0.5 + 0.5, 0, 1)
    colour = mix("#ffffff", "#c9cdd6", 0.45) * (1 - shade[..., None] * 0.35) + rgb("#ffffff") * shade[..., None] * 0.35
    c.fill(cloud, colour, 0.85)
    if warm:
        c.glow(c.width * 0.78, vy - 70, 380, "#ffcf8a", 0.3)


def hills(c, vy, layers=(("#8aa3b5", 40, 0.0), ("#6f8f6a", 22, 18)), seed=0):
    """Far ridges as soft silhouettes, the farthest bluest."""
    rng = np.random.default_rng(seed)
    xs = np.arange(c.W) / 2.0
    for colour, height, offset in layers:
        ridge = np.zeros_like(xs)
        for k in range(1, 6):
            ridge += np.sin(xs / (180.0 / k) + rng.uniform(0, 6.28)) * height / (k * 1.4)
        top = vy + offset - height * 0.6 - ridge
        mask = (c.Y > top[None, :]).astype(np.float32) * (c.Y < vy + offset + 40)
        c.fill(mask, c.texture(colour, 40, 0.06))


def lawn(c, g, colour="#6f9a4e", mow=True):
    base = c.texture(colour, 30, 0.18)
    if mow:
        stripe = (np.floor(g.X / 3.0) % 2)[..., None]
        base = base * (0.94 + 0.08 * stripe)
    far = np.clip(g.z / 120.0, 0, 1)[..., None]
    return base * (1 - far) + mix(colour, "#a7b8a8", 0.6) * far


def tree(c, x, base_y, size, kind="round", colour="#3f6a32", light=(-0.5, -0.6)):
    """A tree standing at screen point (x, base_y), size in pixels of the crown radius."""
    rng = c.rng
    trunk_h = size * (1.1 if kind != "cypress" else 0.4)
    c.fill(c.poly([(x - size * 0.09, base_y), (x + size * 0.09, base_y), (x + size * 0.05, base_y - trunk_h),
                   (x - size * 0.05, base_y - trunk_h)]), "#4a3422")
    c.fill(c.soft(c.ellipse(x + size * 0.3, base_y, size * 0.9, size * 0.18), 3), "#000000", 0.25)
    if kind == "cypress":
        blobs = [(0, -size * (0.6 + i * 0.45), size * (0.35 - i * 0.04), size * 0.5) for i in range(6)]
    elif kind == "cone":
        blobs = [(0, -size * (0.4 + i * 0.35), size * (0.9 - i * 0.17), size * 0.4) for i in range(5)]
    else:
        blobs = [(rng.uniform(-0.55, 0.55) * size, -trunk_h - rng.uniform(0.1, 0.9) * size,
                  rng.uniform(0.45, 0.7) * size, rng.uniform(0.4, 0.6) * size) for _ in range(7)]
    crown = np.zeros((c.H, c.W), np.float32)
    for dx, dy, rx, ry in blobs:
        crown = np.maximum(crown, c.ellipse(x + dx, base_y + dy, rx, ry))
    edge_noise = c.noise(max(2, size / 8), 2)
    ragged = np.clip((c.soft(crown, max(1, size / 12)) - 0.5 + 0.35 * edge_noise) * 4 + 0.5, 0, 1) * \
        (c.soft(crown, max(1, size / 12)) > 0.05)
    cy = base_y - trunk_h - size * 0.4
    lit = np.clip(((c.X - x) * light[0] + (c.Y - cy) * light[1]) / (size * 1.2) + 0.5, 0, 1)
    leaf = rgb(colour) * (0.55 + 0.7 * lit[..., None]) * (1 + 0.25 * c.noise(max(2, size / 10), 2)[..., None])
    c.fill(ragged, leaf)


def onion(c, x, y, r, colour="#4a6a5a"):
    """A baroque onion dome with lantern and cross, its base centred at (x, y)."""
    left = []
    for hgt in np.linspace(0, 1, 40):
        w = math.sin(math.pi * (0.25 + 0.75 * hgt)) ** (1 + 1.5 * hgt)
        left.append((x - r * w, y - hgt * r * 2.6))
    right = [(2 * x - px, py) for px, py in reversed(left)]
    c.fill(c.poly(left + right), c.linear(x - r, 0, x + r, 0, mix(colour, "#ffffff", 0.35), mix(colour, "#000000", 0.45)))
    c.fill(c.rect(x - r * 0.9, y - r * 0.12, x + r * 0.9, y + r * 0.05), "#c9a25a")
    c.fill(c.rect(x - r * 0.05, y - r * 3.4, x + r * 0.05, y - r * 2.5), "#c9a25a")
    c.fill(c.rect(x - r * 0.22, y - r * 3.15, x + r * 0.22, y - r * 3.06), "#c9a25a")
    c.fill(c.ellipse(x, y - r * 2.55, r * 0.12, r * 0.12), "#c9a25a")


def sunlit(c, mask, x0, x1, light=1.08, shade=0.78):
    """Light falling from the left across a facade between screen x0 and x1."""
    t = np.clip((c.X - x0) / max(1.0, x1 - x0), 0, 1)
    c.multiply(light + (shade - light) * t, mask)


def meadow(c, g, seed_colour="#f4e27a", density=0.55, near=18):
    """Flowers and tufts in the grass near the viewer."""
    n = c.noise(2.5, 2)
    flowers = (n > density) * g.below * (g.z < near)
    c.fill(flowers.astype(np.float32), seed_colour, 0.85)
    tufts = (c.noise(4, 2) > 0.5) * g.below * (g.z < near * 0.7)
    c.fill(tufts.astype(np.float32), "#3f6a2e", 0.5)
