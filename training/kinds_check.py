#!/usr/bin/python3
"""The content-kind check on real non-video names that the synthetic generator never wrote.

Names come from the validation share of the Debian archive's package index (corpus/open_titles.py;
the generator draws its software names from the other share only), written as the archive and
upstream projects write them: the package file (vlc_3.0.24-0+deb12u1_amd64.deb), the upstream
release archive (vlc-3.0.24.tar.xz) and the bare name with its version (vlc 3.0.24). All are
software. Writes them as a labelled set in the corpora schema and scores the content-kind verdict
with evaluate.py's parser.

A second, small set (sets/kinds_written.jsonl) holds non-video names of every kind written by hand
the way people post them (albums, audiobooks, comics, game repacks, software installers); it is
scored per kind.

usage: kinds_check.py [--probe --build build] [--model models/default] [--out work/kinds/debian.jsonl]
"""
import argparse
import collections
import json
import os
import random
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "corpus"))
sys.path.insert(0, here)

import evaluate  # noqa: E402
import open_titles  # noqa: E402
from split import is_validation  # noqa: E402


def archive_files():
    """package -> the file name of its .deb in the archive, from `apt-cache dumpavail`."""
    out = {}
    text = subprocess.run(["apt-cache", "dumpavail"], capture_output=True, text=True).stdout
    package = None
    for line in text.splitlines():
        if line.startswith("Package: "):
            package = line[9:].strip()
        elif line.startswith("Filename: ") and package:
            out.setdefault(package, line.rsplit("/", 1)[-1].strip())
    return out


def names(limit, seed):
    rnd = random.Random(seed)
    files = archive_files()
    rows = [row for row in open_titles.load_packages() if is_validation(row[0])]
    rnd.shuffle(rows)
    out = []
    for package, version in rows[:limit]:
        forms = [package + " " + version, package + "-" + version + rnd.choice([".tar.gz", ".tar.xz", ".zip"])]
        if package in files:
            forms.append(files[package])
        for form in forms:
            out.append({"name": form, "origin": "debian", "expect": {"content_kind": "software"}})
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--cli", default="build/tools/quorvanite/quorvanite")
    ap.add_argument("--model", default="models/default")
    ap.add_argument("--probe", action="store_true")
    ap.add_argument("--build", default="build")
    ap.add_argument("--limit", type=int, default=400, help="packages drawn from the validation share")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", default=os.path.join(here, "work", "kinds", "debian.jsonl"))
    ap.add_argument("--written", default=os.path.join(here, "sets", "kinds_written.jsonl"),
                    help="hand-written names with their content kind; '' skips them")
    args = ap.parse_args()
    rows = names(args.limit, args.seed)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "w", encoding="utf-8") as f:
        for row in rows:
            f.write(json.dumps(row, ensure_ascii=False) + "\n")
    command = [evaluate.build_parse_probe(args.build), "--model", args.model] if args.probe \
        else [args.cli, "parse", "--model", args.model]
    parsed = evaluate.run_parser(command, [r["name"] for r in rows])
    verdicts = collections.Counter()
    by_form = collections.defaultdict(collections.Counter)
    for row, p in zip(rows, parsed):
        got = str(evaluate.parsed_field(p, "content_kind") or "")
        verdicts[got] += 1
        form = "deb" if row["name"].endswith(".deb") else "archive" if "." in row["name"].rsplit("-", 1)[-1][-7:] \
            and row["name"].endswith(("gz", "xz", "zip")) else "name version"
        by_form[form][got == "software"] += 1
    right = verdicts["software"]
    print("kinds check: %d names from %s, content kind software right %d (%.3f)" % (
        len(rows), args.out, right, right / max(1, len(rows))))
    for form, c in sorted(by_form.items()):
        print("  %-13s %4d of %4d" % (form, c[True], c[True] + c[False]))
    print("  verdicts: " + ", ".join("%s %d" % kv for kv in verdicts.most_common()))
    if args.written:
        score_written(command, args.written)


def score_written(command, path):
    with open(path, encoding="utf-8") as f:
        rows = [json.loads(line) for line in f if line.strip()]
    parsed = evaluate.run_parser(command, [r["name"] for r in rows])
    by_kind = collections.defaultdict(collections.Counter)
    for row, p in zip(rows, parsed):
        want = row["expect"]["content_kind"]
        by_kind[want][str(evaluate.parsed_field(p, "content_kind") or "")] += 1
    right = sum(c[k] for k, c in by_kind.items())
    print("written names: %d from %s, content kind right %d (%.3f)" % (len(rows), path, right, right / max(1, len(rows))))
    for kind, c in sorted(by_kind.items()):
        wrong = ", ".join("%s %d" % kv for kv in c.most_common() if kv[0] != kind)
        print("  %-14s %3d of %3d%s" % (kind, c[kind], sum(c.values()), "  (read as: " + wrong + ")" if wrong else ""))


if __name__ == "__main__":
    main()
