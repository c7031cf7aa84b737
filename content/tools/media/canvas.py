"""A small raster painter: shapes are drawn as antialiased masks (PIL at a supersampled size) and
composited onto a float RGB array, so gradients, textures and light can be applied per pixel.

Coordinates are in picture units (the size the picture is saved at); the canvas keeps SS pixels
per unit while drawing and is reduced once at the end.
"""

import math
import os
import random

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 2

_FONTS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))),
                      "assets", "fonts")
SERIF = os.path.join(_FONTS, "NotoSerif-Regular.ttf")
SERIF_BOLD = os.path.join(_FONTS, "NotoSerif-Bold.ttf")
SANS = os.path.join(_FONTS, "NotoSans-Regular.ttf")
SANS_BOLD = os.path.join(_FONTS, "NotoSans-Bold.ttf")
SANS_ITALIC = os.path.join(_FONTS, "NotoSans-Italic.ttf")


def rgb(colour):
    """'#rrggbb' or (r, g, b) in 0..255 as a float array in 0..1."""
    if isinstance(colour, str):
        colour = colour.lstrip("#")
        return np.array([int(colour[i:i + 2], 16) for i in (0, 2, 4)], np.float32) / 255.0
    return np.asarray(colour, np.float32)


def mix(a, b, t):
    return rgb(a) * (1 - t) + rgb(b) * t


def hexof(colour):
    c = np.clip(np.asarray(colour) * 255 + 0.5, 0, 255).astype(int)
    return "#%02x%02x%02x" % tuple(c)


class Canvas:
    def __init__(self, width, height, background="#000000", seed=0):
        self.width, self.height = width, height
        self.W, self.H = width * SS, height * SS
        self.img = np.empty((self.H, self.W, 3), np.float32)
        self.img[:] = rgb(background)
        self.rng = random.Random(seed)
        self.nrng = np.random.default_rng(seed)
        ys, xs = np.mgrid[0:self.H, 0:self.W].astype(np.float32)
        self.X, self.Y = xs / SS, ys / SS

    # --- masks -----------------------------------------------------------------------------

    def mask(self, draw):
        """A float mask from a function that draws white onto a PIL draw object in unit coordinates."""
        image = Image.new("L", (self.W, self.H), 0)
        draw(_UnitDraw(ImageDraw.Draw(image)))
        return np.asarray(image, np.float32) / 255.0

    def poly(self, points):
        return self.mask(lambda d: d.polygon(points))

    def rect(self, x0, y0, x1, y1):
        return self.mask(lambda d: d.rectangle((x0, y0, x1, y1)))

    def ellipse(self, cx, cy, rx, ry):
        return self.mask(lambda d: d.ellipse((cx - rx, cy - ry, cx + rx, cy + ry)))

    def line_mask(self, points, width):
        return self.mask(lambda d: d.line(points, width=width, joint="curve"))

    def soft(self, mask, radius):
        """The mask blurred by radius units (soft shadows, glows)."""
        image = Image.fromarray(np.uint8(np.clip(mask, 0, 1) * 255))
        return np.asarray(image.filter(ImageFilter.GaussianBlur(radius * SS)), np.float32) / 255.0

    # --- paint -----------------------------------------------------------------------------

    def fill(self, mask, colour, alpha=1.0):
        """Paints colour (a colour, or an H x W x 3 array) where mask is set."""
        a = (np.clip(mask, 0, 1) * alpha)[..., None]
        c = colour if isinstance(colour, np.ndarray) and colour.ndim == 3 else rgb(colour)
        self.img = self.img * (1 - a) + c * a

    def multiply(self, factor, mask=None):
        f = factor if isinstance(factor, np.ndarray) else np.float32(factor)
        if f.ndim == 2:
            f = f[..., None]
        if mask is None:
            self.img = self.img * f
        else:
            m = mask[..., None]
            self.img = self.img * (1 - m) + self.img * f * m

    def glow(self, cx, cy, radius, colour, strength=0.6):
        """Additive light falling off from a point."""
        d = np.hypot(self.X - cx, self.Y - cy) / radius
        g = np.clip(1 - d, 0, 1) ** 2 * strength
        self.img = self.img + g[..., None] * rgb(colour)

    def snapshot(self):
        return self.img.copy()

    def changed(self, since):
        """Mask of what was painted after a snapshot (to light or shade it as one body)."""
        return (np.abs(self.img - since).max(axis=2) > 1e-3).astype(np.float32)

    # --- fields ----------------------------------------------------------------------------

    def linear(self, x0, y0, x1, y1, c0, c1):
        """Colour field running from c0 at (x0, y0) to c1 at (x1, y1)."""
        dx, dy = x1 - x0, y1 - y0
        t = np.clip(((self.X - x0) * dx + (self.Y - y0) * dy) / (dx * dx + dy * dy + 1e-6), 0, 1)
        return rgb(c0) * (1 - t[..., None]) + rgb(c1) * t[..., None]

    def ramp(self, x0, y0, x1, y1):
        dx, dy = x1 - x0, y1 - y0
        return np.clip(((self.X - x0) * dx + (self.Y - y0) * dy) / (dx * dx + dy * dy + 1e-6), 0, 1)

    def radial(self, cx, cy, r, c0, c1):
        t = np.clip(np.hypot(self.X - cx, self.Y - cy) / r, 0, 1)[..., None]
        return rgb(c0) * (1 - t) + rgb(c1) * t

    def noise(self, scale, octaves=4, stretch=(1.0, 1.0), seed=None):
        """Fractal value noise in -1..1; scale is the size of the largest features in units."""
        rng = self.nrng if seed is None else np.random.default_rng(seed)
        total = np.zeros((self.H, self.W), np.float32)
        amplitude, weight = 1.0, 0.0
        for octave in range(octaves):
            s = scale / (2 ** octave)
            gw = max(2, int(self.width / (s * stretch[0])) + 2)
            gh = max(2, int(self.height / (s * stretch[1])) + 2)
            grid = rng.random((gh, gw), dtype=np.float32) * 2 - 1
            layer = Image.fromarray(grid, "F").resize((self.W, self.H), Image.BICUBIC)
            total += np.asarray(layer, np.float32) * amplitude
            weight += amplitude
            amplitude *= 0.5
        return total / weight

    def texture(self, colour, scale, amount, octaves=4, stretch=(1.0, 1.0)):
        """A colour field varied by noise: stone, plaster, foliage."""
        n = self.noise(scale, octaves, stretch)
        return rgb(colour) * (1 + amount * n)[..., None]

    # --- text ------------------------------------------------------------------------------

    def text(self, x, y, words, font_path, size, colour, anchor="mm", spacing=0):
        image = Image.new("L", (self.W, self.H), 0)
        font = ImageFont.truetype(font_path, int(size * SS))
        d = ImageDraw.Draw(image)
        if spacing:
            draw_spaced(d, (x * SS, y * SS), words, font, spacing * SS, anchor)
        else:
            d.text((x * SS, y * SS), words, font=font, fill=255, anchor=anchor)
        self.fill(np.asarray(image, np.float32) / 255.0, colour)

    # --- finish ----------------------------------------------------------------------------

    def image(self):
        """The picture at its unit size."""
        big = Image.fromarray(np.uint8(np.clip(self.img, 0, 1) * 255 + 0.5), "RGB")
        return big.resize((self.width, self.height), Image.LANCZOS)


class _UnitDraw:
    """A PIL draw object that takes unit coordinates."""

    def __init__(self, draw):
        self.d = draw

    @staticmethod
    def _pts(points):
        return [(x * SS, y * SS) for x, y in points]

    def polygon(self, points):
        self.d.polygon(self._pts(points), fill=255)

    def rectangle(self, box):
        x0, y0, x1, y1 = box
        self.d.rectangle((x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1), fill=255)

    def ellipse(self, box):
        x0, y0, x1, y1 = box
        self.d.ellipse((x0 * SS, y0 * SS, x1 * SS, y1 * SS), fill=255)

    def line(self, points, width=1, joint=None):
        self.d.line(self._pts(points), fill=255, width=max(1, int(round(width * SS))), joint=joint)

    def arc(self, box, start, end, width=1):
        x0, y0, x1, y1 = box
        self.d.arc((x0 * SS, y0 * SS, x1 * SS, y1 * SS), start, end, fill=255, width=max(1, int(width * SS)))

    def pieslice(self, box, start, end):
        x0, y0, x1, y1 = box
        self.d.pieslice((x0 * SS, y0 * SS, x1 * SS, y1 * SS), start, end, fill=255)


def draw_spaced(d, xy, words, font, spacing, anchor):
    """Text with extra letter spacing (labels in capitals), anchored like PIL's anchors."""
    widths = [font.getlength(ch) for ch in words]
    total = sum(widths) + spacing * (len(words) - 1)
    x, y = xy
    if anchor[0] == "m":
        x -= total / 2
    elif anchor[0] == "r":
        x -= total
    for ch, w in zip(words, widths):
        d.text((x, y), ch, font=font, fill=255, anchor="l" + anchor[1])
        x += w + spacing


# --- shape helpers (unit coordinates) ------------------------------------------------------


def arch_points(cx, spring, half, bottom, pointed=False, steps=24):
    """Outline of an arched opening: a round or pointed head springing at y=spring over jambs."""
    pts = [(cx - half, bottom), (cx - half, spring)]
    if pointed:
        r = half * 1.7
        apex = math.acos((r - half) / r)
        left_centre, right_centre = cx - half + r, cx + half - r
        for t in np.linspace(0, apex, steps):
            pts.append((left_centre - r * math.cos(t), spring - r * math.sin(t)))
        for t in np.linspace(apex, 0, steps):
            pts.append((right_centre + r * math.cos(t), spring - r * math.sin(t)))
    else:
        for i in range(steps + 1):
            a = math.pi - math.pi * i / steps
            pts.append((cx + half * math.cos(a), spring - half * math.sin(a)))
    pts += [(cx + half, bottom)]
    return pts


def regular_polygon(cx, cy, r, n, rotation=0.0):
    return [(cx + r * math.cos(rotation + 2 * math.pi * i / n), cy + r * math.sin(rotation + 2 * math.pi * i / n))
            for i in range(n)]
