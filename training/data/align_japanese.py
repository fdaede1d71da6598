#!/usr/bin/python3
"""Splits the kana readings of naist-jdic words over their characters.

Each kanji may read as one of its Unihan kJapanese readings (on or kun),
with the usual sound changes in compounds: rendaku voicing, a final つくちき
becoming っ, a kun reading cut to its stem or to its stem plus the i-row
(取る → 取引 とりひき), 々 repeating the reading before it. Kana in the word
must match themselves. The split with the lowest penalty wins; a word with no
split, or with two different splits of equal penalty, is left out.

Writes work/japanese_words.tsv (surface, cost, letters per character joined by
"|") and work/japanese_kanji_readings.tsv (kanji, chosen table reading, how it
was chosen) for the character map and the dictionary builders.
"""

import collections
import sys

import kana
import sources

MAX_WORD = 12
I_ROW = dict(zip("うくぐすつぬぶむるゆ", "いきぎしちにびみりい"))
SOKUON_ENDINGS = set("つくちき")
KE_LIKE = {"ヶ": ["か", "が", "け", "こ"], "ヵ": ["か", "が"], "ケ": ["か", "が", "け"], "ノ": ["の"]}
STANDALONE_NOUNS = {"一般", "数", "副詞可能", "サ変接続", "形容動詞語幹"}
SEMI_VOICED = dict(zip("はひふへほ", "ぱぴぷぺぽ"))


def hira(text):
    return "".join(kana.to_hiragana(ch) for ch in text)


def _sound_changes(reading, penalty, first):
    """(variant, penalty, base reading) for compounding."""
    out = [(reading, penalty)]
    v = kana.voiced(reading[0])
    if v:
        out.append((v + reading[1:], penalty + (3 if first else 1)))
    s = SEMI_VOICED.get(reading[0])
    if s:
        out.append((s + reading[1:], penalty + (3 if first else 1)))
    extra = []
    for r, p in out:
        if len(r) >= 2 and r[-1] in SOKUON_ENDINGS:
            extra.append((r[:-1] + "っ", p))
    return out + extra


class KanjiReadings:
    def __init__(self):
        self.on = {}
        self.kun = {}
        for cp, rec in sources.unihan_readings().items():
            text = rec.get("kJapanese")
            if not text:
                continue
            on, kun = [], []
            for r in text.split():
                r = r.replace("-", "").replace(".", "")
                if not r:
                    continue
                if all(0x30A0 <= ord(c) <= 0x30FF for c in r):
                    on.append(hira(r))
                else:
                    kun.append(hira(r))
            self.on[chr(cp)] = on
            self.kun[chr(cp)] = kun
        self._cache = {}

    def bases(self, ch):
        return self.on.get(ch, []) + self.kun.get(ch, [])

    def candidates(self, ch, first):
        """[(variant, penalty, base)] for a kanji at a position."""
        key = (ch, first)
        if key in self._cache:
            return self._cache[key]
        cands = {}

        def add(variant, penalty, base):
            if variant and (variant not in cands or cands[variant][0] > penalty):
                cands[variant] = (penalty, base)

        for r in self.on.get(ch, []):
            for v, p in _sound_changes(r, 0, first):
                add(v, p, r)
        for r in self.kun.get(ch, []):
            forms = [(r, 0)]
            for cut in range(1, len(r)):
                forms.append((r[:cut], 1))
            if len(r) >= 2 and r[-1] in I_ROW:
                forms.append((r[:-1] + I_ROW[r[-1]], 1))
            for form, p in forms:
                for v, q in _sound_changes(form, p, first):
                    add(v, q, r)
        result = [(v, p, b) for v, (p, b) in cands.items()]
        self._cache[key] = result
        return result


def align(surface, reading, readings):
    """Best split of reading over surface: list of (chunk, base) or None."""
    n, m = len(surface), len(reading)
    best = {}

    def options(i):
        ch = surface[i]
        cp = ord(ch)
        if ch == "々":
            prev = surface[i - 1] if i > 0 else None
            if prev is None or not sources.is_han(ord(prev)):
                return []
            return [(v, p + 1, b) for v, p, b in readings.candidates(prev, False)]
        if sources.is_han(cp):
            return readings.candidates(ch, i == 0)
        if ch in KE_LIKE and 0 < i < n - 1:
            return [(k, 1, k) for k in KE_LIKE[ch]] + [(hira(ch), 0, hira(ch))]
        if sources.is_kana(cp):
            return [(hira(ch), 0, hira(ch))]
        return []

    opts = [options(i) for i in range(n)]

    # best[(i, j)] = (penalty, number of splits with that penalty, split)
    def solve(i, j):
        if i == n:
            return (0, 1, ()) if j == m else None
        key = (i, j)
        if key in best:
            return best[key]
        result = None
        splits = {}
        for variant, penalty, base in opts[i]:
            if not reading.startswith(variant, j):
                continue
            rest = solve(i + 1, j + len(variant))
            if rest is None:
                continue
            total = penalty + rest[0]
            split = ((j, j + len(variant), base),) + rest[2]
            shape = tuple((a, b) for a, b, _ in split)
            if result is None or total < result[0]:
                result = (total, rest[1], split)
                splits = {shape}
            elif total == result[0]:
                if shape not in splits:
                    splits.add(shape)
                    result = (total, result[1] + rest[1], result[2])
        best[key] = result
        return result

    got = solve(0, 0)
    if got is None or got[1] != 1:
        return None
    return got[2]


def letters_of_split(reading, split):
    per_kana = kana.romanise_sequence(list(reading))
    if any(x is None for x in per_kana):
        return None
    return ["".join(per_kana[a:b]) for a, b, _ in split]


def main():
    readings = KanjiReadings()
    by_surface = {}
    for surface, cost, pos, pos1, sub, reading in sources.naist_rows():
        if not (2 <= len(surface) <= MAX_WORD):
            continue
        cps = [ord(c) for c in surface]
        if not any(sources.is_han(c) for c in cps):
            continue
        if not all(sources.is_han(c) or sources.is_kana(c) or c == ord("々") for c in cps):
            continue
        r = hira(reading)
        if not all(sources.is_kana(ord(c)) for c in r):
            continue
        by_surface.setdefault(surface, []).append((cost, r, pos, pos1, sub))

    words = total = 0
    base_counts = collections.defaultdict(collections.Counter)
    out_rows = []
    for surface in sorted(by_surface):
        total += 1
        seen = set()
        for cost, r, pos, pos1, sub in sorted(by_surface[surface]):
            if r in seen:
                continue
            seen.add(r)
            split = align(surface, r, readings)
            if split is None:
                continue
            letters = letters_of_split(r, split)
            if letters is None or any(len(x) > 12 for x in letters):
                continue
            out_rows.append((surface, cost, f"{pos}/{pos1}/{sub}", letters))
            for ch, (_, _, base) in zip(surface, split):
                if sources.is_han(ord(ch)):
                    base_counts[ch][base] += 1
            words += 1
            break
    with open(sources.work_path("japanese_words.tsv"), "w", encoding="utf-8") as f:
        for surface, cost, kind, letters in out_rows:
            f.write(f"{surface}\t{cost}\t{kind}\t{'|'.join(letters)}\n")

    # Single-kanji entries give the reading a kanji has on its own.
    single = {}
    for surface, cost, pos, pos1, _, reading in sources.naist_rows():
        if len(surface) != 1 or not sources.is_han(ord(surface)):
            continue
        r = hira(reading)
        if not r or not all(sources.is_kana(ord(c)) for c in r):
            continue
        # A kanji standing alone in a title is mostly a common noun or numeral.
        if pos != "名詞" or pos1 not in STANDALONE_NOUNS:
            continue
        if surface not in single or cost < single[surface][0]:
            single[surface] = (cost, r)

    with open(sources.work_path("japanese_kanji_readings.tsv"), "w", encoding="utf-8") as f:
        for cp in sorted(set(ord(c) for c in readings.on) | set(ord(c) for c in single)):
            ch = chr(cp)
            if ch in single:
                reading, how = single[ch][1], "single"
            elif base_counts.get(ch):
                reading, how = sorted(base_counts[ch].items(), key=lambda kv: (-kv[1], kv[0]))[0][0], "words"
            elif readings.bases(ch):
                reading, how = readings.bases(ch)[0], "unihan"
            else:
                continue
            f.write(f"{ch}\t{kana.romanise(reading)}\t{how}\n")
    print(f"japanese alignment: {words} of {total} kanji words aligned ({100.0 * words / max(total, 1):.1f}%)")


if __name__ == "__main__":
    sys.exit(main())
