"""Floor plans of the jubilee exhibition in the abbey's old granary: two floors and the tower."""

from media.floorplan import Plan

THEME = "dark"


def _n(hu, en):
    return {"hu": hu, "en": en}


def ground_floor(level=0):
    p = Plan(34, 27, THEME)
    p.title = _n("Földszint", "Ground floor")
    p.room("yard", _n("Udvar", "Courtyard"), (1, 16.5, 11.5, 26.5), floor="garden", size=0.35, layer=0, label=(6.2, 25.3))
    p.room("room1", _n("1. terem · Az alapítás", "Room 1 · The foundation"), (1, 1, 16, 16), label=(8.5, 2.4))
    p.room("room2", _n("2. terem · Az aranykor", "Room 2 · The golden age"), (16.5, 1, 33, 16), label=(24.75, 2.4))
    p.room("foyer", _n("Előcsarnok", "Foyer"), (12, 16.5, 23.5, 26.5), label=(17.75, 25.3))
    p.room("stair", _n("Lépcsőház", "Staircase"), (24, 16.5, 33, 26.5), label=(28.5, 25.3))
    p.add("lawn", box=(1, 16.5, 11.5, 26.5))
    p.add("opening", at=(8.5, 16.25), width=2.6)
    p.add("opening", at=(24.75, 16.25), width=2.6)
    p.add("opening", at=(23.75, 21), width=2.6, wall="v")
    p.add("door", at=(11.75, 21), width=1.8, wall="v")
    p.add("door", at=(17.75, 27.2), width=2.6)
    p.add("opening", at=(16.25, 8), width=2.2, wall="v")
    p.add("case", box=(3, 6.2, 7, 7.8), point="charter")
    p.add("block", box=(7, 8.5, 10.5, 11), point="model")
    p.add("case", box=(11.5, 6.2, 14.5, 8.2), point="finds")
    p.add("case", box=(11, 12, 14.5, 13.4), point="monklife")
    p.add("case", box=(18.5, 6.2, 22.5, 7.8), point="books")
    p.add("block", box=(31.6, 4, 32.4, 10), point="abbots")
    p.points["abbots"] = (30.2, 7)
    p.add("case", box=(23, 10.5, 27, 12.5), point="crafts")
    p.add("block", box=(13, 17.1, 22.5, 17.7))
    p.points["timeline"] = (17.75, 19.4)
    p.add("trees", at=[(4, 19.5, 1.5)])
    p.points["linden"] = (4, 19.5)
    for x, y in ((7.5, 21.5), (9.3, 23.2), (6.4, 23.6)):
        p.add("block", box=(x - 0.5, y - 0.4, x + 0.5, y + 0.4))
    p.points["lapidarium"] = (8, 22.6)
    p.add("stairs", box=(25, 17.5, 28.5, 24.2), steps=10, up="n")
    p.points["up"] = (26.75, 21)
    for x in (5, 12, 21, 28):
        p.add("window", at=(x, 0.55), wall="h")
    return p


def first_floor(level=1):
    p = Plan(34, 27, THEME)
    p.title = _n("Emelet", "First floor")
    p.room("room3", _n("3. terem · Az újjászületés", "Room 3 · Rebirth"), (1, 1, 22.5, 16), label=(11.75, 2.4))
    p.room("tower", _n("Toronyfeljáró", "Tower stairs"), (23, 1, 33, 9.5), label=(28, 8.4))
    p.room("landing", _n("Lépcsőház", "Staircase"), (24, 16.5, 33, 26.5), label=(28.5, 25.3))
    p.room("hall", {}, (23, 10, 33, 16))
    p.room("void", _n("Az előcsarnok légtere", "Open to the foyer"), (12, 16.5, 23.5, 26.5), floor="void",
           label=(17.75, 21.5))
    p.add("opening", at=(22.75, 13), width=2.6, wall="v")
    p.add("opening", at=(28, 9.75), width=2.4)
    p.add("opening", at=(28.5, 16.25), width=2.6)
    p.add("case", box=(4, 6, 9, 8), point="rebuilding")
    p.add("case", box=(14, 6, 19, 8), point="school")
    p.add("block", box=(5, 12, 18, 12.6))
    p.add("spiral", at=(28, 4.6), r=1.8, point="tower_stair")
    p.add("stairs", box=(25, 17.5, 28.5, 24.2), steps=10, up="s")
    p.points["down"] = (26.75, 21)
    for x in (5, 12, 19, 28):
        p.add("window", at=(x, 0.55), wall="h")
    return p


def tower(level=2):
    """The belfry, drawn larger than the floors: the bell frame, the clock room and the ladder."""
    p = Plan(34, 27, THEME)
    p.title = _n("Torony · harangszint", "Tower · bell chamber")
    p.room("belfry", _n("Harangház", "Bell chamber"), (6, 2, 28, 25), label=(17, 23.6))
    for x, y in ((6, 13.5), (28, 13.5)):
        p.add("window", at=(x - 0.45, y), wall="v", width=3)
    for x in (11, 23):
        p.add("window", at=(x, 1.55), wall="h", width=3)
    p.add("block", box=(9, 8.5, 25, 9.3))
    p.add("block", box=(9, 16.5, 25, 17.3))
    p.add("block", box=(12, 7, 12.8, 18.8))
    p.add("block", box=(21.2, 7, 22, 18.8))
    p.add("disc", at=(17, 12.9), r=2.7, fill="accent")
    p.add("ring", at=(17, 12.9), r=1.3)
    p.points["bell"] = (17, 12.9)
    p.add("case", box=(7.2, 19.5, 12.5, 22.5), point="clock")
    p.add("text", at=(9.85, 23.4), text=_n("óraszerkezet", "clockwork"), size=0.75)
    p.add("stairs", box=(23, 19, 26.8, 23.8), steps=9, up="s")
    p.points["ladder"] = (24.9, 21.4)
    return p


PLANS = {
    "ground_floor": (ground_floor, 0),
    "first_floor": (first_floor, 1),
    "tower": (tower, 2),
}

PLACES = {
    100: ("ground_floor", ("room1", 0.5, 0.88)),
    101: ("ground_floor", "charter"),
    102: ("ground_floor", "model"),
    103: ("ground_floor", "finds"),
    104: ("ground_floor", "monklife"),
    200: ("ground_floor", ("room2", 0.5, 0.88)),
    201: ("ground_floor", "books"),
    202: ("ground_floor", "abbots"),
    203: ("ground_floor", "crafts"),
    330: ("ground_floor", "up"),
    400: ("ground_floor", ("yard", 0.6, 0.4)),
    401: ("ground_floor", "linden"),
    402: ("ground_floor", "lapidarium"),
    410: ("ground_floor", "timeline"),
    300: ("first_floor", ("room3", 0.5, 0.75)),
    301: ("first_floor", "rebuilding"),
    302: ("first_floor", "school"),
    310: ("first_floor", "tower_stair"),
    340: ("first_floor", "down"),
    311: ("tower", "bell"),
    312: ("tower", "clock"),
    320: ("tower", "ladder"),
}
