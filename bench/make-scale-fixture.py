#!/usr/bin/env python3
"""Writes a content source folder of a given number of POIs for the scale benchmarks.

    python3 bench/make-scale-fixture.py --pois 10000 --out /tmp/scale-10000

The folder has the layout `guide-content build` reads: content.json (groups, categories and a POI
tree in three languages) and a media/ folder copied from one of the shipped editions. Every POI
names pictures, gallery files and audio from that small set, so the media stay a few megabytes
whatever the number of POIs while every path the database holds is a real, decodable file.

The content is the same for the same arguments. Per category of 250 POIs: containers whose
children are listed one by one, grouped POIs whose children share one page, a few chains five
levels deep, and single POIs; descriptions of a few hundred characters with headings, pictures
and rules, as the shipped editions write them.
"""

import argparse
import json
import os
import random
import shutil
import sys

LANGUAGES = ["hu", "en", "de"]
POIS_PER_CATEGORY = 250
CATEGORIES_PER_GROUP = 20

WORDS = {
    "hu": ["kápolna", "oltár", "freskó", "torony", "kerengő", "szerzetes", "kódex", "harang", "kert", "kapu",
           "ereklye", "boltozat", "a", "és", "régi", "barokk", "gótikus", "század", "épült", "látható"],
    "en": ["chapel", "altar", "fresco", "tower", "cloister", "monk", "codex", "bell", "garden", "gate",
           "relic", "vault", "the", "and", "old", "baroque", "gothic", "century", "built", "visible"],
    "de": ["Kapelle", "Altar", "Fresko", "Turm", "Kreuzgang", "Mönch", "Kodex", "Glocke", "Garten", "Tor",
           "Reliquie", "Gewölbe", "der", "und", "alte", "barocke", "gotische", "Jahrhundert", "erbaut",
           "sichtbar"],
}


def media_files(media_root, folder, suffix=""):
    path = os.path.join(media_root, folder)
    names = sorted(n for n in os.listdir(path) if os.path.isfile(os.path.join(path, n)) and n.endswith(suffix))
    return ["media/" + folder + "/" + n for n in names]


def sentence(rng, lang, length):
    words = [rng.choice(WORDS[lang]) for _ in range(length)]
    words[0] = words[0].capitalize()
    return " ".join(words) + "."


def description(rng, lang, index, pictures):
    parts = []
    if index % 3 == 0:
        parts.append("<h1 title='" + sentence(rng, lang, 3)[:-1] + "'>")
    parts.append(" ".join(sentence(rng, lang, rng.randint(6, 14)) for _ in range(rng.randint(3, 6))))
    if index % 4 == 0:
        parts.append("<img src='" + pictures[index % len(pictures)] + "'>")
        parts.append(" ".join(sentence(rng, lang, rng.randint(6, 14)) for _ in range(2)))
    if index % 5 == 0:
        parts.append("<hr>")
        parts.append("<b>" + sentence(rng, lang, 4) + "</b>")
    return "\n".join(parts)


class Generator:
    def __init__(self, media_root, seed):
        self.rng = random.Random(seed)
        self.thumbnails = media_files(media_root, "pois", "_thumbnail.jpg")
        # Pictures inside descriptions: every full-size picture of the pois folder.
        self.full_pictures = [p for p in media_files(media_root, "pois", ".jpg") if "_thumbnail" not in p]
        self.gallery = media_files(media_root, "gallery")
        self.category_pictures = media_files(media_root, "categories")
        # Editions draw their plans per language (maps/<language>/); one language's serve every language here.
        maps_folder = "maps/hu" if os.path.isdir(os.path.join(media_root, "maps", "hu")) else "maps"
        self.all_maps = media_files(media_root, maps_folder, ".png")
        self.maps = [m for m in self.all_maps if not m.endswith("2.png")]
        audio = media_files(media_root, "audio/hu", ".mp3")
        self.audio = [os.path.basename(a) for a in audio]
        self.next_id = 1
        self.next_code = 1

    def localized(self, make):
        return {lang: make(lang) for lang in LANGUAGES}

    def poi(self, category, with_extras):
        rng = self.rng
        poi_id = self.next_id
        self.next_id += 1
        code = str(self.next_code)
        self.next_code += 1
        item = {
            "id": poi_id,
            "code": code,
            "name": self.localized(lambda lang: sentence(rng, lang, rng.randint(2, 4))[:-1] + " " + code),
            "alt": self.localized(lambda lang: sentence(rng, lang, rng.randint(3, 6))[:-1]),
            "image": self.thumbnails[poi_id % len(self.thumbnails)],
            "position": [rng.randint(5, 95), rng.randint(5, 95)],
            "description": self.localized(lambda lang: description(rng, lang, poi_id, self.full_pictures)),
        }
        if category is not None:
            item["category"] = category
        if with_extras:
            audio = self.audio[poi_id % len(self.audio)]
            item["audio"] = {lang: "media/audio/" + lang + "/" + audio for lang in LANGUAGES}
            item["gallery"] = [
                {"file": self.gallery[(poi_id + k) % len(self.gallery)],
                 "caption": self.localized(lambda lang: sentence(rng, lang, 4))}
                for k in range(2)
            ]
        return item

    def category_pois(self, category, count):
        """count POIs of one category as a forest of the shapes real sites use."""
        top = []
        left = count
        shape = 0
        while left > 0:
            shape += 1
            if shape % 5 == 0 and left >= 5:
                # A container: its children are listed and placed on the map one by one.
                parent = self.poi(category, False)
                parent["children"] = [self.poi(None, True) for _ in range(4)]
                left -= 5
            elif shape % 7 == 0 and left >= 4:
                # A group: its children are shown together on its page.
                parent = self.poi(category, True)
                parent["groupChildren"] = True
                parent["children"] = [self.poi(None, False) for _ in range(3)]
                left -= 4
            elif shape % 31 == 0 and left >= 5:
                # A chain five levels deep (the app reads six).
                parent = self.poi(category, False)
                at = parent
                for _ in range(4):
                    child = self.poi(None, True)
                    at["children"] = [child]
                    at = child
                left -= 5
            else:
                parent = self.poi(category, True)
                left -= 1
            top.append(parent)
        return top

    def category_maps(self, index):
        """One map, or two levels where the edition has a pair ("..._hall1.png", "..._hall2.png")."""
        first = self.maps[index % len(self.maps)]
        maps = [first]
        if first.endswith("1.png") and first[:-5] + "2.png" in self.all_maps:
            maps.append(first[:-5] + "2.png")
        return [{"image": m, "label": self.localized(lambda lang: sentence(self.rng, lang, 1)[:-1])}
                for m in maps]

    def content(self, poi_count):
        categories_count = max(1, (poi_count + POIS_PER_CATEGORY - 1) // POIS_PER_CATEGORY)
        groups_count = max(1, (categories_count + CATEGORIES_PER_GROUP - 1) // CATEGORIES_PER_GROUP)
        rng = self.rng
        groups = [{"id": g + 1, "name": self.localized(lambda lang: sentence(rng, lang, 2)[:-1])}
                  for g in range(groups_count)]
        categories = []
        pois = []
        left = poi_count
        for c in range(categories_count):
            category_id = 1000 + c
            categories.append({
                "id": category_id,
                "group": c // CATEGORIES_PER_GROUP + 1,
                "name": self.localized(lambda lang: sentence(rng, lang, 2)[:-1]),
                "alt": self.localized(lambda lang: sentence(rng, lang, 3)[:-1]),
                "image": self.category_pictures[c % len(self.category_pictures)],
                "maps": self.category_maps(c),
            })
            share = min(left, POIS_PER_CATEGORY)
            pois.extend(self.category_pois(category_id, share))
            left -= share
        return {"format": 1, "languages": LANGUAGES, "groups": groups, "categories": categories, "pois": pois}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pois", type=int, required=True, help="number of POIs (each in three languages)")
    parser.add_argument("--out", required=True, help="folder to write (replaced)")
    parser.add_argument("--media-from", default=os.path.join(here, "..", "content", "OstrevanAbbey"),
                        help="edition source folder whose media/ is copied")
    parser.add_argument("--seed", type=int, default=16)
    args = parser.parse_args()
    if args.pois < 1:
        sys.exit("--pois must be at least 1")

    media_root = os.path.join(args.media_from, "media")
    generator = Generator(media_root, args.seed)
    content = generator.content(args.pois)

    partial = args.out.rstrip("/") + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    os.makedirs(partial)
    shutil.copytree(media_root, os.path.join(partial, "media"))
    with open(os.path.join(partial, "content.json"), "w", encoding="utf-8") as out:
        json.dump(content, out, ensure_ascii=False, indent=1)
    shutil.rmtree(args.out, ignore_errors=True)
    os.rename(partial, args.out)
    print(f"{args.out}: {generator.next_id - 1} POIs, {len(content['categories'])} categories, "
          f"{len(content['groups'])} groups")


if __name__ == "__main__":
    main()
