#!/usr/bin/python3
"""Builds models/default/character_map.bin and prints its coverage.

Tables: han_generic (Unihan kMandarin, first reading, tones dropped),
han_japanese (work/japanese_kanji_readings.tsv from align_japanese.py),
kana_japanese (kana.py), hangul (computed, Revised Romanisation),
cyrillic and latin_modified (any-ascii, dumped by dump_any_ascii.mjs).
"""

import os
import re
import sys
import unicodedata

import binfmt
import kana
import sources

# --- Hangul -----------------------------------------------------------------
INITIALS = ["g", "kk", "n", "d", "tt", "r", "m", "b", "pp", "s", "ss", "", "j", "jj", "ch", "k", "t", "p", "h"]
MEDIALS = ["a", "ae", "ya", "yae", "eo", "e", "yeo", "ye", "o", "wa", "wae", "oe", "yo", "u", "wo", "we", "wi",
           "yu", "eu", "ui", "i"]
# Finals as pronounced at the end of a syllable.
FINALS = ["", "k", "k", "k", "n", "n", "n", "t", "l", "k", "m", "l", "l", "l", "p", "l", "m", "p", "p", "t", "t",
          "ng", "t", "t", "k", "t", "p", "t"]
# Jamo alone: the initial ieung is silent in a syllable, read as its final.
INITIAL_ALONE = INITIALS[:11] + ["ng"] + INITIALS[12:]


def hangul_table():
    table = {}
    for s in range(11172):
        l, rest = divmod(s, 21 * 28)
        v, t = divmod(rest, 28)
        table[0xAC00 + s] = INITIALS[l] + MEDIALS[v] + FINALS[t]
    for i, r in enumerate(INITIAL_ALONE):
        table[0x1100 + i] = r
    for i, r in enumerate(MEDIALS):
        table[0x1161 + i] = r
    for i, r in enumerate(FINALS[1:]):
        table[0x11A8 + i] = r
    # Compatibility jamo decompose (NFKC) into conjoining jamo.
    for cp in range(0x3131, 0x318F):
        norm = unicodedata.normalize("NFKC", chr(cp))
        if len(norm) == 1 and ord(norm) in table and ord(norm) != cp:
            reading = table[ord(norm)]
            table[cp] = reading
    return table


# --- any-ascii based tables -----------------------------------------------
CYRILLIC_OVERRIDES = {
    # Popular transliteration: Ёлка Yolka, Наталья Natalya, подъезд podyezd.
    "Ё": "yo", "ё": "yo", "Ь": "y", "ь": "y", "Ъ": "y", "ъ": "y", "Ҍ": "y", "ҍ": "y",
}


def any_ascii():
    result = {}
    with open(sources.work_path("any_ascii.tsv"), encoding="utf-8") as f:
        for line in f:
            hex_cp, _, text = line.rstrip("\n").partition("\t")
            result[int(hex_cp, 16)] = text
    return result


def letters_only(text):
    return re.sub(r"[^a-z]", "", text.lower())


def cyrillic_table(ascii_of):
    table = {}
    for cp in range(0x0400, 0x0530):
        ch = chr(cp)
        if ch in CYRILLIC_OVERRIDES:
            table[cp] = CYRILLIC_OVERRIDES[ch]
            continue
        text = letters_only(ascii_of.get(cp, ""))
        if not text:
            base = unicodedata.normalize("NFD", ch)[0]
            text = letters_only(ascii_of.get(ord(base), "")) if base != ch else ""
        if text and len(text) <= 12:
            table[cp] = text
    return table


def latin_table(ascii_of):
    table = {}
    for cp, text in ascii_of.items():
        if 0x0400 <= cp <= 0x052F:
            continue
        letters = letters_only(text)
        if letters and len(letters) <= 8:
            table[cp] = letters
    return table


# --- Han ----------------------------------------------------------------------
def han_generic_table():
    table = {}
    for cp, rec in sources.unihan_readings().items():
        value = rec.get("kMandarin")
        if not value:
            continue
        reading = sources.plain_pinyin(value.split()[0])
        if reading and re.fullmatch(r"[a-z]{1,12}", reading):
            table[cp] = reading
    return table


def han_japanese_table():
    table = {}
    with open(sources.work_path("japanese_kanji_readings.tsv"), encoding="utf-8") as f:
        for line in f:
            ch, reading, _ = line.rstrip("\n").split("\t")
            if re.fullmatch(r"[a-z]{1,12}", reading):
                table[ord(ch)] = reading
    return table


def kana_table():
    contextual = {}
    path = sources.work_path("kana_contextual.tsv")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                ch, reading = line.rstrip("\n").split("\t")
                contextual[ch] = reading
    kana.CONTEXTUAL.update(contextual)
    return {cp: kana.base_reading(chr(cp)) for cp in kana.table_code_points()}


def main():
    ascii_of = any_ascii()
    tables = [
        ("han_generic", han_generic_table()),
        ("han_japanese", han_japanese_table()),
        ("kana_japanese", kana_table()),
        ("hangul", hangul_table()),
        ("cyrillic", cyrillic_table(ascii_of)),
    ]
    packed = [(name, {cp: binfmt.letter_reading(r) for cp, r in t.items() if r}) for name, t in tables]
    latin = latin_table(ascii_of)
    packed.append(("latin_modified", {cp: binfmt.token_expansion(r) for cp, r in latin.items()}))
    os.makedirs(sources.MODEL_DIR, exist_ok=True)
    size = binfmt.write_character_map(os.path.join(sources.MODEL_DIR, "character_map.bin"), packed)

    by_name = dict(packed)
    mandarin_sources = [cp for cp, rec in sources.unihan_readings().items() if rec.get("kMandarin")]
    uro = [cp for cp in mandarin_sources if 0x4E00 <= cp <= 0x9FFF]
    print(f"character_map.bin: {size} bytes")
    for name, entries in packed:
        print(f"  {name}: {len(entries)} entries")
    print(f"  han_generic: {sum(cp in by_name['han_generic'] for cp in mandarin_sources)} of {len(mandarin_sources)}"
          f" characters with a Mandarin reading; {sum(cp in by_name['han_generic'] for cp in uro)} of {len(uro)}"
          f" of those in U+4E00..U+9FFF")
    joyo = sources.joyo_kanji()
    print(f"  han_japanese: {sum(cp in by_name['han_japanese'] for cp in joyo)} of {len(joyo)} joyo kanji")
    kana_letters = [cp for cp in list(range(0x3041, 0x3100)) + list(range(0xFF66, 0xFF9E))
                    if unicodedata.category(chr(cp)).startswith("L")]
    print(f"  kana_japanese: {sum(cp in by_name['kana_japanese'] for cp in kana_letters)} of {len(kana_letters)}"
          f" kana letters in U+3041..U+30FF and U+FF66..U+FF9D")
    print(f"  hangul: {sum(0xAC00 <= cp <= 0xD7A3 for cp in by_name['hangul'])} of 11172 syllables")
    cyr = [cp for cp in range(0x0400, 0x0500) if unicodedata.category(chr(cp)).startswith("L")]
    print(f"  cyrillic: {sum(cp in by_name['cyrillic'] for cp in cyr)} of {len(cyr)} letters in U+0400..U+04FF")
    print(f"  latin_modified: {len(latin)} modified Latin letters")


if __name__ == "__main__":
    sys.exit(main())
