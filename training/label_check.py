#!/usr/bin/python3
"""Scores the corpus labels themselves: the training-split names of the corpora, aligned as the
corpus builder aligns them, mapped by the library's mapper (native/label_probe.cpp), side by side
with the network's parse. A field the labels get wrong is taught wrong; one the labels get right
and the network wrong is the network's error.

usage: label_check.py [--build build] [--cli build/tools/quorvanite/quorvanite] [--model models/default]
                      [--out cases.jsonl]
"""
import argparse
import collections
import json
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "corpus"))
sys.path.insert(0, here)

import build  # noqa: E402
import evaluate  # noqa: E402
import native_probe  # noqa: E402
import real  # noqa: E402
import sources  # noqa: E402
from split import is_validation  # noqa: E402

READ_KEYS = ("title", "year", "season", "episode", "air_date", "audio_language", "subtitle_language",
             "release_source", "release_group", "edition", "quality", "audio")


def build_label_probe(build_dir):
    return native_probe.compile_probe(build_dir, "label_probe.cpp", "label-probe")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--cli", default="build/tools/quorvanite/quorvanite")
    ap.add_argument("--model", default="models/default")
    ap.add_argument("--out", help="write every name with a field wrong in the labels or the parse here")
    ap.add_argument("--by-source", action="store_true", help="one column per source")
    args = ap.parse_args()

    rows = []
    for src, _, rec in sources.corpora_records():
        if not is_validation(rec["name"]):
            rec["_source"] = src
            rows.append(rec)
    aligner = real.Aligner()
    examples = []
    for r in rows:
        res = aligner.align(r["name"], r.get("expect", {}), r["_source"])
        if res is None:
            examples.append({"name": r["name"], "spans": [], "mask": [], "globals": {}, "dropped": True})
            continue
        spans, mask, glob = res
        examples.append(build.finalize(build.record(r["name"], r["_source"], spans, mask, glob), r.get("expect", {})))
    text = "".join(json.dumps(e, ensure_ascii=False) + "\n" for e in examples).encode("utf-8")
    out = subprocess.run([build_label_probe(args.build)], input=text, capture_output=True, check=True)
    labelled = [json.loads(line) for line in out.stdout.decode("utf-8").splitlines()]
    parsed = evaluate.run_parser([args.cli, "parse", "--model", args.model], [r["name"] for r in rows])

    print("labels read by the mapper:")
    evaluate.print_table(evaluate.score(rows, labelled)[0], args.by_source)
    print("\nnetwork:")
    evaluate.print_table(evaluate.score(rows, parsed)[0], args.by_source)

    classes = collections.Counter()
    cases = []
    for r, ex, lab, net in zip(rows, examples, labelled, parsed):
        expect = r.get("expect", {})
        partial = set(r.get("partial", []))
        for field, key in evaluate.stated_fields(expect):
            args_ = (key, expect[key])
            lab_ok = evaluate.compare(*args_, lab, key in partial, "subtitle_languages" in expect)
            net_ok = evaluate.compare(*args_, net, key in partial, "subtitle_languages" in expect)
            if lab_ok and net_ok:
                continue
            classes[(field, "dropped" if ex.get("dropped") else "labels right" if lab_ok else "labels wrong",
                     "network right" if net_ok else "network wrong")] += 1
            cases.append({"field": field, "name": r["name"], "source": r["_source"], "expected": expect[key],
                          "labels_right": lab_ok, "network_right": net_ok, "dropped": bool(ex.get("dropped")),
                          "spans": [[ex["name"][s:e], t] for s, e, t in ex["spans"]],
                          "mask": [ex["name"][s:e] for s, e in ex.get("mask", [])],
                          "labels_read": {k: lab.get(k) for k in READ_KEYS},
                          "network_read": {k: net.get(k) for k in READ_KEYS}})
    print("\nfield failures by class:")
    for key, count in sorted(classes.items()):
        print("  %-18s %-14s %-14s %5d" % (key + (count,)))
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            for case in cases:
                f.write(json.dumps(case, ensure_ascii=False) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
