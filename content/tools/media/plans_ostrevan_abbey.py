"""Floor plans of Ostrevan Abbey (light walls on the dark ground of the edition's map view)."""

from media.floorplan import Plan

THEME = "dark"
ACCENT = "#4a8fd0"

HU, EN, DE = "hu", "en", "de"


def _names(hu, en, de):
    return {HU: hu, EN: en, DE: de}


def basilica(level=0):
    p = Plan(33, 42, THEME, accent=ACCENT)
    p.title = _names("Bazilika", "Basilica", "Basilika")
    p.room("apse", {}, (9, 0, 21, 6), shape="apse")
    p.room("choir", _names("Szentély", "Choir", "Chor"), (9, 6, 21, 13), label=(15, 11.9))
    p.room("body", _names("Főhajó", "Nave", "Mittelschiff"), (3, 13.5, 27, 40), label=(15, 16.2))
    p.room("martin", _names("Szent Márton-kápolna", "Chapel of Saint Martin", "Martinskapelle"), (27.5, 16, 32.5, 24),
           label=(30, 22.4))
    p.room("lady", _names("Mária-kápolna", "Lady Chapel", "Marienkapelle"), (27.5, 27, 32.5, 35), label=(30, 33.4))
    p.add("opening", at=(15, 6), width=11.2)
    p.add("opening", at=(15, 13.25), width=10, depth=1.4)
    p.add("opening", at=(27.25, 20), width=4.5, wall="v")
    p.add("opening", at=(27.25, 31), width=4.5, wall="v")
    p.add("door", at=(15, 40.6), width=3.2)
    p.add("door", at=(5.5, 40.6), width=1.4)
    for y in range(16, 39, 4):
        p.add("column", at=(9.5, y), r=0.55)
        p.add("column", at=(20.5, y), r=0.55)
    for y in (18, 26, 34):
        p.add("window", at=(2.55, y), wall="v")
    p.add("window", at=(27.45, 38), wall="v")
    p.add("altar", box=(13, 3.2, 17, 4.6), point="high_altar")
    for x0, x1 in ((9.8, 12.6), (17.4, 20.2)):
        for y in (7.6, 9.0, 10.4):
            p.add("bench", box=(x0, y, x1, y + 0.6))
    p.add("altar", box=(31.0, 18.8, 32.0, 21.2))
    p.add("altar", box=(31.0, 29.8, 32.0, 32.2))
    p.add("text", at=(6.3, 27), text=_names("északi mellékhajó", "north aisle", "Nordschiff"), size=0.55)
    p.add("text", at=(23.7, 27), text=_names("déli mellékhajó", "south aisle", "Südschiff"), size=0.55)
    p.add("text", at=(15, 34.6), text=_names("rózsaablak fent", "rose window above", "Fensterrose oben"), size=0.55)
    p.add("stairs", box=(4.0, 14.5, 7.6, 18.0), steps=7, up="s", point="crypt_stair")
    p.points["portal"] = (15, 39.3)
    p.points["rose"] = (15, 33.2)
    return p


def crypt(level=0):
    p = Plan(30, 26, THEME, accent=ACCENT)
    p.title = _names("Altemplom", "Crypt", "Krypta")
    p.room("apse", {}, (8, 0, 20, 6), shape="apse")
    p.room("crypt", _names("Altemplom", "Crypt", "Krypta"), (3, 6, 25, 19), label=(9.5, 17.8))
    p.room("relics", _names("Ereklyék", "Relics", "Reliquien"), (25.5, 7.5, 29.5, 16.5), label=(27.5, 15.2))
    p.room("stair", _names("Lépcső", "Stairs", "Treppe"), (16, 19.5, 22, 26), label=(19, 25.0))
    p.add("opening", at=(14, 6), width=11.2)
    p.add("door", at=(25.25, 12), width=1.3, wall="v")
    p.add("opening", at=(19, 19.25), width=4.2)
    for x in (8, 14, 20):
        for y in (10, 15):
            p.add("column", at=(x, y), r=0.6)
    p.points["capital"] = (8, 11.4)
    p.add("tomb", box=(12, 2.6, 16, 4.6), point="tomb")
    p.add("case", box=(27.8, 9.6, 29.0, 12.4), point="relics")
    p.add("stairs", box=(16.8, 20.3, 21.2, 24.2), steps=8, up="s", point="stair")
    p.points["entry"] = (19, 17.6)
    return p


def treasury(level):
    p = Plan(28, 22, THEME, accent=ACCENT)
    if level == 0:
        p.title = _names("Kincstár · I. terem", "Treasury · Hall I", "Schatzkammer · Saal I")
        p.room("hall", _names("I. terem", "Hall I", "Saal I"), (1, 1, 27, 13), label=(14, 2.5))
        p.room("lobby", _names("Előtér", "Lobby", "Vorraum"), (1, 13.5, 14, 21), label=(7.5, 20.0))
        p.room("stair", _names("Lépcsőház", "Staircase", "Treppenhaus"), (14.5, 13.5, 27, 21), label=(23.0, 20.0))
        p.add("opening", at=(7.5, 13.25), width=3)
        p.add("opening", at=(20, 13.25), width=3)
        p.add("door", at=(7.5, 21.6), width=2.2)
        p.add("case", box=(4.5, 5, 6.5, 9), point="crosier")
        p.add("case", box=(12, 6, 16, 8.5), point="reliquary")
        p.add("case", box=(20.5, 5.5, 24, 8.5), point="gospel")
        p.add("table", box=(2.4, 16.0, 5.6, 17.2))
        p.add("stairs", box=(15.5, 14.5, 19.5, 20.2), steps=9, up="n")
        p.points["up"] = (17.5, 17.3)
        for x in (6, 14, 22):
            p.add("window", at=(x, 0.45), wall="h")
    else:
        p.title = _names("Kincstár · II. terem", "Treasury · Hall II", "Schatzkammer · Saal II")
        p.room("hall", _names("II. terem", "Hall II", "Saal II"), (1, 1, 27, 13), label=(14, 2.5))
        p.room("lobby", {}, (1, 13.5, 14, 21), floor="void")
        p.room("stair", _names("Lépcsőház", "Staircase", "Treppenhaus"), (14.5, 13.5, 27, 21), label=(23.0, 20.0))
        p.add("opening", at=(20, 13.25), width=3)
        p.add("case", box=(12.5, 5, 15.5, 7.5), point="monstrance")
        p.add("case", box=(4, 8, 8, 10), point="coins")
        p.add("case", box=(20, 8, 23, 10.5), point="mitre")
        p.add("stairs", box=(15.5, 14.5, 19.5, 20.2), steps=9, up="n")
        p.points["down"] = (17.5, 17.3)
        for x in (6, 14, 22):
            p.add("window", at=(x, 0.45), wall="h")
    return p


def gardens(level=0):
    p = Plan(48, 40, THEME, accent=ACCENT)
    p.title = _names("Apátsági kertek", "Abbey gardens", "Abteigärten")
    p.room("garden", {}, (1, 1, 47, 37), floor="garden", size=0.4, layer=0)
    p.add("gravel", box=(1, 17.3, 47, 19.3))
    p.add("gravel", box=(22.5, 1, 24.5, 37))
    p.add("lavender", box=(4, 4, 20, 14.5), step=1.3)
    p.points["lavender"] = (12, 9.5)
    p.add("vines", box=(27, 22, 44, 34), step=1.5)
    p.points["vineyard"] = (35.5, 28)
    p.add("gravel", box=(37, 3, 45, 11), ellipse=True)
    p.add("ring", at=(41, 7), r=2.6)
    p.points["lookout"] = (41, 7)
    p.room("apiary", _names("Méhes", "Apiary", "Bienenhaus"), (5, 24, 17, 31), label=(11, 29.9))
    for x in (7, 9.5, 12, 14.5):
        p.add("block", box=(x - 0.8, 24.8, x + 0.8, 26.2))
    p.points["apiary"] = (11, 27.4)
    p.add("trees", at=[(27, 5, 1.3), (31, 8, 1.2), (27.5, 12.5, 1.4), (3, 20.5, 1.2), (19.5, 34, 1.3),
                       (45, 15, 1.3)])
    p.add("text", at=(12, 15.8), text=_names("levendulakert", "lavender garden", "Lavendelgarten"), size=0.7)
    p.add("text", at=(35.5, 35.4), text=_names("szőlőteraszok", "vineyard terraces", "Weinterrassen"), size=0.7)
    p.add("text", at=(41, 12.4), text=_names("kilátó", "lookout", "Aussichtspunkt"), size=0.7)
    p.add("door", at=(23.5, 37.2), width=2.4)
    p.points["gate"] = (23.5, 35.3)
    return p


PLANS = {
    "basilica": (basilica, 0),
    "crypt": (crypt, 0),
    "treasury_hall1": (treasury, 0),
    "treasury_hall2": (treasury, 1),
    "gardens": (gardens, 0),
}

PLACES = {
    100: ("basilica", ("body", 0.5, 0.45)),
    101: ("basilica", "portal"),
    102: ("basilica", ("choir", 0.5, 0.5)),
    103: ("basilica", "rose"),
    110: ("basilica", ("martin", 0.5, 0.5)),
    200: ("crypt", "entry"),
    201: ("crypt", "tomb"),
    202: ("crypt", "capital"),
    203: ("crypt", "relics"),
    300: ("treasury_hall1", ("lobby", 0.5, 0.4)),
    301: ("treasury_hall1", "crosier"),
    302: ("treasury_hall1", "reliquary"),
    303: ("treasury_hall1", "gospel"),
    310: ("treasury_hall1", "up"),
    311: ("treasury_hall2", "monstrance"),
    312: ("treasury_hall2", "coins"),
    313: ("treasury_hall2", "mitre"),
    320: ("treasury_hall2", "down"),
    400: ("gardens", "gate"),
    401: ("gardens", "lavender"),
    402: ("gardens", "vineyard"),
    403: ("gardens", "lookout"),
    410: ("gardens", "apiary"),
}
