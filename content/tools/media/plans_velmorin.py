"""Floor plans of Velmorin Monastery (light plans on paper) and where each POI's marker stands."""

from media.floorplan import Plan

THEME = "light"


def church(level):
    p = Plan(28, 41, THEME)
    if level == 0:
        p.title = {"hu": "Templom · földszint", "en": "Church · ground floor"}
        p.room("apse", {}, (8, 0, 18, 5), shape="apse")
        p.room("sanctuary", {"hu": "Szentély", "en": "Sanctuary"}, (8, 5, 18, 12), label=(13, 10.9))
        p.room("sacristy", {"hu": "Sekrestye", "en": "Sacristy"}, (19, 4.5, 26, 11.5), label=(22.5, 10.4))
        p.room("nave", {"hu": "Hajó", "en": "Nave"}, (5, 12.5, 21, 34), label=(13, 33.0))
        p.room("chapel", {"hu": "Szent Orvel-kápolna", "en": "Chapel of Saint Orvel"}, (0, 18, 4.5, 28),
               label=(2.25, 26.3))
        p.room("tower", {"hu": "Torony", "en": "Tower"}, (9, 34.5, 17, 40.5), label=(12.2, 36.0))
        p.add("opening", at=(13, 5), width=9.2)
        p.add("opening", at=(13, 12.25), width=8)
        p.add("opening", at=(4.75, 23), width=7, wall="v")
        p.add("opening", at=(13, 34.25), width=2.6)
        p.add("door", at=(13, 40.9), width=2.4)
        p.add("door", at=(18.5, 8), width=1.3, wall="v", swing=(1, 1))
        for y in (15.5, 20.5, 25.5, 30.5):
            if not 18 <= y <= 28:
                p.add("window", at=(4.55, y), wall="v")
            p.add("window", at=(21.45, y), wall="v")
        p.add("window", at=(22.5, 11.95), wall="h", width=1.4)
        p.add("altar", box=(11, 6.0, 15, 7.3), point="high_altar")
        p.add("altar", box=(0.5, 21.8, 1.6, 24.2), point="orvel_altar")
        p.add("disc", at=(6.2, 17.2), r=0.8, point="pulpit")
        p.add("pews", box=(6.5, 15.5, 19.5, 31.5), aisle=2.2)
        p.add("dashed", box=(9.5, 19.5, 16.5, 27.5), ellipse=True)
        p.add("text", at=(13, 28.4), text={"hu": "mennyezetfreskó", "en": "ceiling fresco"}, size=0.55)
        p.add("block", box=(19.6, 5.2, 25.4, 6.2))
        p.add("spiral", at=(15.2, 38.6), r=1.2, point="tower_stair")
    else:
        p.title = {"hu": "Templom · karzat", "en": "Church · organ loft"}
        p.room("apse", {}, (8, 0, 18, 5), shape="apse", floor="void")
        p.room("sanctuary", {}, (8, 5, 18, 12), floor="void")
        p.room("nave", {"hu": "A hajó légtere", "en": "Open to the nave"}, (5, 12.5, 21, 26.5), floor="void",
               label=(13, 20.5))
        p.room("loft", {"hu": "Orgonakarzat", "en": "Organ loft"}, (5, 27, 21, 34), label=(13, 28.6))
        p.room("tower", {"hu": "Torony", "en": "Tower"}, (9, 34.5, 17, 40.5), label=(11.2, 39.5))
        p.add("opening", at=(13, 34.25), width=2.2)
        p.add("opening", at=(13, 5), width=9.2)
        p.add("opening", at=(13, 12.25), width=8)
        for y in (15.5, 20.5, 25.5, 30.5):
            p.add("window", at=(4.55, y), wall="v")
            p.add("window", at=(21.45, y), wall="v")
        p.add("block", box=(8.5, 31.6, 17.5, 33.6), point="organ_case")
        p.add("block", box=(12.2, 30.4, 13.8, 31.6), point="console")
        for x0, x1 in ((5.6, 8.6), (17.4, 20.4)):
            for y in (28.0, 29.3, 30.6):
                p.add("bench", box=(x0, y, x1, y + 0.6))
        p.add("bench", box=(5.4, 26.7, 20.6, 27.1))
        p.add("spiral", at=(15.2, 38.6), r=1.2, point="tower_stair")
    return p


def library(level):
    p = Plan(32, 25, THEME)
    if level == 0:
        p.title = {"hu": "Könyvtár · díszterem", "en": "Library · main hall"}
        p.room("hall", {"hu": "Díszterem", "en": "Main hall"}, (1, 1, 31, 16), label=(16, 2.6))
        p.room("vestibule", {"hu": "Előtér", "en": "Vestibule"}, (12, 16.5, 20, 24), label=(16, 22.8))
        p.room("stair", {"hu": "Csigalépcső", "en": "Spiral stairs"}, (24, 16.5, 31, 24), label=(27.5, 23.0))
        p.room("down", {"hu": "Le a levéltárba", "en": "Down to the archive"}, (1, 16.5, 8, 24), label=(4.5, 22.8))
        for x0, x1 in ((1.3, 14.5), (17.5, 30.7)):
            p.add("shelf", box=(x0, 1.3, x1, 1.9))
        for y0, y1 in ((2.5, 7), (9, 14)):
            p.add("shelf", box=(1.3, y0, 1.9, y1))
            p.add("shelf", box=(30.1, y0, 30.7, y1))
        p.add("dashed", box=(9, 4.5, 23, 12.5), ellipse=True)
        p.add("text", at=(16, 5.6), text={"hu": "mennyezetfreskó", "en": "ceiling fresco"}, size=0.55)
        p.add("disc", at=(6, 9), r=0.9, point="globe_earth")
        p.add("disc", at=(6, 12.3), r=0.9, point="globe_sky")
        p.add("case", box=(24.5, 8.5, 27.5, 10.5), point="codex_case")
        p.add("table", box=(13.5, 13, 18.5, 14.4), point="puzzle_table")
        p.add("opening", at=(16, 16.25), width=3)
        p.add("door", at=(16, 24.25), width=2, swing=(1, -1))
        p.add("door", at=(24.25, 20), width=1.3, wall="v", swing=(1, 1))
        p.add("door", at=(8.25, 20), width=1.3, wall="v", swing=(-1, 1))
        p.add("opening", at=(27.5, 16.25), width=1.6)
        p.add("opening", at=(4.5, 16.25), width=1.6)
        for y in (4.5, 11.5):
            p.add("window", at=(0.55, y), wall="v", width=1.4)
            p.add("window", at=(31.45, y), wall="v", width=1.4)
        p.add("spiral", at=(27.5, 19.3), r=1.5, point="spiral")
        p.add("stairs", box=(2.2, 17.5, 6.8, 20.8), steps=8, up="s", run="v", point="archive_stair")
    elif level == 1:
        p.title = {"hu": "Könyvtár · galéria", "en": "Library · gallery"}
        p.room("gallery", {"hu": "Galéria", "en": "Gallery"}, (1, 1, 31, 16), label=(16, 14.2))
        p.room("void", {"hu": "A díszterem légtere", "en": "Open to the main hall"}, (4.5, 4.5, 27.5, 12.5),
               floor="void", label=(16, 8.6), size=0.12)
        p.room("stair", {"hu": "Csigalépcső", "en": "Spiral stairs"}, (24, 16.5, 31, 24), label=(27.5, 23.0))
        for x0, x1 in ((1.3, 14.5), (17.5, 30.7)):
            p.add("shelf", box=(x0, 1.3, x1, 1.9))
        p.add("shelf", box=(1.3, 2.5, 1.9, 14))
        p.add("shelf", box=(1.3, 15.1, 23, 15.7))
        for x in (7.5, 11, 14.5):
            p.add("desk", box=(x - 1.0, 3.0, x + 1.0, 3.9))
        p.points["desks"] = (11, 3.45)
        p.add("door", at=(31.25, 8.5), width=1.2, wall="v", swing=(-1, 1))
        p.points["hidden_door"] = (29.6, 8.5)
        p.add("opening", at=(27.5, 16.25), width=1.6)
        p.add("spiral", at=(27.5, 19.3), r=1.5, point="spiral")
    else:
        p.title = {"hu": "Levéltár · pince", "en": "Archive · cellar"}
        p.room("archive", {"hu": "Levéltár", "en": "Archive"}, (9, 4, 27, 16), label=(18, 15.0))
        p.room("down", {"hu": "Lépcső", "en": "Stairs"}, (1, 16.5, 8, 24), label=(4.5, 22.8))
        p.room("passage", {}, (1, 10, 8.5, 16))
        p.add("opening", at=(4.5, 16.25), width=2.5)
        p.add("door", at=(8.75, 13), width=1.4, wall="v", swing=(1, -1))
        for x in (13.5, 18, 22.5):
            for y in (8, 12):
                p.add("column", at=(x, y), r=0.45, square=True)
        for x0 in (9.4, 18.2):
            p.add("shelf", box=(x0, 4.4, x0 + 8.4, 5.1))
        p.add("shelf", box=(26.3, 5.5, 26.9, 15.5))
        p.add("case", box=(16.2, 9.4, 19.8, 10.6), point="charter_case")
        p.add("stairs", box=(2.2, 17.5, 6.8, 20.8), steps=8, up="s", run="v", point="archive_stair")
    return p


def cloister(level=0):
    p = Plan(41, 40, THEME)
    p.title = {"hu": "Kerengő", "en": "Cloister"}
    p.room("church", {"hu": "Templom", "en": "Church"}, (2, 0, 34, 3.6), floor="void", label=(18, 1.8))
    p.room("north", {}, (4, 4.5, 32, 8.5))
    p.room("south", {}, (4, 27.5, 32, 31.5))
    p.room("west", {}, (4, 8.5, 8, 27.5))
    p.room("east", {}, (28, 8.5, 32, 27.5))
    p.room("garth", {"hu": "Kerengőudvar", "en": "Cloister garth"}, (8.5, 9, 27.5, 27), floor="garden",
           label=(18, 24.3), layer=0)
    p.room("chapter", {"hu": "Káptalanterem", "en": "Chapter house"}, (32.5, 10, 40.5, 23), label=(36.5, 21.6))
    p.room("refectory", {"hu": "Ebédlő", "en": "Refectory"}, (8, 32, 28, 39.5), label=(18, 38.3))
    # the four walks are one corridor round the garth
    p.add("opening", at=(6, 8.5), width=3.1)
    p.add("opening", at=(30, 8.5), width=3.1)
    p.add("opening", at=(6, 27.5), width=3.1)
    p.add("opening", at=(30, 27.5), width=3.1)
    for x in range(11, 27, 3):
        p.add("opening", at=(x + 0.5, 8.75), width=1.8, depth=0.9)
        p.add("opening", at=(x + 0.5, 27.25), width=1.8, depth=0.9)
    for y in range(11, 26, 3):
        p.add("opening", at=(8.25, y + 0.5), width=1.8, wall="v", depth=0.9)
        p.add("opening", at=(27.75, y + 0.5), width=1.8, wall="v", depth=0.9)
    p.add("door", at=(6, 4.05), width=1.6, swing=(1, 1))
    p.add("door", at=(32.25, 16.5), width=2.0, wall="v", swing=(1, -1))
    p.add("door", at=(18, 31.75), width=2.0, swing=(1, 1))
    p.add("lawn", box=(8.5, 9, 27.5, 27))
    p.add("gravel", box=(14.5, 14.5, 21.5, 21.5), ellipse=True)
    p.room("well", {}, (16.2, 16.2, 19.8, 19.8), shape="octagon", size=0.35)
    p.points["well"] = (18, 18)
    p.add("disc", at=(18, 18), r=0.7, fill="water")
    for y in (11, 14, 17, 20, 23):
        p.add("block", box=(4.35, y, 4.95, y + 2))
    p.points["tombstones"] = (6.0, 18)
    for x0 in (10, 19.5):
        p.add("table", box=(x0, 34.2, x0 + 7, 35.4))
        p.add("bench", box=(x0, 33.3, x0 + 7, 33.8))
        p.add("bench", box=(x0, 35.8, x0 + 7, 36.3))
    p.add("block", box=(33.1, 11, 33.7, 22))
    p.add("block", box=(39.3, 11, 39.9, 22))
    p.add("block", box=(34, 10.6, 39, 11.2))
    for x in (12, 18, 24):
        p.add("window", at=(x, 39.95), wall="h", width=2)
    for y in (13, 19):
        p.add("window", at=(40.95, y), wall="v", width=1.6)
    return p


def garden(level=0):
    p = Plan(50, 48, THEME)
    p.title = {"hu": "Kolostorkert", "en": "Monastery garden"}
    p.room("garden", {}, (1, 1, 49, 39), floor="garden", size=0.45, layer=0)
    p.add("gravel", box=(1, 18.8, 49, 21.2))
    p.add("gravel", box=(23.8, 1, 26.2, 39))
    p.add("beds", box=(4, 4, 21, 16), grid=(3, 2))
    p.points["herbs"] = (12.5, 10)
    p.add("fountain", at=(25, 20), r=3.2, point=None)
    p.points["fountain"] = (25, 20)
    p.room("orangery", {"hu": "Narancsház", "en": "Orangery"}, (29, 3, 46.5, 9.5), label=(37.75, 8.3))
    for x in (31.5, 34.5, 37.75, 41, 44):
        p.add("window", at=(x, 9.95), wall="h", width=1.6)
    p.add("door", at=(37.75, 9.95), width=1.6, swing=(1, -1))
    for x in (31.5, 34.5, 41, 44):
        p.add("disc", at=(x, 6.2), r=0.6, fill="hedge")
    p.points["orangery"] = (37.75, 5.5)
    p.add("hedges", box=(30, 24, 46, 36), cells=8, seed=7)
    p.points["maze"] = (38, 30)
    p.add("water", box=(5, 24.5, 20, 35.5))
    p.points["pond"] = (12.5, 30)
    p.add("trees", at=[(3.5, 36.5, 1.4), (21.5, 25, 1.2), (47, 13.5, 1.5), (28, 14, 1.2), (47, 37, 1.3),
                       (2.8, 17, 1.2)])
    p.add("text", at=(12.5, 17.3), text={"hu": "gyógynövénykert", "en": "herb garden"}, size=0.7)
    p.add("text", at=(38, 37.6), text={"hu": "sövénylabirintus", "en": "hedge maze"}, size=0.7)
    p.add("text", at=(12.5, 37.3), text={"hu": "csigás tó", "en": "snail pond"}, size=0.7)
    p.add("door", at=(25, 39.2), width=2.4, swing=(1, 1), depth=0.6)
    p.points["gate"] = (25, 37.2)
    p.room("calvary", {"hu": "Kálvária-kápolna", "en": "Calvary chapel"}, (21.5, 41.5, 28.5, 47), label=(25, 46.0))
    p.add("door", at=(25, 41.2), width=1.4, swing=(1, 1), depth=0.9)
    p.add("altar", box=(23.8, 42.2, 26.2, 43.2))
    p.points["calvary"] = (25, 44.2)
    return p


# map stem -> (builder, level); the map files are media/maps/<lang>/<stem>.png
PLANS = {
    "church_nave": (church, 0),
    "church_gallery": (church, 1),
    "library_hall": (library, 0),
    "library_gallery": (library, 1),
    "library_archive": (library, 2),
    "cloister": (cloister, 0),
    "garden": (garden, 0),
}

# POI id -> (map stem, anchor); MapIndex is the map's level in its category
PLACES = {
    100: ("church_nave", ("nave", 0.5, 0.62)),
    101: ("church_nave", "high_altar"),
    102: ("church_nave", "pulpit"),
    103: ("church_nave", "orvel_altar"),
    104: ("church_nave", ("nave", 0.5, 0.36)),
    110: ("church_nave", "tower_stair"),
    111: ("church_gallery", "console"),
    112: ("church_gallery", ("loft", 0.16, 0.5)),
    120: ("church_gallery", "tower_stair"),
    130: ("church_nave", ("sacristy", 0.5, 0.45)),
    200: ("library_hall", ("vestibule", 0.5, 0.35)),
    201: ("library_hall", ("hall", 0.5, 0.5)),
    202: ("library_hall", "globe_earth"),
    203: ("library_hall", "codex_case"),
    204: ("library_hall", "puzzle_table"),
    210: ("library_hall", "spiral"),
    211: ("library_gallery", "desks"),
    212: ("library_gallery", "hidden_door"),
    220: ("library_archive", ("archive", 0.5, 0.45)),
    230: ("library_hall", "archive_stair"),
    240: ("library_archive", "archive_stair"),
    250: ("library_gallery", "spiral"),
    300: ("cloister", ("north", 0.07, 0.5)),
    301: ("cloister", "well"),
    302: ("cloister", ("chapter", 0.5, 0.45)),
    303: ("cloister", ("refectory", 0.5, 0.42)),
    304: ("cloister", "tombstones"),
    400: ("garden", "gate"),
    401: ("garden", "herbs"),
    402: ("garden", "fountain"),
    403: ("garden", "orangery"),
    404: ("garden", "maze"),
    405: ("garden", "pond"),
    410: ("garden", "calvary"),
}
