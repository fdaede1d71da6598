"""Reads labelled spans back the way the library's mapper reads them (numbering and titles only).

Used to check that the labels of a real name give the values its test suite states: a marker
span that the mapper would read differently is a wrong label, whatever it looks like.
"""
import os
import re

_ORDINALS = ["FIRST", "SECOND", "THIRD", "FOURTH", "FIFTH", "SIXTH", "SEVENTH", "EIGHTH", "NINTH", "TENTH"]
_CARDINALS = ["ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN"]
_ROMAN = {"I": 1, "II": 2, "III": 3, "IV": 4, "V": 5, "VI": 6, "VII": 7, "VIII": 8, "IX": 9}
_CJK_DIGITS = {"〇": 0, "零": 0, "一": 1, "二": 2, "两": 2, "兩": 2, "三": 3, "四": 4, "五": 5, "六": 6,
               "七": 7, "八": 8, "九": 9}
_CJK_DIGITS.update({chr(0xFF10 + d): d for d in range(10)})
_CJK_UNITS = {"十": 10, "百": 100, "千": 1000}


def _int(text):
    m = re.match(r"-?\d+", text)
    if not m:
        return 0
    v = int(m.group())
    return v if -2**31 <= v < 2**31 else 0


def _cjk_number(text):
    """The first number in CJK numerals or full-width digits (第二季, 第十二話, 第２期)."""
    total = current = 0
    in_run = unit_seen = False
    for ch in text:
        digit, unit = _CJK_DIGITS.get(ch, -1), _CJK_UNITS.get(ch, 0)
        if digit < 0 and unit == 0:
            if in_run:
                break
            continue
        in_run = True
        if digit >= 0:
            current = digit if unit_seen else current * 10 + digit
            if current > 9999:
                return 0, 0, 0, False
        else:
            unit_seen = True
            total += (current or 1) * unit
            current = 0
    value = total + current
    if not in_run or not 0 < value <= 9999:
        return 0, 0, 0, False
    return value, 0, 1, True


def marker_numbers(text):
    """(first, last, count, found)"""
    if not re.search(r"[0-9]", text):
        u = text.upper()
        for i, w in enumerate(_ORDINALS):
            if w in u:
                return i + 1, 0, 1, True
        m = re.search(r"(?:^|[^A-Z])(X{0,1}(?:IX|IV|V?I{0,3}))$", u)
        if m and m.group(1):
            if m.group(1) in _ROMAN:
                return _ROMAN[m.group(1)], 0, 1, True
            return 0, 0, 0, False
        return _cjk_number(text)
    nums = [_int(x) for x in re.findall(r"\d{1,4}", text)]
    run = [nums[0]]
    for n in nums[1:]:
        if n > run[-1]:
            run.append(n)
        else:
            break
    return nums[0], (run[-1] if len(run) >= 2 else 0), len(run), True


# ----- season and episode written with words (convert/numbering/worded_numbering.cpp) ---------------------
_NUMBER = r"(\d{1,4}|[〇零一二两兩三四五六七八九十百]{1,6})"
_ORDINAL_END = r"(?:ª|º|°|st|nd|rd|th|e|er|ème|eme|-?(?:я|й|ий|ый))?"
_SEASON_WORD = (r"(?:seasons?|saisons?|staffeln?|stagioni|stagione|temporadas?|sezonul|sezonu|sezony|sezon|sez|seizoen|"
                r"säsong|sasong|sæson|saeson|sesong|kausi|series|sn|se|"
                r"сезон(?:а|ы)?|시즌|季|期)")
_EPISODE_WORD = (r"(?:episodes?|episodios?|épisodes?|episódios?|cap[ií]tulos?|folgen?|odcinki|odcinek|"
                 r"bölüm|bolum|afleveringen|aflevering|afl|avsnitt|afsnit|jakso|episodul|"
                 r"сери(?:я|и|й)|эпизод|화|회|話|话|集|ep|cap)")
_SEASON_TRAILING = (r"(?:seasons?|saisons?|staffel|stagione|temporadas?|sezonu|sezon|sez|seizoen|"
                    r"сезон(?:а|ы)?|시즌|季|期)")
_EPISODE_TRAILING = (r"(?:episodes?|episodio|épisode|cap[ií]tulo|folge|odcinek|bölüm|bolum|"
                     r"aflevering|seriya|seria|serii|ser|сери(?:я|и|й)|эпизод|화|회|話|话|集)")
_RANGE = r"(?:(?:[ ._]*(?:-|~|–)[ ._]*|_)" + _NUMBER + r")?"
_BEFORE = r"(?<![A-Za-z\u00c0-\u024f\u0400-\u04ff])"
_AFTER = r"(?![A-Za-z\u00c0-\u024f\u0400-\u04ff])"
# a season word and an episode word, each leading its number: one marker (Se.3 afl.3, Staffel 2 Folge 5)
WORDED_PAIR = re.compile(_BEFORE + _SEASON_WORD + r"[ ._:\-]*\d{1,4}[ ._,\-]*" + _EPISODE_WORD + r"[ ._:\-]*\d{1,4}"
                         r"(?![\dA-Za-z])", re.I)
_SEASON_LEADING_RX = re.compile(_BEFORE + _SEASON_WORD + r"[ ._:\-]*" + _NUMBER + r"(?!\d)", re.I)
_SEASON_TRAILING_RX = re.compile(r"(?<!\d)(?:第)?" + _NUMBER + _ORDINAL_END + r"[ ._\-]*" + _SEASON_TRAILING + _AFTER,
                                 re.I)
_EPISODE_LEADING_RX = re.compile(_BEFORE + _EPISODE_WORD + r"[ ._:\-]*" + _NUMBER + r"(?!\d)" + _RANGE, re.I)
_EPISODE_TRAILING_RX = re.compile(r"(?<!\d)(?:第)?" + _NUMBER + _RANGE + _ORDINAL_END + r"[ ._\-]*" +
                                  _EPISODE_TRAILING + _AFTER, re.I)


def _number_value(digits):
    if not digits:
        return 0
    return _int(digits) if digits[0].isdigit() else marker_numbers(digits)[0]


def _first_number(rx, text, range_group, avoid):
    """(value, last, number start, match start) of the first match whose number is not at avoid."""
    pos = 0
    while pos < len(text):
        m = rx.search(text, pos)
        if not m:
            break
        value = _number_value(m.group(1))
        last = _number_value(m.group(range_group)) if range_group and m.group(range_group) else 0
        found = value > 0 or m.group(1) in ("0", "00")
        if found and m.start(1) != avoid:
            return value, last, m.start(1), m.end(1), m.start()
        pos = m.end() if m.end() > pos else pos + 1
    return None


def worded_season_episode(text):
    """(season, first, last, count, found) of a season and an episode each written with a word
    ("Staffel 2 Folge 5", "2 сезон 5 серия", "Temporada 4 Cap.408"), or None."""
    lead = _first_number(_SEASON_LEADING_RX, text, 0, -1)
    trail = _first_number(_SEASON_TRAILING_RX, text, 0, -1)
    season = lead if lead and (not trail or lead[4] <= trail[4]) else trail
    if not season:
        return None
    episode = _first_number(_EPISODE_LEADING_RX, text, 2, season[2]) or \
        _first_number(_EPISODE_TRAILING_RX, text, 2, season[2])
    if not episode:
        return None
    value, last, start, end, mstart = episode
    first = value
    digits, season_digits = text[start:end], str(season[0])
    if text[mstart:mstart + 3].lower() == "cap" and len(digits) == len(season_digits) + 2 \
            and digits.startswith(season_digits):
        first = _int(digits[len(season_digits):])
        if last > 100 and str(last).startswith(season_digits):
            last %= 100
    if last > first:
        return season[0], first, last, last - first + 1, True
    return season[0], first, 0, 1, True


_LETTERED_HEAD = re.compile(r"^(?:s|season[ ._-]*)?(\d{1,4})[ ._-]*(?:e|ep|x|×)[ ._-]*(\d{1,5})", re.I)
_LETTERED_TAIL = re.compile(r"^[ ._-]*(?:-|~|&|\+|,|to)?[ ._-]*(?:(?:s|season[ ._-]*)(\d{1,4})[ ._-]*)?"
                            r"(?:e|ep|x|×)?[ ._-]*(\d{1,5})", re.I)


def _lettered_season_episode(text):
    """S01E02, S1E2E3, S01E01-E05, S01E01-S01E05, 1x02-1x03: the season before the first E or x, the
    episodes every later number that does not restate it."""
    m = _LETTERED_HEAD.match(text)
    if not m:
        return None
    season = _int(m.group(1))
    episodes = [_int(m.group(2))]
    pos = m.end()
    while pos < len(text):
        n = _LETTERED_TAIL.match(text[pos:])
        if not n or n.end() == 0:
            break
        if text[pos:pos + n.start(2)].strip(" ._") == "":
            break
        if n.group(1) and _int(n.group(1)) != season:
            break
        episodes.append(_int(n.group(2)))
        pos += n.end()
    a, b = episodes[0], episodes[-1]
    if len(episodes) >= 2 and a < b:
        return season, a, b, b - a + 1, True
    return season, a, 0, 1, True


_PART_WORD = re.compile(r"^(?:part|pt)[ ._-]*(one|two|three|four|five|six|seven|eight|nine|ten)$", re.I)
_CROSSED = re.compile(r"^(?:ep(?:isode)?[ ._-]?)?(\d{1,2})[ ._-]?[x×][ ._-]?(\d{1,4})$", re.I)
_LETTERED = re.compile(r"^[st](\d{1,4})[ ._-]?x?[ ._-]?e(\d{1,4})$", re.I)
_HASH_SEASON_EPISODE = re.compile(r"^ep(?:isode)?[ ._]*#(\d{1,2})\.(\d{1,3})$", re.I)
_LETTERED_RUN = re.compile(r"^s\d{1,4}[ ._-]*ep?[ ._-]*\d{1,5}"
                           r"(?:[ ._-]*(?:-|~|&|\+|,|to)?[ ._-]*(?:s\d{1,4}[ ._-]*)?(?:ep?)?[ ._-]*\d{1,5})*$", re.I)
_OUT_OF = re.compile(r"^(?:cd|disc|part|pt|ep)?[ ._-]?(\d{1,4})[ ._-]?(?:of|из|de|di|von|z|sur|iz)[ ._-]?(\d{1,4})$",
                     re.I)
_LONG_EPISODE = re.compile(r"^ep?[ ._-]?(\d{5})(?:[ ._]*-[ ._]*ep?[ ._-]?(\d{5}))?$", re.I)


def episode_marker(text):
    """(season, first, last, count, found)"""
    worded = worded_season_episode(text)
    if worded:
        return worded
    m = _PART_WORD.match(text)
    if m:
        return 0, _CARDINALS.index(m.group(1).upper()) + 1, 0, 1, True
    m = _CROSSED.match(text) or _LETTERED.match(text) or _HASH_SEASON_EPISODE.match(text)
    if m:
        return _int(m.group(1)), _int(m.group(2)), 0, 1, True
    if _LETTERED_RUN.match(text):
        run = _lettered_season_episode(text)
        if run:
            return run
    m = _OUT_OF.match(text)
    if m:
        return 0, _int(m.group(1)), 0, 1, True
    m = _LONG_EPISODE.match(text)
    if m:
        first = _int(m.group(1))
        last = _int(m.group(2)) if m.group(2) else 0
        return (0, first, last, last - first + 1, True) if last > first else (0, first, 0, 1, True)
    return (0,) + marker_numbers(text)


def season_episode_marker(text):
    worded = worded_season_episode(text)
    if worded:
        return worded
    lettered = _lettered_season_episode(text)
    if lettered:
        return lettered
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
            after = re.match(r"[ ._-]?[Ee]\d{1,4}(?!\d)", name[e:]) if re.fullmatch(r"[Ss]\d{3,4}", text) else None
            ms, first, last, count, found = season_episode_marker(text + after.group() if after else text)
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
        # the mapper's scan of the whole name: s01e02, a marker glued to the title (ShowS2.E45), a
        # crossed marker (3x089, 2010x15), then a season and an episode written with words
        m = re.search(r"(?:^|[^A-Za-z0-9])(s(\d{1,2}))[ ._-]?(e(\d{1,4}))", name, re.I) or \
            re.search(r"[a-z](S(\d{1,2}))[ .]?(E(\d{2,4}))(?![0-9])", name) or \
            re.search(r"(?<![A-Za-z0-9])((\d{1,2}|19[5-9]\d|20[0-3]\d))[xX]((\d{1,3}))(?![A-Za-z0-9])", name)
        scanned = (_int(m.group(2)), _int(m.group(4))) if m else None
        if scanned is None:
            worded = worded_season_episode(name)
            if worded:
                scanned = worded[0], worded[1]
        if scanned:
            if not season_seen:
                season = scanned[0]
            if not episode_seen:
                episode = scanned[1]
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
    # Chinese tags written together (粤语中字): their two-character words.
    if not codes and len(text) >= 4 and len(text) % 2 == 0 and all("\u4e00" <= c <= "\u9fff" for c in text):
        for i in range(0, len(text), 2):
            _append_codes(text[i:i + 2], codes)
    return codes


def _valid_date(y, m, d):
    days = [31, 29 if (y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)) else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    return 1 <= m <= 12 and 1 <= d <= days[m - 1] and y > 0


_MONTH_NAMES = [
    "january|januar|janvier|janeiro|enero|gennaio|jan",
    "february|februar|f[eé]vrier|fevereiro|febrero|febbraio|feb",
    "march|m[aä]rz|mars|mar[cç]o|marzo|mar",
    "april|avril|abril|aprile|apr",
    "may|mai|mayo|maggio|maio",
    "june|juni|juin|junio|junho|giugno|jun",
    "july|juli|juillet|julio|julho|luglio|jul",
    "august|ao[uû]t|agosto|aug",
    "september|septembre|septiembre|setembro|settembre|sept|sep",
    "october|oktober|octobre|octubre|outubro|ottobre|oct|okt",
    "november|novembre|noviembre|novembro|nov",
    "december|dezember|d[eé]cembre|diciembre|dezembro|dicembre|dec|dez",
]
_MONTHS = "|".join(_MONTH_NAMES)
_MONTH_RX = [re.compile("^(?:" + names + ")$", re.I) for names in _MONTH_NAMES]
_NOT_LETTER_BEFORE = r"(?<![^\W\d_])"
_NOT_LETTER_AFTER = r"(?![^\W\d_])"
_GAP = r"[ ._,\-]*"
# Written dates (convert/numbering/written_dates.cpp): day, month name, year; month name, day, year; day and
# month before the year; a year first with the day before the month.
_DAY_MONTH_YEAR = re.compile(r"(?<![^\W_])(\d{1,2})(?:st|nd|rd|th|er|\.|º)?" + _GAP + r"(?:of[ ._]+|de[ ._]+)?(" +
                             _MONTHS + r")" + _NOT_LETTER_AFTER + r"\.?" + _GAP + r"(?:de[ ._]+)?((?:19|20)\d{2}|\d{2})(?!\d)",
                             re.I)
_MONTH_DAY_YEAR = re.compile(_NOT_LETTER_BEFORE + r"(" + _MONTHS + r")" + _NOT_LETTER_AFTER + r"\.?" + _GAP +
                             r"(\d{1,2})(?:st|nd|rd|th)?(?!\d)" + _GAP + r"((?:19|20)\d{2})(?!\d)", re.I)
_YEAR_LAST = re.compile(r"(?<!\d)(?<!\d\.)(\d{1,2})([./\-])(\d{1,2})\2((?:19|20)\d{2})(?!\d)")
_SHORT_YEAR_LAST = re.compile(r"(?<!\d)(?<!\d[./\-])(\d{1,2})([/\-])(\d{1,2})\2(\d{2})(?![\d/\-])")
_YEAR_DAY_MONTH = re.compile(r"(?<!\d)((?:19|20)\d{2})([._\-])(\d{2})\2(\d{2})(?!\d)")
WRITTEN_DATE_FORMS = (_DAY_MONTH_YEAR, _MONTH_DAY_YEAR, _YEAR_LAST, _SHORT_YEAR_LAST, _YEAR_DAY_MONTH)


def _full_year(digits):
    y = int(digits)
    if len(digits) != 2:
        return y
    return 2000 + y if y < 80 else 1900 + y


def _month_number(name):
    for i, rx in enumerate(_MONTH_RX):
        if rx.match(name):
            return i + 1
    return 0


def _iso(y, m, d):
    return "%04d-%02d-%02d" % (y, m, d) if _valid_date(y, m, d) and y & 0xFFFF else None


def written_date_of(text):
    """The ISO date of a date written with a month name or ending with its year, or None."""
    m = _DAY_MONTH_YEAR.search(text)
    if m:
        got = _iso(_full_year(m.group(3)), _month_number(m.group(2)), int(m.group(1)))
        if got:
            return got
    m = _MONTH_DAY_YEAR.search(text)
    if m:
        got = _iso(int(m.group(3)), _month_number(m.group(1)), int(m.group(2)))
        if got:
            return got
    m = _YEAR_LAST.search(text) or _SHORT_YEAR_LAST.search(text)
    if m:
        a, b, y = int(m.group(1)), int(m.group(3)), _full_year(m.group(4))
        first, second = ((y, b, a), (y, a, b)) if m.group(2) == "." else ((y, a, b), (y, b, a))
        got = _iso(*first) or _iso(*second)
        if got:
            return got
    m = _YEAR_DAY_MONTH.search(text)
    if m and int(m.group(3)) > 12:
        return _iso(int(m.group(1)), int(m.group(4)), int(m.group(3)))
    return None


def date_of(text):
    """The ISO date the mapper reads from a year span's text, or None: year first
    (2021.03.04, 20210304), then a two-digit year 06-30 between separators, then six digits, then a
    date written with a month name or ending with its year (5 January 2019, 14.03.2024)."""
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
    return written_date_of(text)
