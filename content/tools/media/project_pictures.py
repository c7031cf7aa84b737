"""The packaged pictures of each edition's project under assets/Projects/<Edition>/: the logo (a
church front in a ring over the name), the splash screen and, for the first edition, the home
picture. Drawn only when missing, or when asked for: the brand screens are designed around them."""

import os

import numpy as np
from PIL import Image

from media import exteriors, finish
from media.canvas import Canvas, SERIF, SERIF_BOLD, arch_points

TITLES = {"Velmorin": ("Velmorin", "MONASTERY"), "OstrevanAbbey": ("Ostrevan", "ABBEY"),
          "OstrevanJubilee": ("Ostrevan", "JUBILEE 900")}
COLOURS = {"Velmorin": ("#c69c58", "#e3ab4f", "#4a3620"), "OstrevanAbbey": ("#206fb7", "#c69c58", "#1f1f1f"),
           "OstrevanJubilee": ("#c69c58", "#e3c28a", "#1f1f1f")}


def _emblem(c, cx, cy, scale, accent, second, door):
    ring = c.ellipse(cx, cy, 150 * scale, 150 * scale) - c.ellipse(cx, cy, 136 * scale, 136 * scale)
    c.fill(ring, accent)
    s = scale
    c.fill(c.poly([(cx - 90 * s, cy - 30 * s), (cx + 90 * s, cy - 30 * s), (cx, cy - 108 * s)]), accent)
    c.fill(c.rect(cx - 76 * s, cy - 34 * s, cx + 76 * s, cy + 86 * s), accent)
    c.fill(c.poly(arch_points(cx, cy + 30 * s, 30 * s, cy + 86 * s)), door)
    c.fill(c.rect(cx - 5 * s, cy - 150 * s, cx + 5 * s, cy - 102 * s), second)
    c.fill(c.rect(cx - 18 * s, cy - 136 * s, cx + 18 * s, cy - 126 * s), second)
    c.fill(c.rect(cx - 96 * s, cy + 86 * s, cx + 96 * s, cy + 98 * s), accent)


def logo(edition):
    accent, second, dark = COLOURS[edition]
    title, subtitle = TITLES[edition]
    c = Canvas(512, 512, "#000000", 1)
    alpha = Canvas(512, 512, "#000000", 1)
    for target, a, b, d in ((c, accent, second, dark), (alpha, "#ffffff", "#ffffff", "#000000")):
        _emblem(target, 256, 200, 1.0, a, b, d)
        target.text(256, 420, title, SERIF_BOLD, 64, a)
        target.text(256, 474, subtitle, SERIF, 30, a, spacing=4)
    image = c.image().convert("RGBA")
    image.putalpha(alpha.image().convert("L"))
    return image


def splash(edition):
    accent, second, dark = COLOURS[edition]
    title, subtitle = TITLES[edition]
    light = edition == "Velmorin"
    c = Canvas(720, 1280, "#000000", 2)
    c.fill(np.ones((c.H, c.W), np.float32), c.linear(0, 0, 0, 1280, "#f3e7cc" if light else "#2a2622",
                                                     "#d9c29a" if light else "#121110"))
    c.glow(360, 520, 420, accent, 0.12)
    _emblem(c, 360, 500, 1.4, accent, second, dark if not light else "#4a3620")
    c.text(360, 860, title, SERIF_BOLD, 84, accent)
    c.text(360, 940, subtitle, SERIF, 40, "#4a3620" if light else "#f4ecdc", spacing=6)
    return finish.photographed(c.image(), 2, grain=0.01)


def home(edition):
    accent, second, dark = COLOURS[edition]
    scene = finish.painted(exteriors.church_front(3).image(), 3)
    c = Canvas(720, 960, "#000000", 3)
    c.fill(np.ones((c.H, c.W), np.float32), c.linear(0, 0, 0, 960, "#f3e7cc", "#d9c29a"))
    c.text(360, 760, "Velmorin", SERIF_BOLD, 56, dark)
    c.text(360, 812, "MONASTERY OF VELMORIN", SERIF, 30, accent, spacing=3)
    image = c.image()
    image.paste(scene, (0, 120))
    return image


def draw(assets, edition, force):
    folder = os.path.join(assets, edition)
    wanted = {edition + "_logo.png": logo, edition + "_splash.jpg": splash}
    if edition == "Velmorin":
        wanted["Velmorin_home.jpg"] = home
    for name, make in wanted.items():
        path = os.path.join(folder, name)
        if os.path.exists(path) and not force:
            continue
        image = make(edition)
        if name.endswith(".png"):
            os.makedirs(folder, exist_ok=True)
            image.save(path, "PNG", optimize=True)
        else:
            finish.save(image, path)
        print("generate-media: assets/Projects/%s/%s" % (edition, name))
    hr = os.path.join(assets, "hr.jpg")
    if force or not os.path.exists(hr):
        finish.save(Image.new("RGB", (720, 6), "white"), hr, quality=90)
