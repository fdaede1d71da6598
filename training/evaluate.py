#!/usr/bin/python3
"""Scores the library's parses against a labelled JSON-lines set (corpora schema).

Runs `quorvanite parse` over the set's names (or reads its output from a
file with --parsed) and prints, per field, how many stated values it got
right; the macro average over the core fields; and the share of names whose
every stated core field is right. Titles compare loosely (case, punctuation
and spacing folded), lists as sets (a `partial` list only needs its stated
members). --failures lists the names with a wrong core field.

usage: evaluate.py SET.jsonl [...] [--split valid] [--cli build/tools/cli/quorvanite --model models/default]
                   [--probe [--build build]] [--parsed parsed.jsonl] [--by-source] [--failures N] [--paths]

--paths reads every name as a file path (`quorvanite parse --paths`), for sets
of paths such as training/sets/paths.jsonl.
"""
import argparse
import hashlib
import json
import os
import subprocess
import sys
import unicodedata
from collections import OrderedDict, defaultdict

import native_probe

CORE_FIELDS = ["title", "year", "season", "episode", "resolution", "source", "video_codec",
               "audio_codec", "release_group", "languages"]
# Further fields scored when the set states them.
EXTRA_FIELDS = ["episode_title", "air_date", "absolute_episode", "audio_channels", "bit_depth",
                "hdr", "container", "subtitle_languages", "edition", "proper", "repack", "remux",
                "dual_audio", "crc32", "content_kind", "anime"]

# Audio codec texts of the corpora next to the spellings a parse may give.
AUDIO_ALIASES = {
    "dd": {"dd", "ac3", "dd2.0", "dolby digital", "dd5.1"},
    "ddp": {"ddp", "eac3", "e-ac3", "dd+", "ddplus", "dolby digital plus"},
    "dts-hd ma": {"dts-hd ma", "dts-hdma", "dts-hd.ma", "dtshd ma", "dts-hd master audio"},
    "truehd": {"truehd", "true-hd", "dolby truehd"},
    "dts:x": {"dts:x", "dtsx", "dts-x"},
}


def is_validation(name):
    """The corpus builder's validation split: one name in ten, by hash of the name."""
    return int(hashlib.sha1(name.encode("utf-8", "surrogatepass")).hexdigest(), 16) % 10 == 0


def fold(text):
    """Case, accents, punctuation and spacing folded away."""
    text = unicodedata.normalize("NFKC", str(text)).casefold()
    return "".join(ch for ch in text if unicodedata.category(ch)[0] in "LN")


def as_list(value):
    if value is None:
        return []
    if isinstance(value, list):
        return value
    if isinstance(value, str) and "," in value:
        return [part.strip() for part in value.split(",") if part.strip()]
    return [value]


def as_int(value):
    try:
        return int(str(value).strip())
    except (TypeError, ValueError):
        return None


def parsed_field(parsed, *keys):
    """The first present value among keys, looked up at the top level and in
    the nested objects a parse may group its fields in."""
    for container in (parsed, parsed.get("fields") or {}, parsed.get("record") or {},
                      parsed.get("info") or {}):
        if not isinstance(container, dict):
            continue
        for key in keys:
            if key in container and container[key] not in (None, ""):
                return container[key]
    return None


def audio_codec_of(parsed):
    audio = parsed_field(parsed, "audio_codec", "audioCodec", "audio")
    if isinstance(audio, dict):
        audio = audio.get("codec") or audio.get("audio_codec") or audio.get("value")
    if isinstance(audio, list):
        audio = audio[0] if audio else None
    return audio


def range_values(first, last):
    first, last = as_int(first), as_int(last)
    if first is None:
        return set()
    if last is None or last < first or last - first > 2000:
        return {first}
    return set(range(first, last + 1))


def numbers_of(parsed, key):
    value = parsed_field(parsed, key)
    if isinstance(value, list):
        return {as_int(v) for v in value if as_int(v) is not None}
    if isinstance(value, dict):
        return range_values(value.get("first", value.get("start")), value.get("last", value.get("end")))
    end = parsed_field(parsed, key + "_end", key + "End")
    return range_values(value, end)


def compare(field, expected, parsed, partial, stated_subtitles=True):
    """True when the parse states the expected value of field.

    A set that states no subtitle languages lists under `languages` every language the name
    states, spoken or subtitled: it is then compared with the union of both parsed lists. An empty
    list there says no spoken language is stated (subtitle tags aside) and is compared with the spoken
    languages alone."""
    if field == "title":
        got = parsed_field(parsed, "title")
        return got is not None and fold(got) == fold(expected) or (not expected and not got)
    if field == "episode_title":
        got = parsed_field(parsed, "episode_title", "episodeTitle")
        return fold(got or "") == fold(expected)
    if field == "year":
        return as_int(parsed_field(parsed, "year")) == as_int(expected)
    if field == "episode":
        # An absolute number is the episode number of a name that has no other.
        got = numbers_of(parsed, "episode") or numbers_of(parsed, "absolute_episode")
        return as_int(expected) in got
    if field in ("season", "absolute_episode"):
        return as_int(expected) in numbers_of(parsed, field)
    if field in ("seasons", "episodes", "absolute_episodes"):
        got = numbers_of(parsed, field[:-1])
        if field == "episodes" and not got:
            got = numbers_of(parsed, "absolute_episode")
        return set(map(as_int, expected)) == got
    if field == "resolution":
        return fold(parsed_field(parsed, "quality", "resolution", "screen_size") or "") == fold(expected)
    if field == "source":
        return fold(parsed_field(parsed, "release_source", "source") or "") == fold(expected)
    if field == "video_codec":
        return fold(parsed_field(parsed, "codec", "video_codec") or "") == fold(expected)
    if field == "audio_codec":
        got = (audio_codec_of(parsed) or "").strip().casefold()
        want = str(expected).casefold()
        return got == want or fold(got) == fold(want) or got in AUDIO_ALIASES.get(want, ())
    if field == "audio_channels":
        got = parsed_field(parsed, "audio_channels", "audioChannels")
        return str(got or "").strip() == str(expected)
    if field == "release_group":
        got = parsed_field(parsed, "release_group", "releaseGroup")
        if isinstance(got, list):
            got = got[0] if got else None
        return fold(got or "") == fold(expected)
    if field in ("languages", "subtitle_languages"):
        key = "audio_language" if field == "languages" else "subtitle_language"
        got = {str(v).casefold() for v in as_list(parsed_field(parsed, key, field))}
        if field == "languages" and not stated_subtitles and expected:
            got |= {str(v).casefold() for v in as_list(parsed_field(parsed, "subtitle_language"))}
        want = {str(v).casefold() for v in expected}
        return want <= got if partial else want == got
    if field == "air_date":
        got = parsed_field(parsed, "air_date", "airDate")
        if isinstance(got, dict):
            got = "%04d-%02d-%02d" % (got.get("year", 0), got.get("month", 0), got.get("day", 0))
        return str(got or "") == str(expected)
    if field == "hdr":
        got = {fold(v) for v in as_list(parsed_field(parsed, "hdr_formats", "hdr"))}
        return {fold(v) for v in expected} <= got
    if field == "content_kind":
        return str(parsed_field(parsed, "content_kind") or "") == str(expected)
    if field in ("proper", "repack", "remux", "dual_audio", "anime"):
        got = parsed_field(parsed, field)
        return bool(got) and str(got).casefold() not in ("0", "false") if expected \
            else not got or str(got).casefold() in ("0", "false")
    got = parsed_field(parsed, field)
    return fold(got or "") == fold(expected)


def stated_fields(expect):
    """(field to report, key of expect) pairs a labelled line states."""
    out = []
    for field in CORE_FIELDS + EXTRA_FIELDS:
        if field in expect:
            out.append((field, field))
        elif field in ("season", "episode", "absolute_episode") and field + "s" in expect:
            out.append((field, field + "s"))
    return out


def build_parse_probe(build_dir):
    """native/parse_probe.cpp, compiled against the build folder's static library."""
    return native_probe.compile_probe(build_dir, "parse_probe.cpp", "parse-probe")


def run_parser(command, names):
    text = "".join(name.replace("\n", " ") + "\n" for name in names).encode("utf-8")
    result = subprocess.run(command, input=text, capture_output=True, check=True)
    lines = result.stdout.decode("utf-8").splitlines()
    if len(lines) != len(names):
        raise RuntimeError("the parser gave %d lines for %d names" % (len(lines), len(names)))
    return [json.loads(line) for line in lines]


def score(rows, parsed_rows):
    """Per-source tallies: field -> [right, stated]; names -> [all core right, names]."""
    tallies = defaultdict(lambda: OrderedDict())
    failures = []
    for row, parsed in zip(rows, parsed_rows):
        expect = row.get("expect", {})
        partial = set(row.get("partial", []))
        all_right = True
        wrong = []
        for field, key in stated_fields(expect):
            right = compare(key, expect[key], parsed, key in partial, "subtitle_languages" in expect)
            for source in (row.get("_source", "?"), "overall"):
                tally = tallies[source].setdefault(field, [0, 0])
                tally[0] += int(right)
                tally[1] += 1
            if not right and field in CORE_FIELDS:
                all_right = False
                wrong.append(field)
        for source in (row.get("_source", "?"), "overall"):
            tally = tallies[source].setdefault("_names", [0, 0])
            tally[0] += int(all_right)
            tally[1] += 1
        if wrong:
            failures.append((row, parsed, wrong))
    return tallies, failures


def macro(tally):
    values = [right / total for field, (right, total) in tally.items()
              if field in CORE_FIELDS and total]
    return sum(values) / len(values) if values else float("nan")


def print_table(tallies, by_source):
    sources = [s for s in tallies if s != "overall"] if by_source else []
    sources.append("overall")
    fields = [f for f in CORE_FIELDS + EXTRA_FIELDS if f in tallies["overall"]]
    width = max(12, max(len(s) for s in sources) + 1)
    print("%-18s" % "field" + "".join("%*s" % (width, s) for s in sources))
    for field in fields:
        cells = []
        for source in sources:
            right, total = tallies[source].get(field, [0, 0])
            cells.append("%*s" % (width, "%.3f/%d" % (right / total, total) if total else "-"))
        print("%-18s" % field + "".join(cells))
    print("%-18s" % "core macro" + "".join("%*.4f" % (width, macro(tallies[s])) for s in sources))
    print("%-18s" % "all core right" + "".join(
        "%*.4f" % (width, tallies[s]["_names"][0] / max(1, tallies[s]["_names"][1])) for s in sources))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("sets", nargs="+")
    parser.add_argument("--cli", default="build/tools/cli/quorvanite")
    parser.add_argument("--model", default="models/default")
    parser.add_argument("--split", choices=("all", "valid", "train"), default="all",
                        help="only the names of this side of the validation split")
    parser.add_argument("--probe", action="store_true",
                        help="parse with native/parse_probe.cpp built against --build instead of the CLI")
    parser.add_argument("--build", default="build")
    parser.add_argument("--parsed", help="read the parses from this JSON-lines file instead")
    parser.add_argument("--by-source", action="store_true")
    parser.add_argument("--paths", action="store_true", help="the names are file paths (parse --paths)")
    parser.add_argument("--failures", type=int, default=0, help="list up to N failing names")
    parser.add_argument("--json", help="also write the tallies to this file")
    args = parser.parse_args()

    rows = []
    for path in args.sets:
        source = os.path.basename(path).split(".")[0]
        with open(path, encoding="utf-8") as handle:
            for line in handle:
                if line.strip():
                    row = json.loads(line)
                    if args.split != "all" and is_validation(row["name"]) != (args.split == "valid"):
                        continue
                    row["_source"] = row.get("source") or source
                    rows.append(row)
    if args.parsed:
        with open(args.parsed, encoding="utf-8") as handle:
            parsed_rows = [json.loads(line) for line in handle if line.strip()]
    else:
        command = [build_parse_probe(args.build), "--model", args.model] if args.probe \
            else [args.cli, "parse", "--model", args.model] + (["--paths"] if args.paths else [])
        parsed_rows = run_parser(command, [row["name"] for row in rows])
    tallies, failures = score(rows, parsed_rows)
    print_table(tallies, args.by_source)
    if args.json:
        with open(args.json, "w") as handle:
            json.dump(tallies, handle, indent=1)
    for row, parsed, wrong in failures[:args.failures]:
        print("\n%s\n  wrong: %s" % (row["name"], ", ".join(wrong)))
        for field in wrong:
            print("  %-14s expected %r" % (field, row["expect"].get(field, row["expect"].get(field + "s"))))
        print("  parsed: %s" % json.dumps(parsed, ensure_ascii=False)[:400])
    return 0


if __name__ == "__main__":
    sys.exit(main())
