"""Architectural floor plans: rooms with solid-cut walls, door leaves and swings, windows, stairs,
columns and furnishings, room names in the visitor's language, a north arrow and a scale bar.

A plan is described in metres. The same geometry gives the marker positions: every room and every
feature has named points, and `Plan.percent(anchor)` turns one into the percentages of the
picture's width and height that the guide places a marker by.
"""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from media.canvas import SANS, SANS_BOLD, SANS_ITALIC

SS = 3  # supersampling of the plan drawing

THEMES = {
    "light": dict(paper="#f5eedd", floor="#fbf7ec", wall="#4b3a28", line="#6f5a40", thin="#a8957a", text="#4b3a28",
                  soft="#8a765a", accent="#b8893c", green="#b9c9a0", hedge="#7f9a62", water="#a9c4d4",
                  path="#e9dcc0", void="#efe6d2", glass="#d9e6ea"),
    "dark": dict(paper="#1f1f1f", floor="#2c2b29", wall="#d9d2c4", line="#b8b0a0", thin="#6e685e", text="#e4ddd0",
                 soft="#a39b8c", accent="#c69c58", green="#2f3b2a", hedge="#4d6440", water="#2c4656",
                 path="#3a3733", void="#242322", glass="#3a4a52"),
}


class Room:
    def __init__(self, key, names, box, floor=None, label=None, shape="rect", size=None, layer=1):
        self.key, self.names, self.box = key, names, box  # box: x0, y0, x1, y1 in metres
        self.floor, self.label, self.shape, self.size = floor, label, shape, size
        self.layer = layer  # enclosures (a walled garden) are drawn before the rooms standing in them

    def point(self, fx, fy):
        x0, y0, x1, y1 = self.box
        return x0 + (x1 - x0) * fx, y0 + (y1 - y0) * fy


class Plan:
    def __init__(self, width, height, theme="light", scale=None, px_width=1000, margin=1.5, accent=None):
        """width x height metres of building; the picture is px_width wide, with margin metres round it."""
        self.w, self.h, self.margin = width, height, margin
        self.t = dict(THEMES[theme])
        if accent:
            self.t["accent"] = accent
        self.k = px_width / (width + 2 * margin)
        self.px_w = px_width
        self.header, self.footer = 0.085 * px_width, 0.06 * px_width  # title and compass; scale bar
        self.px_h = int(round((height + 2 * margin) * self.k + self.header + self.footer))
        self.rooms, self.items, self.points = [], [], {}
        self.outline = []
        self.title = None

    # --- description ------------------------------------------------------------------------

    def room(self, key, names, box, **kw):
        r = Room(key, names, box, **kw)
        self.rooms.append(r)
        for name, (fx, fy) in {"centre": (0.5, 0.5), "north": (0.5, 0.25), "south": (0.5, 0.75),
                               "west": (0.25, 0.5), "east": (0.75, 0.5)}.items():
            self.points[key + "." + name] = r.point(fx, fy)
        return r

    def add(self, kind, point=None, **kw):
        """A door, window, stairs, column, furnishing... with its named point (for markers)."""
        item = dict(kind=kind, **kw)
        self.items.append(item)
        if point:
            self.points[point] = kw.get("at") or _centre(kw.get("box"))
        return item

    def percent(self, anchor, dx=0.0, dy=0.0):
        """Marker position of an anchor ("room.centre", "altar", or room key with fractions)."""
        if isinstance(anchor, tuple):
            key, fx, fy = anchor
            x, y = next(r for r in self.rooms if r.key == key).point(fx, fy)
        else:
            x, y = self.points[anchor]
        px, py = self.px(x + dx, y + dy)
        return round(px / self.px_w * 100, 1), round(py / self.px_h * 100, 1)

    def px(self, x, y):
        return (x + self.margin) * self.k, (y + self.margin) * self.k + self.header

    # --- drawing ----------------------------------------------------------------------------

    def render(self, lang, labels=None):
        t = self.t
        img = Image.new("RGB", (self.px_w * SS, self.px_h * SS), t["paper"])
        d = ImageDraw.Draw(img)
        s = self.k * SS
        top = self.header * SS
        P = lambda x, y: ((x + self.margin) * s, (y + self.margin) * s + top)

        def box(b, grow=0.0):
            x0, y0, x1, y1 = b
            a, bb = P(x0 - grow, y0 - grow), P(x1 + grow, y1 + grow)
            return [a[0], a[1], bb[0], bb[1]]

        ext = 0.9   # exterior wall thickness, metres
        inner = 0.45
        ground = ("lawn", "gravel", "water", "beds", "hedges", "trees", "vines", "lavender")
        for layer in sorted({r.layer for r in self.rooms}):
            rooms = [r for r in self.rooms if r.layer == layer and r.floor != "open"]
            # wall masses: each room grown by the wall, then the floors inside them
            for r in rooms:
                self._shape(d, r, box, P, r.size if r.size else ext, t["wall"])
            for r in rooms:
                fill = {"void": t["void"], "garden": t["green"]}.get(r.floor, t["floor"])
                self._shape(d, r, box, P, -inner / 2 if r.size is None else 0, fill)
            if layer == 0 or layer == min(r.layer for r in self.rooms):
                for it in self.items:
                    if it["kind"] in ground:
                        self._ground(d, it, box, P, s)
        for r in self.rooms:
            if r.floor == "void" and r.shape == "rect":
                self._void(d, r, box)
        for it in self.items:
            if it["kind"] not in ground:
                self._item(d, it, box, P, s, lang)
        # labels
        for r in self.rooms:
            name = r.names.get(lang) if isinstance(r.names, dict) else r.names
            if not name:
                continue
            lx, ly = r.label if r.label else r.point(0.5, 0.86)
            self._label(d, name, P(lx, ly), s, r)
        self._compass(d, P, s)
        self._scale_bar(d, P, s)
        if self.title:
            title = self.title.get(lang, "")
            font = ImageFont.truetype(SANS_BOLD, int(0.026 * self.px_w * SS))
            _spaced_left(d, (0.04 * self.px_w * SS, self.header * SS * 0.42), title.upper(), font, 0.003 * self.px_w * SS,
                         t["soft"])
        return img.resize((self.px_w, self.px_h), Image.LANCZOS)

    def _shape(self, d, r, box, P, grow, colour):
        if r.shape == "apse":
            # a half circle on the chord y1, bulging north
            x0, y0, x1, y1 = r.box
            cx, rad = (x0 + x1) / 2, (x1 - x0) / 2
            d.pieslice(box((cx - rad, y1 - rad, cx + rad, y1 + rad), grow), 180, 360, fill=colour)
        elif r.shape == "ellipse":
            d.ellipse(box(r.box, grow), fill=colour)
        elif r.shape == "octagon":
            x0, y0, x1, y1 = r.box
            cx, cy, rad = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 + grow
            pts = [P(cx + rad * math.cos(math.pi / 8 + i * math.pi / 4), cy + rad * math.sin(math.pi / 8 + i * math.pi / 4))
                   for i in range(8)]
            d.polygon(pts, fill=colour)
        else:
            d.rectangle(box(r.box, grow), fill=colour)

    def _void(self, d, r, box):
        b = box(r.box, -0.25)
        t = self.t
        w = max(1, int(0.07 * self.k * SS))
        _dashed(d, [(b[0], b[1]), (b[2], b[1]), (b[2], b[3]), (b[0], b[3]), (b[0], b[1])], t["thin"], w, 18 * SS // 3)
        _dashed(d, [(b[0], b[1]), (b[2], b[3])], t["thin"], w, 18 * SS // 3)
        _dashed(d, [(b[2], b[1]), (b[0], b[3])], t["thin"], w, 18 * SS // 3)

    def _ground(self, d, it, box, P, s):
        t = self.t
        kind = it["kind"]
        if kind == "lawn":
            d.rectangle(box(it["box"]), fill=t["green"])
        elif kind == "gravel":
            if it.get("ellipse"):
                d.ellipse(box(it["box"]), fill=t["path"])
            else:
                d.rectangle(box(it["box"]), fill=t["path"])
        elif kind == "water":
            d.ellipse(box(it["box"]), fill=t["water"], outline=t["line"], width=int(0.12 * s))
        elif kind == "beds":
            x0, y0, x1, y1 = it["box"]
            nx, ny = it.get("grid", (3, 2))
            gap = 0.8
            bw, bh = (x1 - x0 - gap * (nx - 1)) / nx, (y1 - y0 - gap * (ny - 1)) / ny
            for i in range(nx):
                for j in range(ny):
                    b = (x0 + i * (bw + gap), y0 + j * (bh + gap), x0 + i * (bw + gap) + bw, y0 + j * (bh + gap) + bh)
                    d.rectangle(box(b), fill=t["hedge"], outline=t["line"], width=int(0.08 * s))
                    for k in range(1, 4):
                        yy = b[1] + (b[3] - b[1]) * k / 4
                        a, bb = P(b[0] + 0.3, yy), P(b[2] - 0.3, yy)
                        d.line([a, bb], fill=t["green"], width=int(0.1 * s))
        elif kind == "vines" or kind == "lavender":
            x0, y0, x1, y1 = it["box"]
            step = it.get("step", 1.4)
            y = y0
            colour = t["hedge"] if kind == "vines" else "#8c78b0" if t["paper"] != "#1f1f1f" else "#5c4e78"
            while y <= y1:
                d.line([P(x0, y), P(x1, y)], fill=colour, width=int(0.5 * s))
                y += step
        elif kind == "hedges":
            x0, y0, x1, y1 = it["box"]
            rng = np.random.default_rng(it.get("seed", 3))
            n = it.get("cells", 8)
            cw, ch = (x1 - x0) / n, (y1 - y0) / n
            width = int(0.45 * s)
            d.rectangle(box(it["box"]), outline=t["hedge"], width=width)
            for i in range(n):
                for j in range(n):
                    if (i, j) == (n // 2, n // 2):
                        continue
                    if rng.random() < 0.55:
                        d.line([P(x0 + i * cw, y0 + j * ch), P(x0 + (i + 1) * cw, y0 + j * ch)], fill=t["hedge"], width=width)
                    else:
                        d.line([P(x0 + i * cw, y0 + j * ch), P(x0 + i * cw, y0 + (j + 1) * ch)], fill=t["hedge"], width=width)
        elif kind == "trees":
            for x, y, r in it["at"]:
                d.ellipse(box((x - r, y - r, x + r, y + r)), fill=t["hedge"], outline=t["line"], width=int(0.06 * s))
                d.ellipse(box((x - 0.15, y - 0.15, x + 0.15, y + 0.15)), fill=t["line"])

    def _item(self, d, it, box, P, s, lang):
        t = self.t
        kind = it["kind"]
        lw = max(1, int(0.06 * s))
        if kind == "door":
            x, y = it["at"]
            w = it.get("width", 1.4)
            horizontal = it.get("wall", "h") == "h"
            depth = it.get("depth", 1.6)
            if horizontal:
                d.rectangle(box((x - w / 2, y - depth / 2, x + w / 2, y + depth / 2)), fill=t["floor"])
            else:
                d.rectangle(box((x - depth / 2, y - w / 2, x + depth / 2, y + w / 2)), fill=t["floor"])
            swing = it.get("swing")
            if swing:
                # leaf hinged at one jamb, opening to the given side, with its quarter circle
                sx, sy = swing
                if horizontal:
                    hx, hy = x - w / 2 * sx, y
                    leaf_end = (hx, hy + w * sy)
                    bb = box((hx - w, hy - w, hx + w, hy + w))
                    start, end = (0, 90) if (sx < 0 and sy > 0) else (90, 180) if (sx > 0 and sy > 0) else \
                        (270, 360) if (sx < 0 and sy < 0) else (180, 270)
                else:
                    hx, hy = x, y - w / 2 * sy
                    leaf_end = (hx + w * sx, hy)
                    bb = box((hx - w, hy - w, hx + w, hy + w))
                    start, end = (0, 90) if (sx > 0 and sy < 0) else (270, 360) if (sx > 0 and sy > 0) else \
                        (90, 180) if (sx < 0 and sy < 0) else (180, 270)
                d.line([P(hx, hy), P(*leaf_end)], fill=t["line"], width=lw * 2)
                d.arc(bb, start, end, fill=t["thin"], width=lw)
        elif kind == "opening":
            x, y = it["at"]
            w = it.get("width", 2.0)
            depth = it.get("depth", 1.6)
            if it.get("wall", "h") == "h":
                d.rectangle(box((x - w / 2, y - depth / 2, x + w / 2, y + depth / 2)), fill=t["floor"])
            else:
                d.rectangle(box((x - depth / 2, y - w / 2, x + depth / 2, y + w / 2)), fill=t["floor"])
        elif kind == "window":
            x, y = it["at"]
            w = it.get("width", 1.6)
            depth = it.get("depth", 0.9)
            if it.get("wall", "h") == "h":
                b = box((x - w / 2, y - depth / 2, x + w / 2, y + depth / 2))
                d.rectangle(b, fill=t["glass"])
                d.line([(b[0], (b[1] + b[3]) / 2), (b[2], (b[1] + b[3]) / 2)], fill=t["line"], width=lw)
                d.line([(b[0], b[1]), (b[2], b[1])], fill=t["line"], width=lw)
                d.line([(b[0], b[3]), (b[2], b[3])], fill=t["line"], width=lw)
            else:
                b = box((x - depth / 2, y - w / 2, x + depth / 2, y + w / 2))
                d.rectangle(b, fill=t["glass"])
                d.line([((b[0] + b[2]) / 2, b[1]), ((b[0] + b[2]) / 2, b[3])], fill=t["line"], width=lw)
                d.line([(b[0], b[1]), (b[0], b[3])], fill=t["line"], width=lw)
                d.line([(b[2], b[1]), (b[2], b[3])], fill=t["line"], width=lw)
        elif kind == "column":
            x, y = it["at"]
            r = it.get("r", 0.45)
            if it.get("square"):
                d.rectangle(box((x - r, y - r, x + r, y + r)), fill=t["wall"])
            else:
                d.ellipse(box((x - r, y - r, x + r, y + r)), fill=t["wall"])
        elif kind == "stairs":
            x0, y0, x1, y1 = it["box"]
            d.rectangle(box(it["box"]), fill=t["floor"], outline=t["line"], width=lw)
            n = it.get("steps", 8)
            vertical = it.get("run", "v") == "v"
            for k in range(1, n):
                if vertical:
                    yy = y0 + (y1 - y0) * k / n
                    d.line([P(x0, yy), P(x1, yy)], fill=t["line"], width=lw)
                else:
                    xx = x0 + (x1 - x0) * k / n
                    d.line([P(xx, y0), P(xx, y1)], fill=t["line"], width=lw)
            up = it.get("up", "n")
            cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
            ends = {"n": ((cx, y1 - 0.3), (cx, y0 + 0.4)), "s": ((cx, y0 + 0.3), (cx, y1 - 0.4)),
                    "e": ((x0 + 0.3, cy), (x1 - 0.4, cy)), "w": ((x1 - 0.3, cy), (x0 + 0.4, cy))}[up]
            _arrow(d, P(*ends[0]), P(*ends[1]), t["accent"], int(0.12 * s), int(0.55 * s))
        elif kind == "spiral":
            x, y = it["at"]
            r = it.get("r", 1.3)
            d.ellipse(box((x - r, y - r, x + r, y + r)), fill=t["floor"], outline=t["line"], width=lw)
            for k in range(12):
                a = k * math.pi / 6
                d.line([P(x + 0.25 * math.cos(a), y + 0.25 * math.sin(a)), P(x + r * math.cos(a), y + r * math.sin(a))],
                       fill=t["line"], width=lw)
            d.ellipse(box((x - 0.25, y - 0.25, x + 0.25, y + 0.25)), fill=t["wall"])
            a0, a1 = -2.4, 0.8
            pts = [P(x + r * 0.65 * math.cos(a), y + r * 0.65 * math.sin(a)) for a in np.linspace(a0, a1, 16)]
            d.line(pts, fill=t["accent"], width=int(0.12 * s))
            _arrow(d, pts[-3], pts[-1], t["accent"], int(0.12 * s), int(0.5 * s))
        elif kind in ("altar", "table", "case", "tomb", "desk", "block", "shelf", "bench"):
            b = it["box"]
            fill = {"altar": t["accent"], "tomb": t["soft"], "case": t["glass"], "shelf": t["soft"]}.get(kind, t["floor"])
            d.rectangle(box(b), fill=fill, outline=t["line"], width=lw)
            if kind == "altar":
                bb = box(b)
                d.line([(bb[0], bb[1]), (bb[2], bb[3])], fill=t["line"], width=lw)
                d.line([(bb[2], bb[1]), (bb[0], bb[3])], fill=t["line"], width=lw)
            if kind == "case":
                bb = box(b, -0.15)
                d.rectangle(bb, outline=t["thin"], width=lw)
        elif kind == "pews":
            x0, y0, x1, y1 = it["box"]
            aisle = it.get("aisle", 1.6)
            cx = (x0 + x1) / 2
            y = y0
            while y + 0.5 <= y1:
                for a, bb in ((x0, cx - aisle / 2), (cx + aisle / 2, x1)):
                    d.rectangle(box((a, y, bb, y + 0.45)), fill=t["floor"], outline=t["line"], width=lw)
                y += 0.95
        elif kind == "disc":
            x, y = it["at"]
            r = it.get("r", 0.8)
            d.ellipse(box((x - r, y - r, x + r, y + r)), fill=it.get("fill") and t[it["fill"]] or t["soft"],
                      outline=t["line"], width=lw)
        elif kind == "ring":
            x, y = it["at"]
            r = it.get("r", 0.8)
            d.ellipse(box((x - r, y - r, x + r, y + r)), outline=t["accent"], width=int(0.1 * s))
        elif kind == "fountain":
            x, y = it["at"]
            r = it.get("r", 2.5)
            d.ellipse(box((x - r, y - r, x + r, y + r)), fill=t["wall"])
            d.ellipse(box((x - r + 0.35, y - r + 0.35, x + r - 0.35, y + r - 0.35)), fill=t["water"])
            d.ellipse(box((x - 0.5, y - 0.5, x + 0.5, y + 0.5)), fill=t["wall"])
        elif kind == "dashed":
            b = box(it["box"])
            if it.get("ellipse"):
                pts = [((b[0] + b[2]) / 2 + (b[2] - b[0]) / 2 * math.cos(a), (b[1] + b[3]) / 2 + (b[3] - b[1]) / 2 * math.sin(a))
                       for a in np.linspace(0, 2 * math.pi, 90)]
            else:
                pts = [(b[0], b[1]), (b[2], b[1]), (b[2], b[3]), (b[0], b[3]), (b[0], b[1])]
            _dashed(d, pts, t["thin"], lw, 14 * SS // 3)
        elif kind == "text":
            x, y = it["at"]
            font = ImageFont.truetype(SANS_ITALIC, int(it.get("size", 0.5) * s))
            text = it["text"][lang] if isinstance(it["text"], dict) else it["text"]
            bb = d.textbbox(P(x, y), text, font=font, anchor="mm")
            pad = 0.12 * s
            d.rectangle([bb[0] - pad, bb[1] - pad, bb[2] + pad, bb[3] + pad], fill=t["floor"])
            d.text(P(x, y), text, font=font, fill=t["soft"], anchor="mm")

    def _label(self, d, name, at, s, room):
        t = self.t
        x0, y0, x1, y1 = room.box
        width = (x1 - x0) * s * 0.88
        size = min(0.028 * self.px_w * SS, 1.0 * s)
        smallest = 0.013 * self.px_w * SS
        while True:
            font = ImageFont.truetype(SANS_BOLD, int(size))
            lines = _wrap(name.upper(), font, width, spacing=size * 0.08)
            fits = len(lines) <= 2 and all(_width(line, font, size * 0.08) <= width for line in lines)
            if fits or size <= smallest:
                break
            size *= 0.92
        # a wrapped name grows away from the nearer wall: down from a label at the top of its room,
        # up from one at the bottom
        upper = (at[1] - (y0 + self.margin) * s - self.header * SS) < (y1 - y0) * s / 2
        y = at[1] if upper else at[1] - (len(lines) - 1) * size * 1.24
        for line in lines:
            _spaced(d, (at[0], y), line, font, size * 0.08, t["text"])
            y += size * 1.24

    def _compass(self, d, P, s):
        t = self.t
        r = self.px_w * SS * 0.022
        cx, cy = self.px_w * SS * 0.93, self.header * SS * 0.42
        d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=t["soft"], width=max(1, SS))
        d.polygon([(cx, cy - r * 1.25), (cx + r * 0.32, cy), (cx, cy - r * 0.15)], fill=t["text"])
        d.polygon([(cx, cy - r * 1.25), (cx - r * 0.32, cy), (cx, cy - r * 0.15)], fill=t["soft"])
        d.polygon([(cx, cy + r * 0.9), (cx + r * 0.25, cy), (cx - r * 0.25, cy)], fill=t["thin"])
        font = ImageFont.truetype(SANS_BOLD, int(r * 0.9))
        d.text((cx - r * 1.9, cy), "N", font=font, fill=t["text"], anchor="mm")

    def _scale_bar(self, d, P, s):
        t = self.t
        metres = 10 if self.w > 25 else 5
        x0, y0 = self.px_w * SS * 0.04, self.px_h * SS - self.footer * SS * 0.45
        seg = metres / 5 * s
        for i in range(5):
            d.rectangle([x0 + i * seg, y0, x0 + (i + 1) * seg, y0 + 0.012 * self.px_w * SS],
                        fill=t["text"] if i % 2 == 0 else t["paper"], outline=t["text"], width=max(1, SS))
        font = ImageFont.truetype(SANS, int(0.02 * self.px_w * SS))
        d.text((x0, y0 - 6 * SS), "0", font=font, fill=t["soft"], anchor="ls")
        d.text((x0 + 5 * seg, y0 - 6 * SS), "%d m" % metres, font=font, fill=t["soft"], anchor="ms")


def _centre(b):
    if not b:
        return None
    x0, y0, x1, y1 = b
    return (x0 + x1) / 2, (y0 + y1) / 2


def _wrap(text, font, width, spacing):
    words, lines, line = text.replace("-", "- ").split(), [], ""
    for w in words:
        trial = (line + w) if line.endswith("-") else (line + " " + w).strip()
        if _width(trial, font, spacing) <= width or not line:
            line = trial
        else:
            lines.append(line)
            line = w
    if line:
        lines.append(line)
    return lines


def _width(text, font, spacing):
    return sum(font.getlength(ch) for ch in text) + spacing * (len(text) - 1)


def _spaced(d, centre, text, font, spacing, fill):
    x = centre[0] - _width(text, font, spacing) / 2
    for ch in text:
        d.text((x, centre[1]), ch, font=font, fill=fill, anchor="lm")
        x += font.getlength(ch) + spacing


def _spaced_left(d, at, text, font, spacing, fill):
    x = at[0]
    for ch in text:
        d.text((x, at[1]), ch, font=font, fill=fill, anchor="lm")
        x += font.getlength(ch) + spacing


def _arrow(d, a, b, colour, width, head):
    d.line([a, b], fill=colour, width=width)
    ang = math.atan2(b[1] - a[1], b[0] - a[0])
    p1 = (b[0] - head * math.cos(ang - 0.45), b[1] - head * math.sin(ang - 0.45))
    p2 = (b[0] - head * math.cos(ang + 0.45), b[1] - head * math.sin(ang + 0.45))
    d.polygon([b, p1, p2], fill=colour)


def _dashed(d, pts, colour, width, dash):
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        length = math.hypot(x1 - x0, y1 - y0)
        n = max(1, int(length / dash))
        for i in range(0, n, 2):
            t0, t1 = i / n, min(1, (i + 1) / n)
            d.line([(x0 + (x1 - x0) * t0, y0 + (y1 - y0) * t0), (x0 + (x1 - x0) * t1, y0 + (y1 - y0) * t1)],
                   fill=colour, width=width)
