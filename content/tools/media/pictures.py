"""What each picture of the sample content shows: file stem -> (scene, arguments, surface).

The stem is the file name without folder, extension and "_thumbnail"; the format follows the
extension content.json gives (JPEG and WebP photographs and paintings, PNG gouache prints).
Surfaces: "painted" (oil on canvas), "photo" (an object photographed in the museum), "print"
(flat gouache colours, the look kept for PNG files).
"""

from media import artefacts, artworks, exteriors, gardens, interiors

I, X, G, A, R = interiors, exteriors, gardens, artefacts, artworks

VELMORIN = {
    # category tiles
    "church": (X.church_front, {"style": "baroque"}, "painted"),
    "library": (I.library, {}, "painted"),
    "cloister": (I.cloister, {}, "print"),
    "garden": (G.fountain, {}, "painted"),
    # church
    "nave": (I.nave, {}, "painted"),
    "altar": (I.nave, {"length": 11, "pews": False, "crop": (150, 40, 570, 320)}, "painted"),
    "altar_detail": (A.casket, {"enamel": False}, "photo"),
    "pulpit": (I.pulpit, {}, "painted"),
    "orvel": (R.altarpiece, {}, "painted"),
    "frescoes": (R.fresco, {"subject": "sky"}, "painted"),
    "fresco_angels": (R.fresco, {"subject": "sky"}, "painted"),
    "fresco_sky": (R.fresco, {"subject": "wisdom"}, "painted"),
    "organ": (I.organ, {}, "painted"),
    "stalls": (I.stalls, {}, "painted"),
    "sacristy": (I.gallery_room, {"walls": "presses", "cases": 1, "wall_colour": "#dccfb4"}, "painted"),
    "chalice": (A.chalice, {}, "photo"),
    "chasuble": (A.chasuble, {}, "photo"),
    # library
    "libraryhall": (I.library, {}, "painted"),
    "wisdom": (R.fresco, {"subject": "wisdom"}, "painted"),
    "wisdom_detail": (R.fresco, {"subject": "wisdom", "crop": (190, 40, 530, 267)}, "painted"),
    "globes": (A.globe, {}, "photo"),
    "codex": (A.codex, {}, "photo"),
    "codex_initial": (A.codex, {}, "print"),
    "codex_margin": (A.codex, {}, "photo"),
    "bookpuzzle": (A.bookshelf, {}, "painted"),
    "desks": (I.library, {"view": "gallery"}, "painted"),
    "hiddendoor": (A.bookshelf, {"door": True}, "painted"),
    "archive": (I.crypt, {"centre": "case"}, "painted"),
    "charter": (R.charter, {}, "print"),
    "seals": (A.seals, {}, "print"),
    # cloister
    "cloisterwalk": (I.cloister, {"left": "stones"}, "painted"),
    "wellhouse": (X.well_house, {}, "painted"),
    "chapter": (I.hall_with_tables, {"kind": "chapter"}, "painted"),
    "refectory": (I.hall_with_tables, {"kind": "refectory"}, "painted"),
    "refectory_table": (I.hall_with_tables, {"kind": "refectory"}, "painted"),
    "refectory_supper": (R.fresco, {"subject": "supper"}, "painted"),
    "tombstones": (A.stone_carving, {"kind": "tombstone"}, "photo"),
    # garden
    "gardenview": (G.avenue, {}, "painted"),
    "herbs": (G.herb_garden, {}, "painted"),
    "fountain": (G.fountain, {}, "painted"),
    "fountain_basin": (G.fountain, {}, "painted"),
    "fountain_jets": (G.fountain, {}, "print"),
    "orangery": (X.orangery, {}, "painted"),
    "maze": (G.maze, {}, "print"),
    "pond": (G.pond, {}, "painted"),
    "calvary": (X.hill_chapel, {}, "painted"),
    "calvary_view": (G.panorama, {}, "painted"),
    "station1": (R.relief_station, {}, "painted"),
    "chapelaltar": (I.nave, {"length": 9, "pews": False, "width": 3.2, "crop": (120, 20, 600, 340)}, "painted"),
}

OSTREVAN_ABBEY = {
    "basilica": (X.church_front, {"style": "romanesque"}, "painted"),
    "categories/crypt": (I.crypt, {}, "painted"),
    "categories/treasury": (I.gallery_room, {"theme": "treasury", "cases": 5}, "painted"),
    "categories/gardens": (G.rows, {"kind": "lavender"}, "print"),
    "crypt": (I.crypt, {"centre": "case"}, "painted"),
    "treasury": (I.gallery_room, {"theme": "treasury", "cases": 3, "walls": "none"}, "painted"),
    "gardens": (G.maze, {}, "painted"),
    "nave": (I.nave, {"style": "romanesque", "end": "window"}, "painted"),
    "portal": (X.portal, {}, "painted"),
    "portal_tympanum": (X.portal, {"lions": False}, "painted"),
    "portal_lions": (A.stone_carving, {"kind": "griffin"}, "photo"),
    "choir": (I.stalls, {}, "painted"),
    "rosewindow": (R.rose_window, {}, "print"),
    "chapels": (I.nave, {"style": "romanesque", "length": 8, "pews": False, "width": 3.0}, "painted"),
    "martin": (R.altarpiece, {"saint": "#8e3b2c"}, "painted"),
    "ladychapel": (A.statue, {}, "photo"),
    "foundertomb": (I.crypt, {"centre": "tomb", "crop": (190, 150, 530, 377)}, "painted"),
    "capitals": (A.stone_carving, {"kind": "capital"}, "photo"),
    "capital_griffin": (A.stone_carving, {"kind": "griffin"}, "photo"),
    "capital_leaves": (A.stone_carving, {"kind": "capital"}, "print"),
    "capital_mermaid": (A.stone_carving, {"kind": "mermaid"}, "photo"),
    "relics": (A.casket, {"enamel": False}, "photo"),
    "crosier": (A.crosier, {}, "photo"),
    "reliquary": (A.casket, {}, "photo"),
    "reliquary_detail": (A.casket, {"crop": (210, 190, 480, 370)}, "photo"),
    "reliquary_front": (A.casket, {}, "photo"),
    "reliquary_enamel": (A.casket, {}, "photo"),
    "gospel": (A.codex, {}, "photo"),
    "monstrance": (A.monstrance, {}, "photo"),
    "coins": (A.coins, {}, "photo"),
    "coin_denar": (A.coins, {}, "photo"),
    "coin_groat": (A.coins, {}, "photo"),
    "mitre": (A.mitre, {}, "photo"),
    "lavender": (G.rows, {"kind": "lavender"}, "painted"),
    "vineyard": (G.rows, {"kind": "vineyard"}, "painted"),
    "vineyard_rows": (G.rows, {"kind": "vineyard"}, "painted"),
    "vineyard_press": (A.wine_press, {}, "photo"),
    "lookout": (G.panorama, {}, "painted"),
    "apiary": (X.apiary, {}, "painted"),
    "hiveboards": (R.painted_board, {}, "print"),
    "extractor": (A.extractor, {}, "photo"),
}

OSTREVAN_JUBILEE = {
    "jubilee": (X.church_front, {"style": "romanesque"}, "painted"),
    "timeline": (R.timeline, {}, "print"),
    "timeline_medieval": (A.church_model, {}, "photo"),
    "timeline_modern": (X.orangery, {}, "painted"),
    "room1": (I.gallery_room, {"wall_colour": "#3d4a5a"}, "painted"),
    "charter": (R.charter, {}, "photo"),
    "charter_seal": (A.seals, {}, "photo"),
    "model": (A.church_model, {}, "photo"),
    "model_front": (X.church_front, {"style": "romanesque"}, "painted"),
    "finds": (A.finds, {}, "photo"),
    "monklife": (I.hall_with_tables, {"kind": "chapter"}, "painted"),
    "room2": (I.gallery_room, {"walls": "portraits", "wall_colour": "#6a2a2a"}, "painted"),
    "books": (A.codex, {"herbal": True}, "photo"),
    "books_psalter": (A.codex, {}, "photo"),
    "books_herbal": (A.codex, {"herbal": True}, "photo"),
    "abbots": (R.portrait, {"count": 3}, "painted"),
    "crafts": (A.guild_chest, {}, "photo"),
    "courtyard": (G.courtyard, {}, "painted"),
    "linden": (G.courtyard, {"kind": "linden"}, "painted"),
    "lapidarium": (G.courtyard, {"crop": (150, 250, 495, 480)}, "painted"),
    "lapidarium_column": (A.stone_carving, {"kind": "capital"}, "photo"),
    "lapidarium_keystone": (A.stone_carving, {"kind": "keystone"}, "photo"),
    "room3": (I.gallery_room, {"wall_colour": "#2f4a3a", "cases": 2}, "painted"),
    "rebuilding": (X.church_front, {"style": "baroque"}, "painted"),
    "rebuilding_detail": (R.charter, {"seal": False, "illuminated": False}, "photo"),
    "school": (I.hall_with_tables, {"kind": "refectory"}, "print"),
    "bell": (A.bell, {}, "photo"),
    "clock": (A.clockwork, {}, "print"),
}

RECIPES = {"Velmorin": VELMORIN, "OstrevanAbbey": OSTREVAN_ABBEY, "OstrevanJubilee": OSTREVAN_JUBILEE}


def excavation_plan(seed):
    """The excavators' plan of the first church: walls found, walls supposed, post holes."""
    from PIL import Image
    from media.floorplan import Plan
    p = Plan(24, 11, "light", px_width=720, margin=1.0)
    p.room("nave", {"hu": "", "en": ""}, (5, 2, 17, 10))
    p.room("chancel", {}, (17.5, 3.5, 21.5, 8.5))
    p.room("tower", {}, (1, 3.5, 4.5, 8.5))
    p.add("opening", at=(17.25, 6), width=3, wall="v")
    p.add("opening", at=(4.75, 6), width=1.6, wall="v")
    for x in range(7, 17, 2):
        p.add("disc", at=(x, 4), r=0.25)
        p.add("disc", at=(x, 8), r=0.25)
    p.add("dashed", box=(0.2, 0.8, 23, 10.4))
    img = p.render("en")  # a plan without words: one picture serves every language
    sheet = Image.new("RGB", (720, 480), p.t["paper"])
    sheet.paste(img, (0, (480 - img.size[1]) // 2))
    return sheet


OSTREVAN_JUBILEE["model_plan"] = (excavation_plan, {}, "none")
