"""The last strokes of every picture: a painted surface (Kuwahara smoothing with brush texture and
a canvas weave), or an ink-and-wash print for pictures kept as PNG; then saving by extension."""

import io
import os

import numpy as np
from PIL import Image


def _box_mean(a, r):
    """Mean over (2r+1)-wide boxes via an integral image; a is H x W (x C)."""
    pad = [(r + 1, r), (r + 1, r)] + [(0, 0)] * (a.ndim - 2)
    p = np.pad(a, pad, mode="edge").cumsum(0).cumsum(1)
    k = 2 * r + 1
    return (p[k:, k:] - p[:-k, k:] - p[k:, :-k] + p[:-k, :-k]) / (k * k)


def kuwahara(img, r):
    """Edge-keeping smoothing that turns fine detail into flat, brush-like patches."""
    h, w, _ = img.shape
    lum = img @ np.array([0.3, 0.59, 0.11], np.float32)
    mean = _box_mean(img, r // 2 if r > 1 else 1)
    lmean = _box_mean(lum, r // 2 if r > 1 else 1)
    lsq = _box_mean(lum * lum, r // 2 if r > 1 else 1)
    var = lsq - lmean * lmean
    s = max(1, r // 2)
    best = None
    best_var = None
    for dy in (-s, s):
        for dx in (-s, s):
            v = np.roll(np.roll(var, dy, 0), dx, 1)
            m = np.roll(np.roll(mean, dy, 0), dx, 1)
            if best is None:
                best, best_var = m.copy(), v.copy()
            else:
                pick = v < best_var
                best[pick] = m[pick]
                best_var[pick] = v[pick]
    return best


def weave(h, w, rng, strength):
    """A fine canvas texture: two crossing thread patterns with a little irregularity."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    jitter = rng.normal(0, 1, (h, w)).astype(np.float32)
    t = np.sin(x * 1.9 + np.sin(y * 0.07) * 2) * np.sin(y * 1.9 + np.sin(x * 0.05) * 2)
    return 1 + strength * (0.6 * t + 0.4 * jitter * 0.5)


def brush(h, w, rng, strength, length=9):
    """Short strokes: noise smeared along a slowly turning direction."""
    base = rng.normal(0, 1, (h // 3 + 2, w // 3 + 2)).astype(np.float32)
    image = Image.fromarray(base, "F").resize((w, h), Image.BICUBIC)
    a = np.asarray(image, np.float32)
    acc = a.copy()
    for i in range(1, length):
        acc += np.roll(a, i, 1) * (1 - i / length)
    acc /= acc.std() + 1e-6
    return 1 + strength * acc


def vignette(h, w, amount):
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    d = np.hypot((x - w / 2) / (w / 2), (y - h / 2) / (h / 2)) / 1.414
    return 1 - amount * np.clip(d, 0, 1) ** 2.2


def painted(image, seed, radius=4, canvas=0.02, strokes=0.035, edge=0.28):
    """An oil-on-canvas look for a PIL RGB picture."""
    rng = np.random.default_rng(seed)
    a = np.asarray(image, np.float32) / 255.0
    h, w, _ = a.shape
    a = kuwahara(a, radius)
    a = a * brush(h, w, rng, strokes)[..., None]
    a = a * weave(h, w, rng, canvas)[..., None]
    a = a * vignette(h, w, edge)[..., None]
    # warm varnish: lift the shadows a little towards umber
    a = a * 0.94 + np.array([0.045, 0.03, 0.012], np.float32)
    return Image.fromarray(np.uint8(np.clip(a, 0, 1) * 255 + 0.5), "RGB")


def photographed(image, seed, grain=0.025, edge=0.35):
    """A museum photograph: light grain and a soft fall-off of the light at the edges."""
    rng = np.random.default_rng(seed)
    a = np.asarray(image, np.float32) / 255.0
    h, w, _ = a.shape
    a = kuwahara(a, 2) * 0.5 + a * 0.5
    a = a * vignette(h, w, edge)[..., None]
    a = a + rng.normal(0, grain, (h, w, 1)).astype(np.float32)
    return Image.fromarray(np.uint8(np.clip(a, 0, 1) * 255 + 0.5), "RGB")


def printed(image, seed, colours=40):
    """A gouache illustration: flat patches of few colours, kept as PNG."""
    a = np.asarray(image, np.float32) / 255.0
    h, w, _ = a.shape
    a = np.clip(kuwahara(a, 3), 0, 1)
    out = Image.fromarray(np.uint8(a * 255 + 0.5), "RGB")
    return out.quantize(colours, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).convert("RGB")


def save(image, path, quality=None):
    """Saves by extension: JPEG and WebP for photographs, PNG with a palette for drawings."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ext = os.path.splitext(path)[1].lower()
    if ext in (".jpg", ".jpeg"):
        image.convert("RGB").save(path, "JPEG", quality=quality or 80, optimize=True, progressive=False,
                                  subsampling="4:2:0")
    elif ext == ".webp":
        image.convert("RGB").save(path, "WEBP", quality=quality or 74, method=6)
    elif ext == ".png":
        img = image if image.mode == "P" else image.convert("RGB").quantize(
            64, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
        buffer = io.BytesIO()
        img.save(buffer, "PNG", optimize=True)
        with open(path, "wb") as f:
            f.write(buffer.getvalue())
    else:
        raise ValueError("no picture format for " + path)


def thumbnail(full, size=256):
    """The centre square of a picture at list size."""
    w, h = full.size
    side = min(w, h)
    box = ((w - side) // 2, (h - side) // 2, (w - side) // 2 + side, (h - side) // 2 + side)
    return full.convert("RGB").crop(box).resize((size, size), Image.LANCZOS)
