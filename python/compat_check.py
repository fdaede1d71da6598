#!/usr/bin/python3
"""Compares quorvanite.compat.guessit with guessit itself on the names of the
labelled corpora: for every core field where both give a value meaning the
same thing, how often the raw values are spelled alike, and which spellings
still differ.

    QUORVANITE_LIBRARY=build python/compat_check.py [--every N] [FILE.jsonl ...]

Files default to ../shared/corpora/*.jsonl beside the checkout. Two values
mean the same when they agree after folding (case, punctuation and spaces
dropped) and after the spelling table's own pairs of our label and guessit's
(so "HEVC" and "H.265" mean the same, and then count as spelled alike only
when both say "H.265"). Lists are compared item by item.
"""
import argparse
import collections
import datetime
import glob
import json
import sys
import warnings
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from quorvanite import compat  # noqa: E402

CORE_FIELDS = ("title", "alternative_title", "year", "season", "episode", "episode_title", "date", "screen_size",
               "source", "video_codec", "audio_codec", "audio_channels", "audio_profile", "color_depth",
               "release_group", "container", "language", "subtitle_language", "other", "edition", "type", "crc32")
DEFAULT_CORPORA = HERE.parent.parent / "shared" / "corpora"


def fold(value):
    return "".join(character for character in str(value).upper() if character.isalnum())


def _synonyms():
    """Folded spelling -> folded meaning, from the table's pairs."""
    pairs = {}
    table = compat.TABLE
    for key in ("screen_size", "video_codec", "audio_codec"):
        for row in table[key]:
            pairs[fold(row[0])] = fold(row[2])
    for row in table["source"]:
        if row[2]:
            pairs.setdefault(fold(row[0]), fold(row[2]))
    for ours, (_, theirs) in table["edition"].items():
        pairs[fold(ours)] = fold(theirs)
    for key in ("audio_channels", "color_depth"):
        for ours, theirs in table[key].items():
            pairs[fold(ours)] = fold(theirs)
    for ours, theirs in table["language"].items():
        pairs[fold(ours)] = fold(theirs)
    return pairs


SYNONYMS = _synonyms()


def meaning(value):
    if isinstance(value, (int, datetime.date)):
        return value
    folded = fold(value)
    return SYNONYMS.get(folded, folded)


def items(value):
    return value if isinstance(value, list) else [value]


def compare(theirs, ours, counts, differ):
    """Adds one name's pairs of same-meaning values to counts and differ;
    counts[field]["guessit"] counts guessit's values, matched or not."""
    for field in CORE_FIELDS:
        if field in theirs:
            counts[field]["guessit"] += len(items(theirs[field])) if field not in ("season", "episode", "year") else 1
        if field not in theirs or field not in ours:
            continue
        if field in ("season", "episode", "year"):
            # numbers mean the same when they hold the same numbers; the
            # spelling is the raw form (a number or a list)
            if sorted(items(theirs[field])) == sorted(items(ours[field])):
                alike = theirs[field] == ours[field]
                counts[field][alike] += 1
                if not alike:
                    differ[(field, repr(theirs[field]), repr(ours[field]))] += 1
            continue
        left = [str(value) if not isinstance(value, datetime.date) else value for value in items(theirs[field])]
        right = [str(value) if not isinstance(value, datetime.date) else value for value in items(ours[field])]
        for value in left:
            match = next((other for other in right if meaning(other) == meaning(value)), None)
            if match is None:
                continue
            right.remove(match)
            alike = match == value
            counts[field][alike] += 1
            if not alike:
                differ[(field, str(value), str(match))] += 1


def names_of(files, every):
    names = []
    for file in files:
        with open(file, encoding="utf-8") as lines:
            for line in lines:
                names.append(json.loads(line)["name"])
    return names[::every]


def measure(names, parser=None):
    """(counts per field {True: alike, False: not}, Counter of differing spellings)."""
    from guessit import guessit

    counts = collections.defaultdict(collections.Counter)
    differ = collections.Counter()
    for name in names:
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                theirs = dict(guessit(name))
        except Exception:  # guessit gives up on a few names
            continue
        compare(theirs, compat.guessit(name, parser), counts, differ)
    return counts, differ


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("files", nargs="*")
    arguments.add_argument("--every", type=int, default=1, help="take every Nth name")
    arguments.add_argument("--model", help="model directory (default: the package's default)")
    options = arguments.parse_args()
    files = options.files or sorted(glob.glob(str(DEFAULT_CORPORA / "*.jsonl")))
    if not files:
        sys.exit(f"compat_check.py: no corpora files (looked in {DEFAULT_CORPORA})")
    from quorvanite import Parser

    counts, differ = measure(names_of(files, options.every), Parser(options.model))
    total_alike = sum(count[True] for count in counts.values())
    total = sum(count[True] + count[False] for count in counts.values())
    total_theirs = sum(count["guessit"] for count in counts.values())
    # guessit values: how many guessit gave; same meaning: how many of them
    # compat.guessit gives too (meaning alike); spelled alike: the share of
    # those spelled exactly as guessit spells them
    print(f"{'field':<18} {'guessit values':>14} {'same meaning':>12} {'spelled alike':>13}")
    for field in CORE_FIELDS:
        count = counts.get(field)
        if count:
            both = count[True] + count[False]
            share = f"{count[True] / both:.3f}" if both else "-"
            print(f"{field:<18} {count['guessit']:>14} {both:>12} {share:>13}")
    print(f"{'all':<18} {total_theirs:>14} {total:>12} {total_alike / max(total, 1):>13.3f}")
    if differ:
        print("\nspellings that differ (field: guessit | ours, times):")
        for (field, theirs, ours), times in differ.most_common():
            print(f"  {field}: {theirs} | {ours}  x{times}")


if __name__ == "__main__":
    main()
