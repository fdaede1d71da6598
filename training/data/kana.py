"""Kana romanisation (Hepburn, long vowels kept as written: kou, ei, uu).

Two levels:
- `SINGLE`: one reading per kana code point, for the character map's
  kana_japanese table (no context: っ, ー and the iteration marks get the
  reading they most often take in the word dictionary, see `CONTEXTUAL`).
- `romanise_sequence`: letters per kana of a kana sequence, where small kana,
  the sokuon, the long-vowel mark and the iteration marks take their context.
"""

# Hiragana base table; katakana is hiragana + 0x60.
_HIRAGANA = {
    "あ": "a", "い": "i", "う": "u", "え": "e", "お": "o",
    "か": "ka", "き": "ki", "く": "ku", "け": "ke", "こ": "ko",
    "が": "ga", "ぎ": "gi", "ぐ": "gu", "げ": "ge", "ご": "go",
    "さ": "sa", "し": "shi", "す": "su", "せ": "se", "そ": "so",
    "ざ": "za", "じ": "ji", "ず": "zu", "ぜ": "ze", "ぞ": "zo",
    "た": "ta", "ち": "chi", "つ": "tsu", "て": "te", "と": "to",
    "だ": "da", "ぢ": "ji", "づ": "zu", "で": "de", "ど": "do",
    "な": "na", "に": "ni", "ぬ": "nu", "ね": "ne", "の": "no",
    "は": "ha", "ひ": "hi", "ふ": "fu", "へ": "he", "ほ": "ho",
    "ば": "ba", "び": "bi", "ぶ": "bu", "べ": "be", "ぼ": "bo",
    "ぱ": "pa", "ぴ": "pi", "ぷ": "pu", "ぺ": "pe", "ぽ": "po",
    "ま": "ma", "み": "mi", "む": "mu", "め": "me", "も": "mo",
    "や": "ya", "ゆ": "yu", "よ": "yo",
    "ら": "ra", "り": "ri", "る": "ru", "れ": "re", "ろ": "ro",
    "わ": "wa", "ゐ": "wi", "ゑ": "we", "を": "wo", "ん": "n",
    "ぁ": "a", "ぃ": "i", "ぅ": "u", "ぇ": "e", "ぉ": "o",
    "ゃ": "ya", "ゅ": "yu", "ょ": "yo", "ゎ": "wa",
    "ゔ": "vu", "ゕ": "ka", "ゖ": "ke",
    "ゟ": "yori",
}

# Katakana-only letters.
_KATAKANA_EXTRA = {"ヷ": "va", "ヸ": "vi", "ヹ": "ve", "ヺ": "vo", "ヿ": "koto"}

# Small katakana extension U+31F0..U+31FF (Ainu).
_KATAKANA_SMALL_EXT = {
    "ㇰ": "ku", "ㇱ": "shi", "ㇲ": "su", "ㇳ": "to", "ㇴ": "nu", "ㇵ": "ha",
    "ㇶ": "hi", "ㇷ": "fu", "ㇸ": "he", "ㇹ": "ho", "ㇺ": "mu", "ㇻ": "ra",
    "ㇼ": "ri", "ㇽ": "ru", "ㇾ": "re", "ㇿ": "ro",
}

SOKUON = {"っ", "ッ"}
LONG_MARK = {"ー"}
ITERATION = {"ゝ": False, "ヽ": False, "ゞ": True, "ヾ": True}  # True: voiced
SMALL_Y = {"ゃ", "ゅ", "ょ", "ャ", "ュ", "ョ"}
SMALL_VOWEL = {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ゎ", "ヮ"}

# Context-dependent marks: the table reading is the most frequent one in the
# dictionary (filled in by the builder); these are the defaults before that.
CONTEXTUAL = {"っ": "t", "ッ": "t", "ー": "u", "ゝ": "u", "ヽ": "u", "ゞ": "u", "ヾ": "u"}

_VOICED = {}
for plain, voiced in zip("かきくけこさしすせそたちつてとはひふへほ", "がぎぐげござじずぜぞだぢづでどばびぶべぼ"):
    _VOICED[plain] = voiced
_VOICED["う"] = "ゔ"


def to_hiragana(ch):
    c = ord(ch)
    if 0x30A1 <= c <= 0x30F6:
        return chr(c - 0x60)
    return ch


def to_katakana(ch):
    c = ord(ch)
    if 0x3041 <= c <= 0x3096:
        return chr(c + 0x60)
    return ch


def voiced(ch):
    """Rendaku/dakuten form of a hiragana, or None."""
    return _VOICED.get(ch)


def _half_width_table():
    # U+FF66..U+FF9D in code point order, as full-width katakana.
    full = "ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン"
    return {chr(0xFF66 + i): k for i, k in enumerate(full)}


HALF_WIDTH = _half_width_table()


def base_reading(ch):
    """Context-free reading of one kana, None when it has none."""
    if ch in HALF_WIDTH:
        ch = HALF_WIDTH[ch]
    if ch in CONTEXTUAL:
        return CONTEXTUAL[ch]
    if ch in _HIRAGANA:
        return _HIRAGANA[ch]
    if ch in _KATAKANA_EXTRA:
        return _KATAKANA_EXTRA[ch]
    if ch in _KATAKANA_SMALL_EXT:
        return _KATAKANA_SMALL_EXT[ch]
    h = to_hiragana(ch)
    if h != ch and h in _HIRAGANA:
        return _HIRAGANA[h]
    return None


def table_code_points():
    """Every code point the kana table covers."""
    points = list(range(0x3041, 0x3100)) + list(range(0x31F0, 0x3200)) + list(range(0xFF66, 0xFF9E))
    return [cp for cp in points if base_reading(chr(cp)) is not None]


def _is_kana(ch):
    return base_reading(ch) is not None


_VOWELS = "aeiou"


def romanise_sequence(kana):
    """Letters per kana for a sequence of kana (list of str, one per kana).

    Small kana after a syllable share it (き+ょ = k + yo, シ+ェ = sh + e), the
    sokuon doubles the next consonant (っ+か = k + ka; っ+ち = t + chi), the
    long-vowel mark repeats the previous vowel, iteration marks repeat the
    previous kana (voiced for ゞ/ヾ). Non-kana entries give None.
    """
    seq = [HALF_WIDTH.get(ch, ch) for ch in kana]
    out = []
    for i, ch in enumerate(seq):
        if not _is_kana(ch):
            out.append(None)
            continue
        nxt = seq[i + 1] if i + 1 < len(seq) else None
        prev = seq[i - 1] if i > 0 else None
        if ch in SOKUON:
            follow = _plain_reading(nxt, seq, i + 1) if nxt is not None else None
            if follow and follow[0] not in _VOWELS and follow[0] != "n":
                out.append("t" if follow.startswith("ch") else follow[0])
            else:
                out.append("")
            continue
        if ch in LONG_MARK:
            prev_letters = "".join(x for x in out if x)
            out.append(prev_letters[-1] if prev_letters and prev_letters[-1] in _VOWELS else "")
            continue
        if ch in ITERATION:
            if prev is not None and _is_kana(prev) and prev not in ITERATION and prev not in LONG_MARK and prev not in SOKUON:
                h = to_hiragana(prev)
                if ITERATION[ch]:
                    h = voiced(h) or h
                out.append(_HIRAGANA.get(h, base_reading(prev)))
            else:
                out.append("")
            continue
        reading = _plain_reading(ch, seq, i)
        if ch in SMALL_Y and prev is not None and out and out[-1] is not None:
            # Previous syllable kept only its consonant; sh/ch/j absorb the y.
            if out[-1] in ("sh", "ch", "j"):
                reading = reading[1:]
        out.append(reading)
        # Trim this syllable's vowel when a small kana follows it.
        if nxt is not None and (nxt in SMALL_Y or nxt in SMALL_VOWEL) and len(reading) >= 2:
            if nxt in SMALL_Y and reading.endswith("i"):
                out[-1] = reading[:-1]
            elif nxt in SMALL_VOWEL and reading[-1] in _VOWELS:
                stem = reading[:-1]
                if reading in ("u",):
                    stem = "w"
                out[-1] = stem
        elif nxt is not None and (nxt in SMALL_Y or nxt in SMALL_VOWEL) and reading in ("u", "i"):
            out[-1] = "w" if reading == "u" else "y"
    return out


def _plain_reading(ch, seq, i):
    if ch is None:
        return None
    if ch in ITERATION and i > 0:
        h = to_hiragana(seq[i - 1])
        if ITERATION[ch]:
            h = voiced(h) or h
        return _HIRAGANA.get(h)
    if ch in SOKUON or ch in LONG_MARK:
        return None
    return base_reading(ch)


def romanise(text):
    return "".join(x or "" for x in romanise_sequence(list(text)))
