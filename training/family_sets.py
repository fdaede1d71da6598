#!/usr/bin/python3
"""Splits names of the long-tail families into a working share and a held-back share.

A family gathers the hand-written names of training/sets/families.jsonl (their
"family" key) and the corpora names whose text shows the family's form and whose
labels state its fields. One name in three, by a hash of the name, is held back:
readers are written from the working share only, and the held-back share measures
how far they carry to names they were not written from. Only the family's fields
are kept, so that evaluate.py scores what the family is about.

usage: family_sets.py OUT_DIR [--corpora ../shared/corpora]
writes OUT_DIR/FAMILY.work.jsonl and OUT_DIR/FAMILY.held.jsonl
"""
import argparse
import glob
import hashlib
import json
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))

# family: (pattern of its names in the corpora, fields scored)
FAMILIES = {
    "languages": (
        r"(?i)norsk|svensk|dansk|suomi|castellano|latino|espa[nñ]ol|portugu[eê]s|ingl[eê]s|polski|"
        r"magyar|t[uü]rk[cç]e|greek|ελληνικά|dubbing|lektor|lekpl|napisy|dual[ ._-]?audio|"
        r"german[ ._-]dl|eng[ ._-]?sub|sub[ ._-]?ita|pt[ ._-]?br|port[ ._-]br|\bukr|zh-han[st]|\[heb\]|sdh|"
        r"\[[字多二]\]",
        ("languages", "subtitle_languages")),
    "numbering": (
        r"(?i)episode \d+\.\d+|\[\d\.\d\d\]|[а-яё]+ \d\d-\d\d|season \d+ - \d+|\bS\d+ \d+-\d+|[ТT][ВV]-\d|"
        r" из \d+|第.季|\[TV \d+\]|\d+v\d\]|\b(?:II|III|IV|VI?)\b ?(?:\[|- )\d|\bS\d+\.\d+\.",
        ("title", "season", "seasons", "episode", "episodes")),
    "sources": (
        r"(?i)sat-?rip|microhd|br-?screener|pdvdrip|web-?dlrip|450p",
        ("source", "resolution")),
    "groups": (
        r"(?i)yenc|@efnet|^\[[^\]]+\]_\d+_|\.rus\.",
        ("title", "release_group")),
    "broadcast": (
        r"(?i)#\d+.*\.ts$|第\d+[话話]|连载|\d{4}年\d+月|^\[[^\]]*&[^\]]*\]|【[^】]*(?:发布|www)|\[2160\]",
        ("title", "episode", "air_date", "release_group", "resolution", "year")),
    "titles": (
        r"^\d{4}\.\d{1,2}\.\d{1,2}\.|^\d+-\D|[！？～]|[\u4e00-\u9fff]\d第\d+集",
        ("title", "year", "episode")),
}


def held_back(name):
    return int(hashlib.sha1(("held:" + name).encode("utf-8", "surrogatepass")).hexdigest(), 16) % 3 == 0


def rows_of(path):
    with open(path, encoding="utf-8") as handle:
        return [json.loads(line) for line in handle if line.strip()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out")
    parser.add_argument("--corpora", default=os.path.join(HERE, "..", "..", "shared", "corpora"))
    args = parser.parse_args()
    written = rows_of(os.path.join(HERE, "sets", "families.jsonl"))
    corpora = []
    for path in sorted(glob.glob(os.path.join(args.corpora, "*.jsonl"))):
        source = os.path.basename(path).split(".")[0]
        corpora += [dict(row, source=source) for row in rows_of(path)]
    os.makedirs(args.out, exist_ok=True)
    for family, (pattern, fields) in FAMILIES.items():
        found = re.compile(pattern)
        members = [dict(row, source="written") for row in written if row["family"] == family]
        members += [row for row in corpora if found.search(row["name"])]
        shares = {"work": [], "held": []}
        for row in members:
            expect = {key: value for key, value in row["expect"].items() if key in fields}
            if not expect:
                continue
            kept = {"name": row["name"], "source": row["source"], "expect": expect}
            if row.get("partial"):
                kept["partial"] = row["partial"]
            shares["held" if held_back(row["name"]) else "work"].append(kept)
        for share, kept in shares.items():
            with open(os.path.join(args.out, "%s.%s.jsonl" % (family, share)), "w", encoding="utf-8") as handle:
                for row in kept:
                    handle.write(json.dumps(row, ensure_ascii=False) + "\n")
        print("%-10s work %4d  held %4d" % (family, len(shares["work"]), len(shares["held"])))


if __name__ == "__main__":
    main()
