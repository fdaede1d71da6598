#!/usr/bin/python3
"""Writes the language, container and platform-alias tables of the convert
namespace from the design document, so that none of them is typed by hand.

Usage: languages_containers.py DESIGN_DOCUMENT [REPOSITORY_ROOT]

Reads three tables out of the markdown document:
  - the numbered language rows ('N. "pattern" -> "code"') of the Languages
    section, kept in row order (the order is behaviour), followed by the
    rows of ADDED_LANGUAGE_ROWS below;
  - the container extensions grouped by medium label, sorted by extension;
  - the platform alias table (two alias/tag pairs per table line), sorted by
    alias.
and writes src/convert/generated/{languages,containers,platform_aliases}.{hpp,cpp}.
"""

import pathlib
import re
import sys

SCRIPT = "tools/generators/tables/languages_containers.py"
LANGUAGE_ROWS = 130
CONTAINER_ROWS = 113
PLATFORM_ROWS = 40

# Spellings read beyond the document's table, appended after its rows so that
# every spelling it lists keeps its place and its codes' order: names of
# languages in Portuguese, short tags of real names, and three more languages.
ADDED_LANGUAGE_ROWS = [
    (r"INGL\x{00CA}S", "eng"),
    (r"PORTUGU\x{00CA}S|PORTUGU\x{00C9}S", "por"),
    (r"ESPANHOL", "spa"),
    (r"FRANC\x{00CA}S", "fra"),
    (r"ALEM\x{00C3}O", "deu"),
    (r"RUSSO", "rus"),
    (r"JAPON\x{00CA}S", "jpn"),
    (r"CHIN\x{00CA}S", "zho"),
    (r"COREANO", "kor"),
    (r"POLON\x{00CA}S|PLLEK", "pol"),
    (r"NORUEGU\x{00CA}S", "nor"),
    (r"DINAMARQU\x{00CA}S", "dan"),
    (r"HOLAND\x{00CA}S", "nld"),
    (r"SUECO", "swe"),
    (r"RODUBBED|ROSUBBED|RODUB", "ron"),
    (r"KA", "kat"),
    (r"ARAB", "ara"),
    (r"CATAL\x{00C0}", "cat"),
    (r"ROMANSH|ROMANSCH|RUMANTSCH", "roh"),
    (r"AFRIKAANS", "afr"),
    (r"MONGOLIAN|KHALKHA", "mon"),
    # "Nordic subs" are the four Nordic languages' subtitles; a bare NORDIC
    # keeps the single reading of its row above.
    (r"NORDIC[ ._-]?SUBS?", "dan"),
    (r"NORDIC[ ._-]?SUBS?", "fin"),
    (r"NORDIC[ ._-]?SUBS?", "swe"),
    # Brazilian subtitles: "legendas BR", "Leg. BR" (a bare BR is a Blu-ray).
    (r"LEG(?:ENDAS?|ENDADOS?)?\.?[ ._-]*BR", "por"),
    (r"PORTUGUESA|PORTUGU\x{00CA}SA", "por"),
    (r"UZBEKISTAN", "uzb"),
    # Two-letter codes of scene DVD releases ("Cars.2.2011.EN.SE.FI.PAL") and
    # of subtitle files ("Title.ar.srt"), in capitals (or, for the file
    # suffix, in small letters) only: "-Ro" ends a name as its group.
    (r"(?-i:FI)", "fin"),
    (r"(?-i:NO)", "nor"),
    (r"(?-i:RO)", "ron"),
    (r"(?-i:AR|ar)", "ara"),
    (r"(?-i:DA)", "dan"),
    (r"(?-i:NB)", "nor"),
    (r"(?-i:SV)", "swe"),
    # Greek written in Greek letters, "Ελληνικά" in either case.
    (r"\x{0395}\x{039B}\x{039B}\x{0397}\x{039D}\x{0399}\x{039A}\x{0386}|\x{0395}\x{039B}\x{039B}\x{0397}\x{039D}\x{0399}\x{039A}\x{0391}", "ell"),
]


def section(lines, title):
    """The lines of the level-one section whose heading ends with ': title'."""
    start = None
    for index, line in enumerate(lines):
        if line.startswith("# ") and line.rstrip().endswith(": " + title):
            start = index + 1
        elif start is not None and line.startswith("# "):
            return lines[start:index]
    if start is None:
        sys.exit(f"no section titled {title!r}")
    return lines[start:]


def language_rows(lines):
    body = section(lines, "Languages")
    row = re.compile(r'^(\d+)\. "(.*)" \u2192 "([a-z]{3})"$')
    rows = []
    for line in body:
        found = row.match(line.rstrip("\n"))
        if found:
            if int(found.group(1)) != len(rows) + 1:
                sys.exit(f"language row {found.group(1)} out of sequence")
            rows.append((found.group(2), found.group(3)))
    if len(rows) != LANGUAGE_ROWS:
        sys.exit(f"expected {LANGUAGE_ROWS} language rows, found {len(rows)}")
    return rows + ADDED_LANGUAGE_ROWS


def container_rows(lines):
    body = section(lines, "Containers, platforms and subtitles")
    group = re.compile(r'^- "([a-z]+)": ([a-z0-9, ]+)\.$')
    rows = []
    for line in body:
        found = group.match(line.rstrip("\n"))
        if found:
            for extension in found.group(2).split(","):
                rows.append((extension.strip(), found.group(1)))
    rows.sort(key=lambda pair: pair[0].encode())
    extensions = [extension for extension, _ in rows]
    if len(rows) != CONTAINER_ROWS or len(set(extensions)) != len(extensions):
        sys.exit(f"expected {CONTAINER_ROWS} distinct container rows, found {len(rows)}")
    return rows


def platform_rows(lines):
    body = section(lines, "Containers, platforms and subtitles")
    start = next(i for i, line in enumerate(body) if "`convert::generated::platformAliases`" in line)
    rows = []
    for line in body[start + 1:]:
        if not line.startswith("|"):
            if rows:
                break
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if cells[0] in ("alias", "---"):
            continue
        for alias, tag in zip(cells[0::2], cells[1::2]):
            if alias:
                rows.append((alias, tag))
    rows.sort(key=lambda pair: pair[0].encode())
    if len(rows) != PLATFORM_ROWS:
        sys.exit(f"expected {PLATFORM_ROWS} platform rows, found {len(rows)}")
    return rows


def literal(text):
    """A C++ string literal holding the text unchanged (raw when it has escapes)."""
    if "\\" not in text and '"' not in text:
        return f'"{text}"'
    delimiter = "qv"
    while f"){delimiter}\"" in text:
        delimiter += "x"
    return f'R"{delimiter}({text}){delimiter}"'


def header(name, count, what):
    return f"""// Generated by {SCRIPT}; do not edit.
// {what}
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "quorvanite/export.h"

namespace quorvanite::convert::generated {{

QUORVANITE_API extern const std::array<std::pair<std::string_view, std::string_view>, {count}> {name};

}}  // namespace quorvanite::convert::generated
"""


def source(stem, name, rows):
    body = "\n".join(f"    {{{literal(a)}, {literal(b)}}}," for a, b in rows)
    return f"""// Generated by {SCRIPT}; do not edit.
#include "convert/generated/{stem}.hpp"

namespace quorvanite::convert::generated {{

const std::array<std::pair<std::string_view, std::string_view>, {len(rows)}> {name}{{{{
{body}
}}}};

}}  // namespace quorvanite::convert::generated
"""


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    lines = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
    root = pathlib.Path(sys.argv[2]) if len(sys.argv) == 3 else pathlib.Path(__file__).resolve().parents[3]
    out = root / "src" / "convert" / "generated"
    out.mkdir(parents=True, exist_ok=True)
    tables = [
        ("languages", "languages", language_rows(lines),
         "Language rows (pattern alternation, ISO 639 code); codes come out in row order."),
        ("containers", "containers", container_rows(lines),
         "File extensions and their medium labels, sorted by extension in byte order."),
        ("platform_aliases", "platformAliases", platform_rows(lines),
         "Streaming platform aliases and their canonical tags, sorted by alias in byte order."),
    ]
    for stem, name, rows, what in tables:
        (out / f"{stem}.hpp").write_text(header(name, len(rows), what), encoding="utf-8")
        (out / f"{stem}.cpp").write_text(source(stem, name, rows), encoding="utf-8")


if __name__ == "__main__":
    main()
