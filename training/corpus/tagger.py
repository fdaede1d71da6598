"""Rule tagger: finds technical tokens of a name with the vocabularies of the generator.

It tags what the generator would have labelled, so that real names and synthetic names follow
the same conventions. Titles are not its business (see real.py).
"""
import re

import vocab as V
from tokens import is_aligned, char_class


def _spelling_pattern(s):
    """A vocabulary spelling as a pattern: inner separators may be any of ' ._-'."""
    out = []
    for ch in s:
        if ch in " ._-":
            out.append(r"[ ._\-]?")
        else:
            out.append(re.escape(ch))
    return "".join(out)


def _alternation(words):
    words = sorted(set(words), key=len, reverse=True)
    # a spelling ending in x or h must not swallow the start of x264 or h264
    return "(?:" + "|".join(_spelling_pattern(w) + ("(?![0-9])" if w[-1] in "xXhH" else "")
                            for w in words) + ")"


_LANG_WORDS = [w for w in V.AUDIO_LANGUAGES if w not in ("DL", "VF", "NL", "PL", "TR", "CZ", "ES")]

_BRACKETED_CODES = ["PL", "NL", "ES", "FR", "DE", "IT", "PT", "RU", "CZ", "EN", "ENG", "ITA", "GER", "FRE",
                    "SPA", "RUS", "POL", "LT", "LAT", "UKR", "UA", "HUN", "SWE", "DAN", "NOR", "FIN", "TUR",
                    "KOR", "JAP", "JPN", "CHI", "HIN", "ARA", "HEB", "GRE", "BG", "SK"]

# (pattern, type, priority): on overlaps the longer match wins, then the higher priority.
RULES = [
    (r"(?:19|20)\d\d[ ._-]\d\d[ ._-]\d\d", "year", 5),
    (r"(?<!\d)(?:19|20)\d\d(?:[ ._]?-[ ._]?(?:19|20)\d\d)?(?![ ._]?[xX×][ ._]?\d)(?![A-Za-z])", "year", 1),
    (r"[Ss]\d{1,2}[ ._-]?[Ee]\d{1,4}(?:[ ._-]?[Ss]\d{1,2}[ ._-]?[Ee]\d{1,4})?", "season_episode_marker", 6),
    (r"[Ss](?:19|20)\d\d[Ee]\d{1,4}", "season_episode_marker", 6),
    (r"[Tt]\d{1,2}[Ee]\d{2,4}", "season_episode_marker", 6),
    (r"\d{1,2}[ ]?[°ºª]?[ ]?(?i:Temporada|Saison|Stagione|Staffel|Sezon)", "season_marker", 6),
    (r"(?<![\d.xX])\d{1,2}[xX×]\d{1,3}(?![\dpP])", "season_episode_marker", 4),
    (r"(?i:Cap|Capitulo|Capítulo)[ ._]?\d{3,4}(?!\d)", "season_episode_marker", 6),
    (r"(?i:Cap|Capitulo|Capítulo|Episodio|Épisode|Folge|Aflevering|Odcinek|Avsnitt|Jakso|Bölüm)[ ._]?\d{1,2}(?!\d)", "episode_marker", 6),
    (r"(?i:Temporada|Temp|Saison|Stagione|Seizoen|Staffel|Sezon|Säsong|Sæson|Kausi|Sezonul)[ ._]?\d{1,2}(?![\dxX])", "season_marker", 6),
    (r"(?i:\d{1,2}(?:st|nd|rd|th)[ ._]Season)", "season_marker", 6),
    (r"(?<=\d)v\d{1,2}(?![\d.])|(?<![A-Za-z0-9.])v\d(?![\d.])", "edition", 3),
    (r"(?i:REPACK|PROPER|RERIP)\d", "edition", 3),
    (r"(?i:(?:Ultimate|Collector'?s|Special|Limited|Deluxe|Anniversary|Final|Director'?s|Extended|Theatrical|Unrated|International|Criterion|Definitive|Remastered|Uncut|Alternate|Alternative)[ ._-]?(?:Edition|Cut|Version))", "edition", 4),
    (r"(?i:S(?:eason)?[ ._-]?\d{1,2}(?:-S?\d{1,2}|[ ._]?(?:-|~|to)[ ._]?S\d{1,2})?)(?![\dEe])", "season_marker", 4),
    (r"(?i:Seasons?)[ ._-]?\d{1,2}(?:[ ._]?[-~][ ._]?\d{1,2})?", "season_marker", 5),
    (r"第[0-9一二三四五六七八九十]+[季期部]", "season_marker", 6),
    (r"(?i:Сезон|сезон)[:.]?[ ._]?№?\d{1,2}(?:-\d{1,2})?|\d{1,2}(?:-й)?[ ._]?(?i:сезон)", "season_marker", 6),
    (r"(?i:E|EP|Ep\.|Episode)[ ._-]?\d{1,4}(?:[ ._]?-[ ._]?(?:E|EP)?\d{1,4})?", "episode_marker", 3),
    (r"第[0-9一二三四五六七八九十百]+[话話集回]|\d{1,4}[话話集]", "episode_marker", 6),
    (r"全\d{1,4}[集话話]", "pack_marker", 6),
    (r"(?i:Серии|Серия|серия|Эпизод|серії)[:.]?[ ._]?№?\d{1,4}(?:-\d{1,4})?|\d{1,4}(?:-я)?[ ._]?(?i:серия)", "episode_marker", 6),
    (r"(?i:Vol(?:ume)?\.?[ ._]?\d{1,3}(?:-\d{1,3})?|第\d+[巻卷])", "volume_marker", 5),
    (r"\d{3,4}[ ._]?[xX×][ ._]?\d{3,4}p?", "frame_size", 6),
    (r"(?i:\d{3,4}[pi](?:\d\d(?![A-Za-z]))?|[48]K|UHD[ ._]4K|4K[ ._]UHD|FHD|Full[ ._]HD)", "resolution", 3),
    (r"(?i:" + _alternation(V.SOURCES) + r")", "source_type", 2),
    (r"(?:" + _alternation(V.STREAMING) + r")[ ._-](?i:WEB[ ._-]?DL|WEB[ ._-]?Rip|WEB)(?![A-Za-z])", "source_type", 3),
    (r"(?i:" + _alternation(V.CODECS) + r")", "codec", 2),
    (r"(?i:" + _alternation(V.BIT_DEPTHS) + r")", "bit_depth", 2),
    (r"(?i:" + _alternation(V.HDRS) + r")", "hdr", 2),
    (r"(?i:" + _alternation(V.AUDIO_CODECS) + r")", "audio_codec", 2),
    (r"(?i:Atmos)", "audio_feature", 3),
    (r"(?i:[1-7][ ._][01](?:ch)?|[2-8]ch|Stereo|Mono)(?!\d)", "audio_channels", 2),
    (r"(?i:" + _alternation(_LANG_WORDS) + r")", "audio_language", 1),
    (r"(?i:" + _alternation(V.SUBTITLE_LANGUAGES) + r")", "subtitle_language", 1),
    # a bracketed language code ([PL], (NL)) is a language, whatever else the letters could be
    (r"(?<=.[\[(])(?:" + "|".join(_BRACKETED_CODES) + r")(?=[\])])", "audio_language", 5),
    (r"(?i:" + _alternation(V.DUAL_AUDIO) + r")", "dual_audio_tag", 3),
    (r"(?i:" + _alternation(V.HARDSUB) + r")", "hardsub_tag", 2),
    (r"(?i:" + _alternation(V.EDITIONS) + r")", "edition", 1),
    (r"(?i:" + _alternation(V.PACK_MARKERS) + r")", "pack_marker", 1),
    (r"(?:OVA|OAD|ONA|SP|Specials?|SPECIAL|特别篇|番外篇|劇場版|剧场版)(?:[ ._]?\d{1,2})?", "special_marker", 1),
    (r"(?i:" + _alternation(V.TRACKERS) + r")", "tracker_tag", 2),
    (r"(?i:www\.[\w-]+\.[a-z]{2,4}|[\w-]+\.(?:com|org|net|ru|to|cc|ws|world|ph|eu))", "site_banner", 2),
    (r"(?i:" + _alternation(V.PLATFORMS[:27]) + r")", "platform", 1),
    (r"\d+(?:[.,]\d+)?[ ]?(?i:GB|MB|GiB|MiB)", "size_tag", 4),
    (r"(?i:" + _alternation(V.STREAMING) + r")", "other", 0),
    (r"(?i:Series)[ ._-]?\d{1,2}(?![\dEe]|[xX]\d)", "season_marker", 5),
    (r"(?:из|of|из)[ ]\d{1,4}", "other", 3),
    (r"(?<=[ _]-[ _])\d{1,4}(?=(?:v\d)?(?:$|[ _.\[(]))", "episode_marker", 2),
    (r"[\u4e00-\u9fff]*(?:字幕|中字|双字|内封|外挂|双语|雙語|简体|繁体|繁體|简繁|繁中|简中|简日|繁日)[\u4e00-\u9fff]*(?:GB|BIG5)?", "subtitle_language", 3),
    (r"[\u4e00-\u9fff]*内嵌", "hardsub_tag", 4),
    (r"[国粤日英韩][国粤日英韩]*(?:双语|雙語|音轨|多音轨|语|語)", "audio_language", 4),
    (r"\d{1,2}月新番|" + _alternation(V.OTHER_TAGS), "other", 1),
    (r"(?i:" + _alternation(V.OTHER_TAGS) + r")", "other", 0),
]
# A season with an episode range: [S01][E01-03]; the mapper reads the two pieces, not the whole.
_SEASON_RANGE = re.compile(r"(?<![A-Za-z0-9])([Ss]\d{1,2})[ ._-]?([Ee][Pp]?\d{1,4}(?:[ ._]?-[ ._]?[Ee]?\d{1,4})+)(?![\dxX])"
                           r"|(?<![A-Za-z0-9])(\d{1,2})[xX](\d{2,3}(?:-\d{2,3})+)(?!\d)")
_COMPILED = [(re.compile(p), t, pr) for p, t, pr in RULES]
_CRC = re.compile(r"(?<=[\[(])[0-9A-Fa-f]{8}(?=[\])])")
_EXT = re.compile(r"\.([A-Za-z0-9]{2,4})$")
_EXTENSIONS = set(V.CONTAINERS + V.AUDIO_CONTAINERS + V.BOOK_CONTAINERS + V.SUBTITLE_CONTAINERS +
                  ["exe", "zip", "rar", "7z", "dmg", "apk", "msi", "nfo", "ts"])
_CONTAINER_WORDS = re.compile(r"(?i)(?<![A-Za-z])(MKV|MP4|AVI)(?![A-Za-z])")


def candidates(name):
    """All token-aligned vocabulary matches: (start, end, type, priority)."""
    out = []
    for rx, kind, pr in _COMPILED:
        for m in rx.finditer(name):
            s, e = m.span()
            while s < e and not char_class(name[s]):
                s += 1
            while e > s and not char_class(name[e - 1]):
                e -= 1
            if s < e and is_aligned(name, s, e):
                if name[e - 1] in "xXhH" and (e - s == 1 or not name[e - 2].isalpha()) and name[e:e + 1].isdigit():
                    continue
                out.append((s, e, kind, pr))
    for m in _CRC.finditer(name):
        if re.search(r"\d", m.group()) and re.search(r"[A-Fa-f]", m.group()) or re.fullmatch(r"\d{8}", m.group()) is None:
            if is_aligned(name, m.start(), m.end()) or True:
                out.append((m.start(), m.end(), "crc32", 7))
    for m in _SEASON_RANGE.finditer(name):
        a, b = (1, 2) if m.group(1) else (3, 4)
        out.append((m.start(a), m.end(a), "season_marker", 8))
        out.append((m.start(b), m.end(b), "episode_marker", 8))
    m = _EXT.search(name)
    if m and m.group(1).lower() in _EXTENSIONS:
        out.append((m.start(1), m.end(1), "file_extension", 9))
    for m in _CONTAINER_WORDS.finditer(name):
        if not (m and _EXT.search(name) and m.end() == len(name)):
            out.append((m.start(1), m.end(1), "container", 2))
    return out


def tag(name, taken=None):
    """Non-overlapping technical spans [start, end, type], avoiding the ranges in `taken`."""
    taken = list(taken or [])
    chosen = []
    cands = candidates(name)
    cands = sorted(cands, key=lambda c: (-(c[3] >= 8), -(c[1] - c[0]), -c[3], c[0]))
    for s, e, kind, pr in cands:
        if any(s < te and ts < e for ts, te in taken):
            continue
        if kind in ("file_extension", "crc32") or is_aligned(name, s, e):
            chosen.append([s, e, kind])
            taken.append((s, e))
    chosen.sort()
    _episode_after_season(name, chosen)
    return chosen


def _episode_after_season(name, spans):
    """A bare number right after a season marker is its episode: S02 03, 2nd Season 24."""
    for i, (s, e, kind) in enumerate(list(spans)):
        if kind != "season_marker":
            continue
        m = re.match(r"[ ._]{1,2}(?:-[ ._])?(\d{1,3})(?=$|[ ._\[(])", name[e:])
        if not m:
            continue
        a, b = e + m.start(1), e + m.end(1)
        if any(x[0] < b and a < x[1] for x in spans):
            continue
        spans.append([a, b, "episode_marker"])
    spans.sort()


def release_group_at_end(name):
    """The span of a scene group written as -GROUP at the end (before an extension)."""
    m = re.search(r"-\s?([A-Za-z0-9][A-Za-z0-9_.&@]*?[A-Za-z0-9]|[A-Za-z0-9])(?:\[[^\]]*\])?(?:\.[A-Za-z0-9]{2,4})?$", name)
    if not m:
        return None
    return m.start(1), m.end(1)


def release_group_at_start(name):
    m = re.match(r"^[\[【(]([^\]】)]{1,40})[\]】)]", name)
    if not m:
        return None
    s, e = m.start(1), m.end(1)
    while s < e and name[s] == " ":
        s += 1
    while e > s and name[e - 1] == " ":
        e -= 1
    return (s, e) if s < e else None
