#!/usr/bin/python3
"""Writes a tiny preprocessing model directory for trying quorvanite-encode
before the real model files exist: a few readings (漢 kan/han, 字 ji/zi,
中 zhong, 国 guo, あ, カ, 한, А, д, é, É, æ, ß), a CJ model that judges every
Han text Japanese (or Chinese with --chinese), and one dictionary word per
language (漢字 kan-ji, 中国 zhong-guo).

usage: make_fixture_model.py DIR [--chinese]
"""
import struct
import sys
from pathlib import Path


def letter_reading(letters):
    word = len(letters) & 0xF
    for k, letter in enumerate(letters[:12]):
        word |= (ord(letter) - ord("a") + 1) << (4 + 5 * k)
    return word


def token_expansion(tokens):
    word = len(tokens) & 0xF
    for k, token in enumerate(tokens):
        word |= token << (4 + 7 * k)
    return word & 0xFFFFFFFFFFFFFFFF


TABLES = [
    ("han_generic", {0x4E2D: letter_reading("zhong"), 0x56FD: letter_reading("guo"),
                     0x5B57: letter_reading("zi"), 0x6F22: letter_reading("han")}),
    ("han_japanese", {0x5B57: letter_reading("ji"), 0x6F22: letter_reading("kan")}),
    ("kana_japanese", {0x3042: letter_reading("a"), 0x30AB: letter_reading("ka")}),
    ("hangul", {0xD55C: letter_reading("han")}),
    ("cyrillic", {0x0410: letter_reading("a"), 0x0434: letter_reading("d")}),
    ("latin_modified", {0x00C9: token_expansion([71]), 0x00DF: token_expansion([85, 85]),
                        0x00E6: token_expansion([67, 71]), 0x00E9: token_expansion([71])}),
]


def character_map():
    out = bytearray(b"RCTBL1\0\0") + struct.pack("<II", 1, len(TABLES))
    for name, entries in TABLES:
        out += struct.pack("<B", len(name)) + name.encode("ascii") + struct.pack("<I", len(entries))
        for key in sorted(entries):
            out += struct.pack("<IQ", key, entries[key])
    return bytes(out)


def cj_model(weight):
    buckets = 16
    header = b"CJHSM1\0\0" + struct.pack("<IIIIIif", 1, buckets, 30, 12, 8, 0, 1.0)
    return header + struct.pack("<16b", *([weight] * buckets))


def trie(words):
    """words: list of (text, [letters per character])."""
    nodes = [{"children": {}, "word": None}]
    for index, (text, _) in enumerate(words):
        node = 0
        for ch in text:
            child = nodes[node]["children"].get(ord(ch))
            if child is None:
                nodes.append({"children": {}, "word": None})
                child = len(nodes) - 1
                nodes[node]["children"][ord(ch)] = child
            node = child
        nodes[node]["word"] = index
    node_records, edges, terminals, references, bags, pool = [], [], [], [], [], bytearray()
    bag_of = {}
    for node in nodes:
        terminal = 0xFFFFFFFF
        if node["word"] is not None:
            letters_per_char = words[node["word"]][1]
            terminal = len(terminals)
            terminals.append((len(references), len(letters_per_char)))
            for letters in letters_per_char:
                if letters not in bag_of:
                    bag_of[letters] = len(bags)
                    bags.append((len(pool), len(letters)))
                    pool += bytes(ord(c) - ord("a") for c in letters)
                references.append(bag_of[letters])
        node_records.append((len(edges), len(node["children"]), terminal))
        edges.extend(sorted(node["children"].items()))
    out = bytearray(b"RCTXTR1\0")
    out += struct.pack("<IIIIII", 1, len(node_records), len(edges), len(terminals), len(bags), len(pool))
    for first, count, terminal in node_records:
        out += struct.pack("<IHI", first, count, terminal)
    for code_point, child in edges:
        out += struct.pack("<II", code_point, child)
    for first, count in terminals:
        out += struct.pack("<IH", first, count)
    for reference in references:
        out += struct.pack("<I", reference)
    for offset, count in bags:
        out += struct.pack("<IH", offset, count)
    return bytes(out + pool)


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    directory = Path(sys.argv[1])
    directory.mkdir(parents=True, exist_ok=True)
    (directory / "character_map.bin").write_bytes(character_map())
    (directory / "chinese_japanese.bin").write_bytes(cj_model(-2 if "--chinese" in sys.argv else 2))
    (directory / "transliteration_japanese.bin").write_bytes(trie([("漢字", ["kan", "ji"])]))
    (directory / "transliteration_chinese.bin").write_bytes(trie([("中国", ["zhong", "guo"])]))


if __name__ == "__main__":
    main()
