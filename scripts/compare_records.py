#!/usr/bin/env python3
"""Compares the records two builds of the command-line tool give for every
corpora name, on every kernel path: `quorvanite parse --origins` output must be
byte-identical. Used to show that a change leaves real names' records alone.

    scripts/compare_records.py BEFORE_TOOL AFTER_TOOL [--corpora DIR] [--model DIR]
        [--paths avx512vnni,avx2vnni,avx2,scalar]

Exits 1 when any record differs, printing the first differences.
"""
import argparse
import glob
import json
import os
import subprocess
import sys


def corpora_names(directory):
    names = []
    for path in sorted(glob.glob(os.path.join(directory, "*.jsonl"))):
        with open(path, encoding="utf-8") as lines:
            names += [json.loads(line)["name"] for line in lines if line.strip()]
    return names


def records(tool, model, path, names):
    """One output line per name; names holding a line break go as arguments."""
    env = dict(os.environ, QUORVANITE_SEGMENTER_KERNEL=path)
    command = [tool, "parse", "--origins", "--model", model]
    plain = [n for n in names if "\n" not in n and "\r" not in n]
    out = subprocess.run(command, input="\n".join(plain) + "\n", capture_output=True, text=True,
                         env=env, check=True).stdout.splitlines()
    by_name = dict(zip(plain, out))
    if len(out) != len(plain):
        sys.exit(f"{tool}: {len(out)} records for {len(plain)} names")
    for name in names:
        if name not in by_name:
            by_name[name] = subprocess.run(command + ["--", name], capture_output=True, text=True, env=env,
                                           check=True).stdout.rstrip("\n")
    return [by_name[n] for n in names]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--corpora", default="../shared/corpora")
    parser.add_argument("--model", default="models/default")
    parser.add_argument("--paths", default="avx512vnni,avx2vnni,avx2,scalar")
    args = parser.parse_args()
    names = corpora_names(args.corpora)
    failed = False
    for path in args.paths.split(","):
        before = records(args.before, args.model, path, names)
        after = records(args.after, args.model, path, names)
        differing = [i for i in range(len(names)) if before[i] != after[i]]
        print(f"{path}: {len(names)} names, {len(differing)} records differ")
        for i in differing[:5]:
            print(f"  name: {names[i]!r}\n  before: {before[i]}\n  after:  {after[i]}")
        failed = failed or bool(differing)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
