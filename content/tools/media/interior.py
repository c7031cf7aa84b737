"""Interiors in one-point perspective: every pixel is a ray from the eye that hits the floor, a
side wall, the vault or the end wall of a hall; the surfaces are painted by functions of their own
coordinates (metres along the hall, height, angle round the vault), so bays, windows, shelves and
floor tiles all recede correctly. Furniture is drawn over it, far to near, by projecting boxes."""

import numpy as np

from media.canvas import rgb


class Hall:
    """A hall of half-width a, floor f below the eye, vault springing s above it, end wall at depth z1.

    Screen: x = vx + X * focal / z, y = vy + Y * focal / z (Y grows downwards).
    """

    def __init__(self, canvas, a=4.0, floor=1.7, spring=3.5, rise=None, z1=30.0, vx=None, vy=None, focal=None,
                 flat_ceiling=False):
        self.c = canvas
        self.a, self.f, self.s, self.z1 = a, floor, spring, z1
        self.rise = a if rise is None else rise
        self.vx = canvas.width / 2 if vx is None else vx
        self.vy = canvas.height * 0.5 if vy is None else vy
        self.focal = focal or canvas.width * 0.42
        self.flat = flat_ceiling
        self._cast()

    def project(self, X, Y, z):
        return self.vx + X * self.focal / z, self.vy + Y * self.focal / z

    def _cast(self):
        c = self.c
        dx = (c.X - self.vx) / self.focal
        dy = (c.Y - self.vy) / self.focal
        big = np.float32(1e9)
        # floor: Y = f
        z_floor = np.where(dy > 1e-6, self.f / np.maximum(dy, 1e-6), big)
        # side walls: X = +-a
        z_wall = np.where(np.abs(dx) > 1e-6, self.a / np.maximum(np.abs(dx), 1e-6), big)
        y_wall = dy * z_wall
        z_wall = np.where((y_wall <= self.f) & (y_wall >= -self.s), z_wall, big)
        # vault: X^2 + ((Y + s) / k)^2 = a^2 with Y < -s (k stretches a semicircle to the rise)
        k = self.rise / self.a
        if self.flat:
            z_vault = np.where(dy < -1e-6, -self.s / np.minimum(dy, -1e-6), big)
        else:
            A = dx * dx + (dy / k) ** 2
            B = 2 * dy * self.s / (k * k)
            C = (self.s / k) ** 2 - self.a * self.a
            disc = np.maximum(B * B - 4 * A * C, 0)
            z_vault = (-B + np.sqrt(disc)) / (2 * A + 1e-9)
            z_vault = np.where(dy * z_vault < -self.s, z_vault, big)
        z = np.minimum(np.minimum(z_floor, z_wall), z_vault)
        end = z > self.z1
        z = np.where(end, self.z1, z)
        self.kind = np.select([end, z == z_floor, z == z_wall], [3, 0, 1], 2)  # 0 floor 1 wall 2 vault 3 end
        self.z = z
        self.X = dx * z
        self.Y = dy * z
        self.left = dx < 0

    def masks(self):
        return {name: (self.kind == i).astype(np.float32) for i, name in enumerate(("floor", "wall", "vault", "end"))}

    def bays(self, z0, spacing):
        """Position inside the current bay (0..1) and the bay number, from depth."""
        t = (self.z - z0) / spacing
        return t - np.floor(t), np.floor(t)

    def shade_depth(self, near=1.0, far=0.35, fog="#000000", fog_amount=0.0, corners=0.3):
        """Darkens (or fogs) with distance, so the far end sits back, and shades the corners."""
        t = np.clip((self.z - 1.5) / (self.z1 - 1.5), 0, 1)
        self.c.multiply(near + (far - near) * t)
        d = np.select([self.kind == 0, self.kind == 1, self.kind == 3],
                      [self.a - np.abs(self.X), np.minimum(self.f - self.Y, self.Y + self.s + 0.6),
                       np.minimum(self.a - np.abs(self.X), self.f - self.Y)], 3.0)
        self.c.multiply(1 - corners * np.exp(-np.maximum(d, 0) / 0.6))
        if fog_amount:
            self.c.fill(t * fog_amount, fog)

    def box(self, x0, x1, y0, y1, z0, z1, front, side, top=None):
        """A box seen from the eye: its front face, the side facing the centre line and its top."""
        c = self.c
        fx0, fy0 = self.project(x0, y0, z0)
        fx1, fy1 = self.project(x1, y1, z0)
        bx0, by0 = self.project(x0, y0, z1)
        bx1, by1 = self.project(x1, y1, z1)
        if top is not None and y0 > 0:  # top visible when below the eye
            c.fill(c.poly([(fx0, fy0), (fx1, fy0), (bx1, by0), (bx0, by0)]), top)
        if x1 < 0:  # right side visible
            c.fill(c.poly([(fx1, fy0), (bx1, by0), (bx1, by1), (fx1, fy1)]), side)
        elif x0 > 0:
            c.fill(c.poly([(fx0, fy0), (bx0, by0), (bx0, by1), (fx0, fy1)]), side)
        c.fill(c.rect(fx0, fy0, fx1, fy1), front)
        return (fx0, fy0, fx1, fy1)


def tiles(h, size=1.0, c0="#d8cdb8", c1="#6d5a45", diagonal=False):
    """A chequered floor (field over the whole canvas; use with the floor mask)."""
    u, v = h.X, h.z
    if diagonal:
        u, v = (u + v) / 1.414, (v - u) / 1.414
    check = ((np.floor(u / size) + np.floor(v / size)) % 2)[..., None]
    return rgb(c0) * (1 - check) + rgb(c1) * check


def planks(h, width=0.25, c0="#8a5a32", c1="#6e4524"):
    """A wooden floor running down the hall."""
    lane = np.floor(h.X / width)
    shade = np.sin(lane * 12.9898 + 78.233) * 43758.5453
    shade = (shade - np.floor(shade))[..., None]
    base = rgb(c0) * (1 - shade) + rgb(c1) * shade
    seam = (np.abs((h.X / width) - np.round(h.X / width)) < 0.04)[..., None]
    return base * (1 - 0.35 * seam)
