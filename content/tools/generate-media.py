#!/usr/bin/python3
"""Draws and speaks the sample media of the editions, from their content.json:

  - the floor plans of every map level, one picture per language (the room names are words), and
    the marker position of every POI, computed from the same room geometry and written into
    content.json ("position" and "map"), so markers stand in the rooms they describe;
  - every picture content.json names (category tiles, POI pictures and their thumbnails, gallery
    pictures, pictures inside descriptions): painted scenes, photographed objects, gouache prints;
  - the audio guides, spoken by espeak-ng in each language and encoded by lame;
  - the packaged project pictures under assets/Projects/ (logo, splash, home), when missing.

The output is committed; the build never runs this. Editors rerun it after changing the sample
content. Needs the tools of `scripts/install-deps.sh --media` (Python 3 with NumPy and Pillow,
espeak-ng, lame).

    content/tools/generate-media.py [EDITION ...]     all three editions when none is named
      --force            redraw pictures and speech that exist already (plans are always redrawn)
      --only KIND        plans, pictures or audio
      --preview DIR      also write each plan with its markers drawn in, to check the placing
      --project-pictures redraw the packaged project pictures too
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from media import finish, project_pictures  # noqa: E402
from media import plans_ostrevan_abbey, plans_ostrevan_jubilee, plans_velmorin  # noqa: E402
from media.content_json import dumps  # noqa: E402
from media.pictures import RECIPES  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
ASSETS = os.path.join(ROOT, "assets", "Projects")
PLANS = {"Velmorin": plans_velmorin, "OstrevanAbbey": plans_ostrevan_abbey, "OstrevanJubilee": plans_ostrevan_jubilee}
VOICES = {"hu": "hu", "en": "en-gb", "de": "de"}
MARKER = 40 / 800  # marker width as a share of the map's width, as the map view lays markers out


def localized(value, lang):
    if isinstance(value, dict):
        value = value.get(lang, "")
    if isinstance(value, list):
        value = "\n".join(value)
    return value or ""


def each_poi(pois, parent=None, root=None):
    """Every POI of the tree with its parent and its top-level ancestor (itself at the top)."""
    for poi in pois:
        yield poi, parent, root or poi
        yield from each_poi(poi.get("children", []), poi, root or poi)


def map_stems(category, lang):
    return [os.path.splitext(os.path.basename(localized(m["image"], lang)))[0] for m in category.get("maps", [])]


# --- plans and marker positions -------------------------------------------------------------

def place_markers(edition, content, problems):
    """Sets every placed POI's position and map level from the plan geometry."""
    plans = PLANS[edition]
    categories = {c["id"]: c for c in content["categories"]}
    lang = content["languages"][0]
    for poi, parent, top in each_poi(content["pois"]):
        place = plans.PLACES.get(poi["id"])
        if place is None:
            if parent is None or not parent.get("groupChildren"):
                problems.append("POI %d has no place on a plan" % poi["id"])
            continue
        stem, anchor = place
        stems = map_stems(categories[top["category"]], lang)
        if stem not in stems:
            problems.append("POI %d: plan %s is not a map of category %d" % (poi["id"], stem, top["category"]))
            continue
        builder, level = plans.PLANS[stem]
        x, y = builder(level).percent(anchor)
        poi["position"] = [x, y]
        if stems.index(stem):
            poi["map"] = stems.index(stem)
        else:
            poi.pop("map", None)
        if "children" in poi:  # the tree reads best with each POI's own fields before its children
            poi["children"] = poi.pop("children")


def draw_plans(edition, content, preview, problems):
    plans = PLANS[edition]
    sizes = {}
    for stem, (builder, level) in plans.PLANS.items():
        plan = builder(level)
        for lang in content["languages"]:
            image = plan.render(lang)
            path = os.path.join(CONTENT, edition, "media", "maps", lang, stem + ".png")
            finish.save(image.quantize(48, dither=0), path)
            if preview:
                marked(image, edition, content, stem, lang).save(os.path.join(preview, "%s_%s_%s.png" % (edition, stem, lang)))
        sizes[stem] = (plan.px_w, plan.px_h)
        print("generate-media: %s plan %s %dx%d" % (edition, stem, *sizes[stem]))
    for category in content["categories"]:
        stems = map_stems(category, content["languages"][0])
        if len({sizes[s] for s in stems}) > 1:
            problems.append("category %d: its maps differ in size" % category["id"])
    check_spacing(edition, content, sizes, problems)


def visible_together(content):
    """Groups of POIs whose markers are shown at the same time: the top level, and each container
    unfolded (its children beside the other top-level markers)."""
    top = [p for p in content["pois"] if "position" in p]
    groups = [top]
    for p in top:
        kids = [c for c in p.get("children", []) if "position" in c]
        if kids and not p.get("groupChildren"):
            groups.append(kids + [q for q in top if q is not p])
    return groups


def check_spacing(edition, content, sizes, problems):
    """Markers shown together must not cover each other."""
    plans = PLANS[edition]
    for group in visible_together(content):
        by_stem = {}
        for poi in group:
            stem = plans.PLACES.get(poi["id"], (None,))[0]
            by_stem.setdefault(stem, []).append(poi)
        for stem, pois in by_stem.items():
            w, h = sizes[stem]
            for i, a in enumerate(pois):
                for b in pois[i + 1:]:
                    dx = (a["position"][0] - b["position"][0]) / 100 * w
                    dy = (a["position"][1] - b["position"][1]) / 100 * h
                    if (dx * dx + dy * dy) ** 0.5 < MARKER * w * 1.25:
                        problems.append("%s: markers of POIs %d and %d overlap" % (stem, a["id"], b["id"]))


def marked(image, edition, content, stem, lang):
    """The plan with a badge where each marker lands (the map view draws them above the point)."""
    from PIL import ImageDraw  # noqa: E402
    img = image.convert("RGB")
    d = ImageDraw.Draw(img)
    w, h = img.size
    m = MARKER * w
    for poi, parent, _ in each_poi(content["pois"]):
        place = PLANS[edition].PLACES.get(poi["id"])
        if not place or place[0] != stem or "position" not in poi:
            continue
        x, y = poi["position"][0] / 100 * w, poi["position"][1] / 100 * h
        cx, cy = x - m / 4, y - 0.875 * m
        colour = "#c0392b" if parent is None else "#2e86c1"
        d.ellipse([cx - m / 2, cy - m / 2, cx + m / 2, cy + m / 2], fill=colour)
        d.text((cx, cy), poi["code"], fill="white", anchor="mm")
        d.ellipse([x - 3, y - 3, x + 3, y + 3], fill="black")
    return img


# --- pictures -------------------------------------------------------------------------------

def pictures_of(content):
    """Every picture content.json names: path -> "full" or the full picture a thumbnail is cut from."""
    files = {}
    for category in content["categories"]:
        for lang in content["languages"]:
            if localized(category.get("image", ""), lang):
                files[localized(category["image"], lang)] = "full"
    for poi, _, _ in each_poi(content["pois"]):
        for lang in content["languages"]:
            image = localized(poi.get("image", ""), lang)
            if image:
                full = image.replace("_thumbnail", "")
                files.setdefault(full, "full")
                files[image] = full
            for item in poi.get("gallery", []):
                files.setdefault(localized(item["file"], lang), "full")
            for src in re.findall(r"<img[^>]*src=['\"]([^'\"]+)['\"]", localized(poi.get("description", ""), lang)):
                files.setdefault(src, "full")
    return files


def stem_of(path):
    return os.path.splitext(os.path.basename(path))[0].replace("_thumbnail", "")


def draw_pictures(edition, content, force, problems):
    recipes = RECIPES[edition]
    files = pictures_of(content)
    for rel in sorted(files, key=lambda f: files[f] != "full"):
        path = os.path.join(CONTENT, edition, rel)
        if os.path.exists(path) and not force:
            continue
        if files[rel] == "full":
            stem = stem_of(rel)
            # a recipe may be named with its folder when two folders hold the same stem
            key = rel.split("/")[-2] + "/" + stem
            recipe = recipes.get(key) or recipes.get(stem)
            if recipe is None:
                problems.append("%s: no picture recipe for %s" % (edition, stem))
                continue
            scene, args, surface = recipe
            args = dict(args)
            crop = args.pop("crop", None)
            seed = zlib.crc32((edition + "/" + rel).encode("utf-8"))
            made = scene(seed=seed, **args)
            image = made.image() if hasattr(made, "image") else made
            if crop:  # a detail: part of the scene brought up to the full size
                image = image.crop(crop).resize(image.size, Image.LANCZOS)
            if surface == "painted":
                image = finish.painted(image, seed)
            elif surface == "photo":
                image = finish.photographed(image, seed)
            elif surface == "print":
                image = finish.printed(image, seed)
        else:
            with Image.open(os.path.join(CONTENT, edition, files[rel])) as full:
                image = finish.thumbnail(full)
        finish.save(image, path)
        print("generate-media: %s/%s" % (edition, rel))


# --- speech ---------------------------------------------------------------------------------

def spoken_text(poi, lang):
    """The name and the opening of the description, as plain sentences."""
    text = localized(poi.get("description", ""), lang)
    text = re.sub(r"<h1[^>]*title=['\"]([^'\"]*)['\"][^>]*>", r" \1. ", text)
    text = re.sub(r"<[^>]+>", " ", text)
    text = re.sub(r"\s+", " ", text).strip()
    sentences = re.split(r"(?<=[.!?…])\s+", text)
    spoken = ""
    for sentence in sentences:
        if len(spoken) + len(sentence) > 260 and spoken:
            break
        spoken += " " + sentence
    return "%s. %s" % (localized(poi["name"], lang), spoken.strip())


def speak(edition, content, force):
    for tool in ("espeak-ng", "lame"):
        if not shutil.which(tool):
            sys.exit("generate-media: %s is missing (scripts/install-deps.sh --media)" % tool)
    for poi, _, _ in each_poi(content["pois"]):
        for lang in content["languages"]:
            rel = localized(poi.get("audio", ""), lang)
            if not rel:
                continue
            path = os.path.join(CONTENT, edition, rel)
            if os.path.exists(path) and not force:
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with tempfile.TemporaryDirectory() as tmp:
                wav = os.path.join(tmp, "speech.wav")
                subprocess.run(["espeak-ng", "-v", VOICES[lang], "-s", "160", "-w", wav, spoken_text(poi, lang)],
                               check=True)
                subprocess.run(["lame", "--quiet", "-m", "m", "-b", "24", "--resample", "22.05", "--noreplaygain", wav,
                                path], check=True)
            print("generate-media: %s/%s" % (edition, rel))


# --- files no row names ---------------------------------------------------------------------

def named_files(content):
    names = set(pictures_of(content))
    for category in content["categories"]:
        for m in category.get("maps", []):
            names.update(localized(m["image"], lang) for lang in content["languages"])
    for poi, _, _ in each_poi(content["pois"]):
        names.update(localized(poi.get("audio", ""), lang) for lang in content["languages"])
    names.discard("")
    return names


def prune(edition, content):
    """Removes media files that no row names any more (they would be left out of the archive)."""
    media = os.path.join(CONTENT, edition, "media")
    keep = named_files(content)
    for folder, _, files in os.walk(media, topdown=False):
        for name in files:
            rel = os.path.relpath(os.path.join(folder, name), os.path.join(CONTENT, edition)).replace(os.sep, "/")
            if rel not in keep:
                os.remove(os.path.join(folder, name))
                print("generate-media: removed %s/%s" % (edition, rel))
        if not os.listdir(folder):
            os.rmdir(folder)


def headings_problems(edition, content, problems):
    """A heading title with a quote in it is cut short by the description's tag pattern."""
    single = len(content["groups"]) == 1 and len(content["categories"]) == 1
    for poi, parent, _ in each_poi(content["pois"]):
        for lang in content["languages"]:
            for title in re.findall(r"<h1[^>]*title=(['\"])(.*?)\1", localized(poi.get("description", ""), lang)):
                if "'" in title[1] or '"' in title[1]:
                    problems.append("POI %d (%s): heading %r holds a quote" % (poi["id"], lang, title[1]))
            # a single project shows each child's name as a heading on its parent's page
            if single and parent is not None and ("'" in localized(poi["name"], lang)):
                problems.append("POI %d (%s): its name becomes a heading and holds a quote" % (poi["id"], lang))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("editions", nargs="*", default=list(PLANS))
    parser.add_argument("--force", action="store_true")
    parser.add_argument("--only", choices=("plans", "pictures", "audio"))
    parser.add_argument("--preview")
    parser.add_argument("--project-pictures", action="store_true")
    args = parser.parse_args()
    failed = False
    for edition in args.editions:
        if edition not in PLANS:
            sys.exit("generate-media: unknown edition %s (%s)" % (edition, ", ".join(PLANS)))
        source = os.path.join(CONTENT, edition, "content.json")
        with open(source, encoding="utf-8") as f:
            content = json.load(f)
        problems = []
        headings_problems(edition, content, problems)
        if args.only in (None, "plans"):
            place_markers(edition, content, problems)
            text = dumps(content)
            with open(source, encoding="utf-8") as f:
                if f.read() != text:
                    with open(source, "w", encoding="utf-8") as out:
                        out.write(text)
                    print("generate-media: %s/content.json: marker positions written" % edition)
            if args.preview:
                os.makedirs(args.preview, exist_ok=True)
            draw_plans(edition, content, args.preview, problems)
        if args.only in (None, "pictures"):
            draw_pictures(edition, content, args.force, problems)
        if args.only in (None, "audio"):
            speak(edition, content, args.force)
        if args.only is None:
            prune(edition, content)
            project_pictures.draw(ASSETS, edition, args.project_pictures)
        for problem in problems:
            print("generate-media: problem: " + problem, file=sys.stderr)
        failed = failed or bool(problems)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
