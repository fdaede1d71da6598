"""Reads labelled spans back the way the library's mapper reads them (numbering and titles only).

Used to check that the labels of a real name give the values its test suite states: a marker
span that the mapper would read differently is a wrong label, whatever it looks like.
"""
import os
import re

_ORDINALS = ["FIRST", "SECOND", "THIRD", "FOURTH", "FIFTH", "SIXTH", "SEVENTH", "EIGHTH", "NINTH", "TENTH"]
_ROMAN = {"I": 1, "II": 2, "III": 3, "IV": 4, "V": 5, "VI": 6, "VII": 7, "VIII": 8, "IX": 9}


def _int(text):
    m = re.match(r"-?\d+", text)
    if not m:
        return 0
    v = int(m.group())
    return v if -2**31 <= v < 2**31 else 0


def marker_numbers(text):
    """(first, last, count, found)"""
    if not re.search(r"[0-9]", text):
        u = text.upper()
        for i, w in enumerate(_ORDINALS):
            if w in u:
                return i + 1, 0, 1, True
        m = re.search(r"(?:^|[^A-Z])(X{0,1}(?:IX|IV|V?I{0,3}))$", u)
        if m and m.group(1) in _ROMAN:
            return _ROMAN[m.group(1)], 0, 1, True
        return 0, 0, 0, False
    nums = [_int(x) for x in re.findall(r"\d{1,4}", text)]
    run = [nums[0]]
    for n in nums[1:]:
        if n > run[-1]:
            run.append(n)
        else:
            break
    return nums[0], (run[-1] if len(run) >= 2 else 0), len(run), True


def episode_marker(text):
    """(season, first, last, count, found)"""
    m = re.match(r"^(?:ep(?:isode)?[ ._-]?)?(\d{1,2})[ ._-]?[x×][ ._-]?(\d{1,4})$", text, re.I) or \
        re.match(r"^[st](\d{1,2})[ ._-]?x?[ ._-]?e(\d{1,4})$", text, re.I)
    if m:
        return _int(m.group(1)), _int(m.group(2)), 0, 1, True
    m = re.match(r"^(\d{1,4})[ ._-]?of[ ._-]?(\d{1,4})$", text, re.I)
    if m:
        return 0, _int(m.group(1)), 0, 1, True
    return (0,) + marker_numbers(text)


def season_episode_marker(text):
    d = "".join(re.findall(r"[0-9]", text))
    if len(d) <= 2:
        return (0,) + marker_numbers(text)
    if len(d) % 2 == 0 and len(d) >= 6:
        h = len(d) // 2
        n = h - 2
        if d[:n] == d[h:h + n]:
            season, a, b = _int(d[:n]), _int(d[h - 2:h]), _int(d[-2:])
            return (season, a, b, b - a + 1, True) if a < b else (season, a, 0, 1, True)
    return _int(d[:-2]), _int(d[-2:]), 0, 1, True


def numbering(name, spans):
    """Season and episode numbers that the mapper would record: (season, episodes set)."""
    season = None
    episode = episode_end = None
    season_seen = episode_seen = False
    for s, e, kind in spans:
        text = name[s:e].strip()
        if kind == "season_marker":
            first, last, _, found = marker_numbers(text)
            if found and not season_seen:
                season = first
                season_seen = True
        elif kind == "episode_marker":
            ms, first, last, count, found = episode_marker(text)
            if not found:
                continue
            if not episode_seen:
                episode = first
                if first < last:
                    episode_end = last
                if ms > 0 and not season_seen:
                    season, season_seen = ms, True
                episode_seen = True
            elif count == 1 and last == 0:
                cur = episode_end if episode_end is not None else episode
                if (ms == 0 or season is None or ms == season) and first == cur + 1:
                    episode_end = first
        elif kind == "season_episode_marker":
            ms, first, last, count, found = season_episode_marker(text)
            if not found:
                continue
            if not season_seen and ms > 0:
                season, season_seen = ms, True
            if not episode_seen:
                episode = first
                if last > first:
                    episode_end = last
            episode_seen = True
    if not season_seen or not episode_seen:
        m = re.search(r"(?:^|[^A-Za-z0-9])(s(\d{1,2}))[ ._-]?(e(\d{1,4}))", name, re.I)
        if m:
            if not season_seen:
                season = _int(m.group(2))
            if not episode_seen:
                episode = _int(m.group(4))
    episodes = set()
    if episode is not None:
        episodes = set(range(episode, (episode_end or episode) + 1))
    return season, episodes


def fold(text):
    return re.sub(r"[\W_]+", "", text.lower())


def title_of(name, spans):
    """The title text the mapper would build from MAIN (and adjacent subtitle parts)."""
    for s, e, kind in spans:
        if kind == "MAIN":
            return re.sub(r"[._]", " ", name[s:e]).strip()
    return None


def disagreements(name, spans, expect):
    """Names of the stated numbering fields that the labels would not reproduce."""
    out = []
    season, episodes = numbering(name, spans)
    if isinstance(expect.get("season"), int) and not expect.get("seasons"):
        if season != expect["season"] and not (season is None and expect["season"] in (0, 1)):
            out.append("season")
    want = set()
    for key in ("episode", "absolute_episode"):
        if isinstance(expect.get(key), int):
            want.add(expect[key])
    for key in ("episodes", "absolute_episodes"):
        want.update(v for v in expect.get(key) or [] if isinstance(v, int))
    if want and not (min(want) in episodes):
        out.append("episode")
    return out


def _intended_season_episode(text):
    m = re.match(r"^[Ss](\d{1,3})[ ._-]?[Ee](\d{1,4})$", text) or re.match(r"^(\d{1,2})[xX×](\d{1,4})$", text)
    if m:
        return int(m.group(1)), int(m.group(2))
    return None


def repair_markers(name, spans):
    """Retypes combined markers that the mapper would misread (S1E2, S01E1, S10E5: its digit
    rule needs a two-digit episode) as episode markers, whose own pattern reads them right."""
    for sp in spans:
        if sp[2] != "season_episode_marker":
            continue
        text = name[sp[0]:sp[1]]
        want = _intended_season_episode(text)
        if want is None:
            continue
        got = season_episode_marker(text)
        if (got[0], got[1]) != want:
            alt = episode_marker(text)
            if (alt[0], alt[1]) == want:
                sp[2] = "episode_marker"
    return spans


# ----- languages ------------------------------------------------------------------------------
_LANGUAGE_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "convert",
                               "generated", "languages.cpp")
_BEFORE = r"(?:^|[ ._\-/\[(,+~&;|])(?:"
_AFTER = r")(?:$|[ ._\-/\]),+~&;|])"
_DECORATION = re.compile(
    r"(?:^\d+[ ._-]?x[ ._-]?)|(?:[ ._-]?x\d+$)|SOFT|HARD|FORCED|FULL|INC|MTL|SUBBED|SUBTITLES?|SUBS?|"
    r"TITULKY|TIT|NAPISY|LEGENDA(?:DO|S)?|DUB(?:BED)?|AUDIO|SRT|ASS|SSA|SUP|PGS|IDX|VOB", re.I)
_language_matchers = None


def _matchers():
    """The library's language table (its generated source), compiled as the converter compiles it."""
    global _language_matchers
    if _language_matchers is None:
        with open(_LANGUAGE_TABLE, encoding="utf-8") as f:
            source = f.read()
        out = []
        for m in re.finditer(r'\{(?:R"qv\((.*?)\)qv"|"((?:[^"\\]|\\.)*)"), "([a-z]{3})"\}', source):
            pattern = m.group(1) if m.group(1) is not None else m.group(2)
            pattern = re.sub(r"\\x\{([0-9A-Fa-f]{4})\}", lambda h: chr(int(h.group(1), 16)), pattern)
            out.append((re.compile(_BEFORE + pattern + _AFTER, re.I), m.group(3)))
        _language_matchers = out
    return _language_matchers


def _append_codes(text, codes):
    for rx, code in _matchers():
        if rx.search(text) and code not in codes:
            codes.append(code)


def _undecorated(text, codes):
    bare = _DECORATION.sub("", text).strip()
    if bare and bare != text:
        _append_codes(bare, codes)


def language_codes(text):
    """The language codes the mapper reads from a language span's text (in its order)."""
    codes = []
    _append_codes(text, codes)
    if codes:
        return codes
    _undecorated(text, codes)
    if codes:
        return codes
    pieces = [p for p in re.split(r"[ ._\-+|&/,()\[\]]", text) if p]
    for p in list(pieces):
        parts = re.findall(r"[A-Z]?[^A-Z]*", p)
        parts = [x for x in parts if x]
        if len(parts) > 1 and re.search(r"[a-z][A-Z]", p):
            pieces.extend(parts)
    seen = set()
    for p in pieces:
        if p in seen:
            continue
        seen.add(p)
        _append_codes(p, codes)
        _undecorated(p, codes)
    return codes


def _valid_date(y, m, d):
    days = [31, 29 if (y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)) else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    return 1 <= m <= 12 and 1 <= d <= days[m - 1] and y > 0


def date_of(text):
    """The ISO date the mapper reads from a year span's text, or None: year first
    (2021.03.04, 20210304), then a two-digit year 06-30 between separators, then six digits."""
    for m in re.finditer(r"(?=(?<!\d)((?:19|20)\d{2})[ ._-]?(\d{2})[ ._-]?(\d{2})(?!\d))", text):
        y, mo, d = int(m.group(1)), int(m.group(2)), int(m.group(3))
        if _valid_date(y, mo, d):
            return "%04d-%02d-%02d" % (y, mo, d)
    for m in re.finditer(r"(?<!\d)(\d{2})[ ._-](\d{2})[ ._-](\d{2})(?!\d)", text):
        y, mo, d = int(m.group(1)), int(m.group(2)), int(m.group(3))
        if 6 <= y <= 30 and _valid_date(2000 + y, mo, d):
            return "%04d-%02d-%02d" % (2000 + y, mo, d)
    for m in re.finditer(r"(?=(?<!\d)(\d{2})(\d{2})(\d{2})(?!\d))", text):
        y, mo, d = int(m.group(1)), int(m.group(2)), int(m.group(3))
        y += 2000 if y < 80 else 1900
        if _valid_date(y, mo, d):
            return "%04d-%02d-%02d" % (y, mo, d)
    return None
