#!/usr/bin/python3
"""Composes labelled music, book, comic, software and game release names from
open data that Debian and npm ship, in the shapes scene and peer-to-peer
releases are written in.

Where the names come from:
  - artists and works: the attributions of Debian's `fortunes` package
    ('-- Bob Dylan, "Tombstone Blues"'): songs-poems for music, literature,
    humorists and the other files for books;
  - software and game titles: the application names of Debian's AppStream
    catalogue (Components-amd64.yml.gz), with the upstream part of the
    package's version from `apt-cache dumpavail`;
  - comic titles: the npm package `superheroes` (superheroes.json).

Every name is split by the hash of the work it names: one work in four goes
to the held-back file, which the readers were not written from. A third file
holds shapes of every kind written after the readers and never read while
they were written (held_shapes).

usage: build_nonvideo_set.py --fortunes DIR --components FILE.yml.gz --packages DUMPAVAIL
                             --heroes superheroes.json --out-dir training/sets
"""
import argparse
import gzip
import hashlib
import json
import os
import random
import re

import yaml

MUSIC_GROUPS = ["FATHEAD", "ENRAGED", "MOD", "DV", "KOMA", "WEB", "NiFF", "FTD", "YARD", "OMA"]
BOOK_GROUPS = ["BitBook", "DiGiBOOK", "EBOOKSY", "KNiCKERS", "eBookz"]
SOFT_GROUPS = ["F4CG", "TNT", "BTCR", "XFORCE", "AMPED", "DVT", "CORE"]
GAME_GROUPS = ["CODEX", "PLAZA", "SKIDROW", "DOGE", "TENOKE", "RUNE", "DARKSiDERS"]
CONSOLE_GROUPS = ["VENOM", "SUXXORS", "BigBlueBox", "CUBiC", "iMARS"]
PUBLISHERS = ["OReilly", "Packt", "Apress", "Wiley", "Manning", "No.Starch.Press"]
COMIC_GROUPS = ["Zone-Empire", "DCP", "Minutemen-Slayer", "Son of Ultron-Empire", "GreenGiant-DCP"]


def held_back(key):
    return int(hashlib.sha1(key.encode("utf-8")).hexdigest(), 16) % 4 == 0


def dotted(text):
    text = re.sub(r"[\"'!?,:;()]", "", text)
    return re.sub(r"[\s]+", ".", text.strip())


def underscored(text):
    text = re.sub(r"[\"'!?,:;()]", "", text)
    return re.sub(r"[\s]+", "_", text.strip())


def attributions(path):
    """(who, work) pairs of a fortunes file, as written after '--'."""
    pairs = []
    pattern = re.compile(r'^\s*--\s*([A-Z][A-Za-z.\' ]{2,30}?),\s*"([^"]{3,50})"\s*$')
    with open(path, encoding="latin-1") as stream:
        for line in stream:
            match = pattern.match(line)
            if not match:
                continue
            who, work = match.group(1).strip(), match.group(2).strip().rstrip(".")
            if who.lower().startswith(("anonymous", "unknown", "the ")) or len(work.split()) > 8:
                continue
            if re.search(r"[^A-Za-z0-9 .'&-]", work):
                continue
            pairs.append((who, work))
    return sorted(set(pairs))


def upstream(version):
    version = version.split(":", 1)[-1]
    version = re.split(r"[-+~]", version)[0]
    return version if re.fullmatch(r"\d+(\.\d+){1,3}", version) else None


def catalogue(components, dumpavail):
    versions = {}
    package = None
    with open(dumpavail, encoding="utf-8", errors="replace") as stream:
        for line in stream:
            if line.startswith("Package: "):
                package = line[9:].strip()
            elif line.startswith("Version: ") and package:
                versions.setdefault(package, line[9:].strip())
    games, software = [], []
    with gzip.open(components, "rt", encoding="utf-8") as stream:
        for doc in yaml.safe_load_all(stream):
            if not doc or doc.get("Type") != "desktop-application":
                continue
            name = (doc.get("Name") or {}).get("C")
            version = upstream(versions.get(doc.get("Package"), ""))
            if not name or not version or not re.fullmatch(r"[A-Za-z][A-Za-z0-9 .'&-]{2,30}", name):
                continue
            (games if "Game" in (doc.get("Categories") or []) else software).append((name, version))
    return sorted(set(games)), sorted(set(software))


def record(name, kind, expect, source):
    expect = dict(expect, kind=kind)
    return {"name": name, "origin": "composed", "expect": expect, "raw": {"source": source}}


def music_names(rng, pairs):
    for artist, work in pairs:
        year = rng.randint(1965, 2024)
        group = rng.choice(MUSIC_GROUPS)
        shapes = [
            (f"{underscored(artist)}-{underscored(work)}-{year}-{group}", None),
            (f"{dotted(artist)}-{dotted(work)}-WEB-{year}-{group}", None),
            (f"{artist} - {work} ({year}) [FLAC]", None),
            (f"{artist} - {work} [{year}] [MP3 320kbps]", None),
            (f"{underscored(artist)}-{underscored(work)}-(CAT{rng.randint(100, 999)})-WEB-{year}-{group}", None),
            (f"{artist} - {work} (Deluxe Edition) ({year}) FLAC 24bit", None),
            (f"{dotted(artist)}-{dotted(work)}-SINGLE-WEB-{year}-{group}", None),
            (f"{underscored(artist)}-{underscored(work)}-DDC-720p-x264-{year}-{group}", "music video"),
            (f"{artist} - {work} (Single) ({year}) [AAC 256]", None),
        ]
        name, _ = rng.choice(shapes)
        yield artist, record(name, "music", {"artist": artist, "album": work, "year": year}, "fortunes")


def book_names(rng, pairs):
    for author, work in pairs:
        year = rng.randint(1990, 2024)
        group = rng.choice(BOOK_GROUPS)
        shapes = [
            f"{work} by {author} [ENG / epub]",
            f"{author} - {work} ({year}) (epub)",
            f"{dotted(author)}.-.{dotted(work)}.{year}.RETAIL.EPUB.eBook-{group}",
            f"{author} - {work} (Read by {rng.choice(['Simon Vance', 'Kate Reading', 'Scott Brick'])}) MP3",
            f"{author} - {work} [Unabridged] AUDiOBOOK",
            f"{author} - {work} ({year}) [PDF]",
        ]
        name = rng.choice(shapes)
        yield author + work, record(name, "book", {"author": author, "title": work}, "fortunes")
    for publisher in PUBLISHERS:
        for author, work in rng.sample(pairs, 3):
            name = f"{publisher}.-.{dotted(work)}.{rng.randint(2010, 2024)}.Retail.EPUB.eBook-{rng.choice(BOOK_GROUPS)}"
            yield publisher + work, record(name, "book", {"title": work, "author": ""}, "fortunes")


def comic_names(rng, heroes):
    for hero in heroes:
        year = rng.randint(1990, 2024)
        issue = rng.randint(1, 150)
        volume = rng.randint(1, 12)
        chapter = rng.randint(1, 300)
        group = rng.choice(COMIC_GROUPS)
        shapes = [
            (f"{hero} {issue:03d} ({year}) (Digital) ({group})", {"issue": issue}),
            (f"{hero} #{issue:03d} ({year})", {"issue": issue}),
            (f"{hero} v{volume:02d} ({year}) (Digital) ({group})", {"volume": volume}),
            (f"{hero} Vol.{volume:02d} No.{issue} ({year}).cbr", {"volume": volume, "issue": issue}),
            (f"{hero} Issue {issue} ({year}).cbz", {"issue": issue}),
            (f"[{group}] {hero} - Vol. {volume} [CBZ]", {"volume": volume}),
            (f"{hero} Ch.{chapter:04d} [cbz]", {"chapter": chapter}),
            (f"{hero} Tome {volume} ({year}) [cbr]", {"volume": volume}),
            (f"{hero} Bd.{volume} ({year}) (Digital)", {"volume": volume}),
        ]
        name, numbers = rng.choice(shapes)
        yield hero, record(name, "comic", dict(numbers, title=hero), "superheroes")


def software_names(rng, software):
    for title, version in software:
        group = rng.choice(SOFT_GROUPS)
        arch = rng.choice(["x64", "x86", "ARM64"])
        year = rng.randint(2019, 2025)
        shapes = [
            (f"{dotted(title)}.v{version}.{arch}-{group}", {"version": version, "architecture": arch}),
            (f"{title} v{version} ({arch}) Multilingual", {"version": version, "architecture": arch}),
            (f"{dotted(title)}.{year}.{version}-{group}", {"version": version}),
            (f"{dotted(title)}.v{version}.MacOS-{group}", {"version": version, "platform": "macOS"}),
            (f"{title} {version} Linux {arch}", {"version": version, "platform": "Linux", "architecture": arch}),
            (f"{dotted(title)}.v{version}.Incl.Keygen-{group}", {"version": version}),
            (f"{title} {version} Portable", {"version": version}),
            (f"{dotted(title)}.v{version}.WiN64-{group}", {"version": version, "platform": "Windows"}),
        ]
        name, fields = rng.choice(shapes)
        yield title, record(name, "software", dict(fields, title=title), "appstream")


def game_names(rng, games):
    for title, version in games:
        group = rng.choice(GAME_GROUPS)
        console = rng.choice(CONSOLE_GROUPS)
        shapes = [
            (f"{dotted(title)}-{group}", {}),
            (f"{dotted(title)}.v{version}-{group}", {"version": version}),
            (f"{title} Update v{version} NSW-{console}", {"version": version, "platform": "Switch"}),
            (f"{dotted(title)}.PS4-{console}", {"platform": "PS4"}),
            (f"{underscored(title)}_EUR_PS2DVD-{console}", {"platform": "PS2"}),
            (f"{dotted(title)}.NSW-{console}", {"platform": "Switch"}),
            (f"{title} [NSP]", {"platform": "Switch"}),
            (f"{title} v{version} + 5 DLCs", {"version": version}),
            (f"{dotted(title)}.XBOX360-{console}", {"platform": "Xbox 360"}),
            (f"{dotted(title)}.PAL.Wii-{console}", {"platform": "Wii"}),
            (f"{dotted(title)}.MacOS-{group}", {"platform": "macOS"}),
            (f"{dotted(title)}.Linux-{group}", {"platform": "Linux"}),
        ]
        name, fields = rng.choice(shapes)
        yield title, record(name, "game", dict(fields, title=title), "appstream")


def held_shapes(rng, songs, books, heroes, software, games):
    """Shapes written after the readers and kept apart from them: they score
    how the readers meet forms they were not written from."""
    for artist, work in rng.sample(songs, min(40, len(songs))):
        year = rng.randint(1965, 2024)
        group = rng.choice(MUSIC_GROUPS)
        name = rng.choice([
            f"{artist} - {work} ({year}) [24Bit-96kHz] FLAC [PMEDIA]",
            f"{dotted(artist)}-{dotted(work)}-(Remastered)-2CD-FLAC-{year}-{group}",
            f"{artist} - {work} - {year} - MP3 320",
            f"{artist} \u2013 {work} ({year})",
            f"({year}) {artist} - {work} [FLAC]",
            f"{artist} - {work} [EP] ({year})",
            f"{underscored(artist)}_-_{underscored(work)}-WEB-{year}-{group}",
        ])
        yield record(name, "music", {"artist": artist, "album": work}, "fortunes")
    for author, work in rng.sample(books, 40):
        year = rng.randint(1990, 2024)
        name = rng.choice([
            f"{author} - {work} (epub)",
            f"{work} by {author} ({year}, Penguin) [azw3]",
            f"{author} - {work} [Audiobook] [MP3 64kbps]",
            f"{underscored(author)}_-_{underscored(work)}_({year})_[Unabridged]_[M4B]",
            f"{author} - {work} ({year}) [Retail] [mobi]",
        ])
        yield record(name, "book", {"author": author, "title": work}, "fortunes")
    for hero in rng.sample(heroes, 40):
        year = rng.randint(1990, 2024)
        issue, volume, chapter = rng.randint(1, 150), rng.randint(1, 12), rng.randint(1, 300)
        name, numbers = rng.choice([
            (f"{hero} #{issue} ({year}) (digital) (Zone-Empire)", {"issue": issue}),
            (f"{hero} {issue:03d} (of 06) ({year})", {"issue": issue}),
            (f"{hero} Vol {volume:02d} ({year}) (Digital)", {"volume": volume}),
            (f"{hero} - Volume {volume:02d} [cbr]", {"volume": volume}),
            (f"{hero} v{volume:02d} c{chapter:03d} ({year})", {"volume": volume, "chapter": chapter}),
            (f"{hero} Chapter {chapter} [English]", {"chapter": chapter}),
        ])
        yield record(name, "comic", dict(numbers, title=hero), "superheroes")
    for title, version in rng.sample(software, 40):
        group = rng.choice(SOFT_GROUPS)
        name, fields = rng.choice([
            (f"{title} v{version} Multilingual x64 [FileCR]", {"version": version, "architecture": "x64"}),
            (f"{dotted(title)}.v{version}.Win.x64-{group}", {"version": version, "platform": "Windows",
                                                              "architecture": "x64"}),
            (f"{title} {version} macOS [TNT]", {"version": version, "platform": "macOS"}),
            (f"{underscored(title)}_v{version}_Linux_x86_64", {"version": version, "platform": "Linux",
                                                               "architecture": "x64"}),
            (f"{dotted(title)}.v{version}.Android", {"version": version, "platform": "Android"}),
            (f"{title} {version} (x64) + Crack", {"version": version, "architecture": "x64"}),
        ])
        yield record(name, "software", dict(fields, title=title), "appstream")
    for title, version in rng.sample(games, 40):
        group = rng.choice(GAME_GROUPS)
        console = rng.choice(CONSOLE_GROUPS)
        name, fields = rng.choice([
            (f"{dotted(title)}-FLT", {}),
            (f"{dotted(title)}.Update.v{version}-{group}", {"version": version}),
            (f"{title} [FitGirl Repack]", {}),
            (f"{dotted(title)}.PS5-{console}", {"platform": "PS5"}),
            (f"{title} (USA) (En,Fr,De) [NSP]", {"platform": "Switch"}),
            (f"{dotted(title)}.MULTi5.XBOX360-{console}", {"platform": "Xbox 360"}),
            (f"{title} Update v{version} incl DLC NSW-{console}", {"version": version, "platform": "Switch"}),
            (f"{dotted(title)}.Incl.Update.v{version}-{group}", {"version": version}),
        ])
        yield record(name, "game", dict(fields, title=title), "appstream")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--fortunes", required=True)
    parser.add_argument("--components", required=True)
    parser.add_argument("--packages", required=True)
    parser.add_argument("--heroes", required=True)
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--seed", type=int, default=35)
    args = parser.parse_args()
    rng = random.Random(args.seed)

    songs = attributions(os.path.join(args.fortunes, "songs-poems"))
    books = []
    for part in ("literature", "humorists", "fortunes", "people", "wisdom", "miscellaneous"):
        books += attributions(os.path.join(args.fortunes, part))
    books = sorted(set(books) - set(songs))
    games, software = catalogue(args.components, args.packages)
    with open(args.heroes, encoding="utf-8") as stream:
        heroes = [hero for hero in json.load(stream) if re.fullmatch(r"[A-Za-z][A-Za-z .'-]{2,25}", hero)]

    # Enough of every kind to read a percentage from, not the whole catalogue.
    chosen = {
        "music": music_names(rng, songs),
        "book": book_names(rng, rng.sample(books, min(160, len(books)))),
        "comic": comic_names(rng, rng.sample(heroes, 140)),
        "software": software_names(rng, rng.sample(software, 140)),
        "game": game_names(rng, rng.sample(games, 140)),
    }
    dev, held = [], []
    for records in chosen.values():
        for key, rec in records:
            (held if held_back(key) else dev).append(rec)
    shapes = list(held_shapes(random.Random(args.seed + 1), songs, books, heroes, software, games))
    for file_name, rows in (("nonvideo.jsonl", dev), ("nonvideo_held.jsonl", held),
                            ("nonvideo_shapes_held.jsonl", shapes)):
        with open(os.path.join(args.out_dir, file_name), "w", encoding="utf-8") as out:
            for row in rows:
                out.write(json.dumps(row, ensure_ascii=False) + "\n")
        print(file_name, len(rows))


if __name__ == "__main__":
    main()
