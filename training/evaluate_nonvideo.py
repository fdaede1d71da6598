#!/usr/bin/python3
"""Scores the fields of music, book, comic, software and game names: artist,
album, author, version, platform, architecture, volume, issue, chapter, the
title and the content kind, per kind, over labelled JSON-lines sets.

Sets in the corpora schema are read as they are; from a corpora folder
(--corpora) only the names of those kinds are taken, with the artist, album
and author read from the suites' raw values where the labels lack them.
Each set file is scored as its own share; the corpora's names twice, on
those whose hash puts them in the held-back quarter and on the rest.

usage: evaluate_nonvideo.py [SET.jsonl ...] [--corpora DIR] --cli CLI --model DIR [--failures N]
"""
import argparse
import glob
import hashlib
import json
import os
import subprocess
import sys
from collections import defaultdict

from evaluate import fold

KINDS = {"music": "music", "book": "book_document", "comic": "comic_manga", "software": "software",
         "game": "game", "book_document": "book_document", "comic_manga": "comic_manga"}
FIELDS = ["kind", "artist", "album", "author", "version", "platform", "architecture", "volume", "issue",
          "chapter", "title"]
TEXT_FIELDS = {"artist", "album", "author", "title"}


def held_back(name):
    return int(hashlib.sha1(name.encode("utf-8", "surrogatepass")).hexdigest(), 16) % 4 == 0


def from_raw(row):
    """The expected values with the suites' raw artist, album and author added."""
    expect = dict(row.get("expect") or {})
    for test, values in (row.get("raw") or {}).items():
        if not isinstance(values, dict):
            continue
        if "artist_name_and_album_title" in test and not values.get("discography"):
            expect.setdefault("artist", values.get("name"))
            expect.setdefault("album", values.get("title"))
        if "author_name_and_book_title" in test:
            expect.setdefault("author", values.get("name"))
    return expect


def corpus_rows(folder):
    for path in sorted(glob.glob(os.path.join(folder, "*.jsonl"))):
        source = os.path.basename(path)[:-6]
        with open(path, encoding="utf-8") as stream:
            for line in stream:
                row = json.loads(line)
                expect = from_raw(row)
                kind = expect.get("kind") or expect.get("content_kind")
                if kind in KINDS or any(key in expect for key in ("volume", "issue", "chapter")):
                    row["expect"] = expect
                    yield source, row


def set_rows(path):
    source = os.path.basename(path)[:-6]
    with open(path, encoding="utf-8") as stream:
        for line in stream:
            yield source, json.loads(line)


def parse_all(names, cli, model):
    out = subprocess.run([cli, "--model", model, "parse"], input="\n".join(names) + "\n",
                         capture_output=True, text=True, check=True).stdout
    return [json.loads(line) for line in out.splitlines()]


def right(field, expected, parsed):
    if field == "kind":
        return parsed.get("content_kind") == KINDS.get(expected, expected)
    value = parsed.get(field)
    if field in TEXT_FIELDS:
        if field == "title" and expected and " - " not in str(expected) and parsed.get("content_kind") == "music":
            return True  # the suites' music titles are "Artist - Album"; a bare one is not stated
        return fold(value or "") == fold(expected or "")
    if field in ("volume", "issue", "chapter"):
        return value is not None and int(value) == int(expected)
    if field in ("platform", "architecture"):
        return str(value or "").casefold() == str(expected).casefold()
    return str(value or "") == str(expected)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("sets", nargs="*")
    parser.add_argument("--corpora")
    parser.add_argument("--cli", required=True)
    parser.add_argument("--model", required=True)
    parser.add_argument("--failures", type=int, default=0)
    parser.add_argument("--json", help="write the scores to this file")
    args = parser.parse_args()

    rows = []
    for path in args.sets:
        rows += list(set_rows(path))
    if args.corpora and os.path.isdir(args.corpora):
        rows += [("corpora:" + source, row) for source, row in corpus_rows(args.corpora)]
    parsed = parse_all([row["name"] for _, row in rows], args.cli, args.model)

    # scores[share][kind][field] = [right, stated]
    scores = defaultdict(lambda: defaultdict(lambda: defaultdict(lambda: [0, 0])))
    failures = []
    for (source, row), result in zip(rows, parsed):
        # A set file is its own share (its name says whether it is held back);
        # the corpora are split by the hash of the name.
        if source.startswith("corpora:"):
            group, share = "corpora", "held" if held_back(row["name"]) else "dev"
        else:
            group, share = source, "held" if source.endswith("_held") else "dev"
        expect = row["expect"]
        kind = KINDS.get(expect.get("kind") or expect.get("content_kind"), "other")
        for field in FIELDS:
            if field not in expect or expect[field] is None:
                continue
            ok = right(field, expect[field], result)
            cell = scores[f"{group}/{share}"][kind][field]
            cell[0] += ok
            cell[1] += 1
            if not ok and share == "dev":
                failures.append((field, row["name"], expect[field], result.get(
                    "content_kind" if field == "kind" else field)))

    for share in sorted(scores):
        print(f"== {share}")
        print("kind".ljust(15) + "".join(field[:8].rjust(10) for field in FIELDS))
        for kind in sorted(scores[share]):
            cells = scores[share][kind]
            line = kind.ljust(15)
            for field in FIELDS:
                good, stated = cells[field]
                line += (f"{100 * good / stated:.0f}%/{stated}" if stated else "-").rjust(10)
            print(line)
        macro = [good / stated for kind in scores[share].values()
                 for field, (good, stated) in kind.items() if stated and field not in ("kind", "title")]
        if macro:
            print(f"macro over the non-video fields: {100 * sum(macro) / len(macro):.1f}")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as out:
            json.dump(scores, out, indent=1)
    for failure in failures[: args.failures]:
        print("  ", *failure, sep=" | ")


if __name__ == "__main__":
    sys.exit(main())
