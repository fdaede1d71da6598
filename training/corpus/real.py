"""Real names aligned into spans.

Sources of a label, strongest first:
1. the test suite's expected values (title, episode title, year, group ...), placed back on the name;
2. the rule tagger (the generator's vocabularies), for technical tokens;
3. guessit's matches, for what neither of the above covers.
Tokens that none of them explains are masked. A name whose expected title cannot be placed on it
is dropped.
"""
import re
import unicodedata

from guessit.api import default_api

import mapper_check
import tagger
import vocab
from builder import cleanup, merge_ranges
from schema import empty_globals, check_globals
from tokens import word_tokens, token_index, snap, is_aligned

_CJK = re.compile(r"[\u3040-\u30ff\u3400-\u9fff\uac00-\ud7af]")
_NON_LATIN = re.compile(r"[\u0400-\u04ff\u3040-\u30ff\u3400-\u9fff\uac00-\ud7af]")

# guessit property -> span type (None: decided by value or ignored)
GUESSIT_TYPES = {
    "title": "MAIN", "alternative_title": "ALT", "episode_title": "episode_title",
    "film_title": "franchise_prefix", "year": "year", "date": "year", "season": "season_marker",
    "episode": "episode_marker", "absolute_episode": "episode_marker", "screen_size": "resolution",
    "source": "source_type", "video_codec": "codec", "color_depth": "bit_depth",
    "audio_codec": "audio_codec", "audio_profile": "audio_codec", "audio_channels": "audio_channels",
    "language": "audio_language", "subtitle_language": "subtitle_language",
    "release_group": "release_group", "container": "container", "website": "site_banner",
    "crc32": "crc32", "edition": "edition", "streaming_service": "other", "size": "size_tag",
    "version": "edition", "episode_details": "special_marker", "bonus": "special_marker",
    "bonus_title": "episode_title", "part": "other", "cd": "other", "cd_count": "other",
    "disc": "other", "country": "other", "aspect_ratio": "other", "frame_rate": "other",
    "audio_bit_rate": "other", "video_bit_rate": "other", "uuid": "other",
    "episode_count": "other", "season_count": "other", "film": "other", "video_profile": "codec",
    "video_api": "other", "other": None,
}
OTHER_VALUES = {
    "Proper": "edition", "Fix": "edition", "Remastered": "edition", "Hybrid": "edition",
    "3D": "edition", "Preair": "edition", "Complete": "pack_marker", "Dual Audio": "dual_audio_tag",
    "Hardcoded Subtitles": "hardsub_tag", "Remux": "source_type", "Rip": "source_type",
    "Screener": "source_type", "Region 5": "source_type", "Region C": "source_type",
    "HDR10": "hdr", "Dolby Vision": "hdr", "HLG": "hdr", "Upscaled": "edition",
    "Converted": "other", "Reencoded": "other", "Mux": "source_type",
}
# Types that several neighbouring matches may share as one span (DVD + Rip, DTS-HD + MA).
MERGEABLE = {"source_type", "audio_codec", "codec", "hdr", "edition"}


def _norm_words(text):
    return [w for w in re.findall(r"\w+", text) if w != "_"]


def find_text(name, text, taken=(), start_at=0):
    """(start, end) of a loose, token-aligned occurrence of text in name, or None."""
    words = _norm_words(text)
    if not words:
        return None
    pattern = r"[\W_]*".join(re.escape(w) for w in words)
    for m in re.finditer(pattern, name[start_at:], re.I):
        s, e = m.start() + start_at, m.end() + start_at
        while e < len(name) and name[e] in "!?\uff01\uff1f":
            e += 1
        if not is_aligned(name, s, e):
            continue
        if any(s < te and ts < e for ts, te in taken):
            continue
        return s, e
    return None


def guessit_spans(name):
    """guessit's matches as [start, end, type] (not yet token-snapped)."""
    try:
        result = default_api.guessit(name)
    except Exception:
        return [], {}
    out = []
    for prop, matches in result.matches.items():
        for m in matches:
            s, e = m.span
            if e <= s:
                continue
            kind = GUESSIT_TYPES.get(prop, "other") if prop in GUESSIT_TYPES else "other"
            if prop == "other":
                kind = OTHER_VALUES.get(str(m.value), "other")
            if prop in ("mimetype", "type", "proper_count", "episode_format"):
                continue
            if prop == "screen_size" and re.search(r"\d[xX×]\d", name[s:e]):
                kind = "frame_size"
            if prop == "container" and e == len(name):
                kind = "file_extension"
            out.append([s, e, kind, prop])
    return out, dict(result)


def _merge_pieces(name, spans):
    """Joins guessit pieces that sit inside one token or one technical phrase."""
    toks = word_tokens(name)
    idx = token_index(name, toks)
    out = []
    for s, e, kind, prop in sorted(spans):
        snapped = snap(name, s, e, toks, idx)
        if snapped is None:
            continue
        s2, e2, _ = snapped
        if out and s2 < out[-1][1]:
            prev = out[-1]
            if prev[2] == kind or (prev[2] in MERGEABLE and kind in MERGEABLE):
                prev[1] = max(prev[1], e2)
                continue
            if prev[2] in ("MAIN", "episode_title", "ALT"):
                continue
            prev[3] = "conflict"
            prev[1] = max(prev[1], e2)
            continue
        out.append([s2, e2, kind, prop])
    return out


def _overlaps(a, b):
    return a[0] < b[1] and b[0] < a[1]


_HASH = re.compile(r"(?<![0-9A-Za-z])[0-9a-fA-F]{24,}(?![0-9A-Za-z])")


class Aligner:
    def __init__(self):
        self.stats = {}

    def count(self, key):
        self.stats[key] = self.stats.get(key, 0) + 1

    def align(self, name, expect, source):
        """Returns (spans, mask, globals) or None when the name cannot be labelled."""
        if not name or name != name.strip():
            return None
        gspans, guess = guessit_spans(name)
        gspans = _merge_pieces(name, gspans)
        fixed = []          # [s, e, type] that win over everything else
        mask = []

        # 1. expected title, episode title, alternative titles
        title = expect.get("title")
        self.expected_year = expect.get("year")
        title_span = None
        if isinstance(title, str) and title.strip():
            title_span = self.place_title(name, title, fixed)
            if title_span is None:
                self.count("dropped: title not placed")
                return None
        ep_title = expect.get("episode_title")
        if isinstance(ep_title, str) and ep_title.strip():
            at = find_text(name, ep_title, [(s, e) for s, e, _ in fixed],
                           title_span[1] if title_span else 0)
            if at is None:
                self.count("dropped: episode title not placed")
                return None
            fixed.append([at[0], at[1], "episode_title"])
        for alt in expect.get("alternative_titles") or []:
            at = find_text(name, alt, [(s, e) for s, e, _ in fixed])
            if at:
                fixed.append([at[0], at[1], "ALT"])

        # 2. expected release group and year
        group = expect.get("release_group")
        if isinstance(group, str) and group:
            at = self.place_group(name, group, fixed)
            if at is None:
                self.count("dropped: group not placed")
                return None
            fixed.append([at[0], at[1], "release_group"])
            self.place_around_group(name, at, fixed)
        year = expect.get("year")
        if isinstance(year, int):
            at = self.place_year(name, year, fixed, title_span)
            if at is not None:
                fixed.append([at[0], at[1], "year"])

        self.place_languages(name, expect, fixed)
        self.place_air_date(name, expect, fixed)
        self.place_stated_season_episode(name, expect, fixed)
        self.place_stated_episode_words(name, expect, fixed)
        if not (isinstance(group, str) and group != "") and group != "":
            self.fix_leading_group(name, fixed)
        if title_span is None:
            self.trust_guessit_title(name, gspans, fixed)
        taken = [(s, e) for s, e, _ in fixed]
        # 3. rule tagger
        tagged = tagger.tag(name, taken)
        want_source = expect.get("source")
        lone_cam = re.compile(r"(?i:TS|TC)")
        # a lone ts or tc beside a stated non-camera source is a word of the name (pt1.tc), not the source
        drop_lone_cam = isinstance(want_source, str) and want_source != "CAM" and \
            any(t == "source_type" and not lone_cam.fullmatch(name[s:e]) for s, e, t in tagged)
        if drop_lone_cam:
            tagged = [sp for sp in tagged if not (sp[2] == "source_type" and lone_cam.fullmatch(name[sp[0]:sp[1]]))]
        # 4. guessit for what is left; its titles only when no title was expected
        spans = [list(x) for x in fixed] + tagged
        occupied = [(s, e) for s, e, _ in spans]
        cjk = bool(_CJK.search(name))
        for s, e, kind, prop in gspans:
            if any(_overlaps((s, e), o) for o in occupied):
                continue
            if kind == "source_type" and drop_lone_cam and lone_cam.fullmatch(name[s:e]):
                continue
            if kind in ("MAIN", "ALT", "episode_title", "franchise_prefix"):
                if re.fullmatch(r"[\d .\-]+", name[s:e]):
                    mask.append([s, e])
                    continue
                if title is not None and kind == "MAIN":
                    kind = "ALT" if s > (title_span[1] if title_span else 0) else None
                    if kind is None:
                        mask.append([s, e])
                        continue
                if _NON_LATIN.search(name[s:e]):
                    mask.append([s, e])
                    continue
            if kind == "ALT" and title is None:
                mask.append([s, e])
                continue
            if prop == "conflict":
                mask.append([s, e])
                continue
            if kind == "release_group":
                if isinstance(group, str) and group == "":
                    continue
                if s > 1 and not self.group_at_end(name, s, e) or re.search(r"[|,]", name[s:e]):
                    mask.append([s, e])
                    continue
                s, e = self.trim_group(name, s, e)
                if s is None:
                    continue
            spans.append([s, e, kind])
            occupied.append((s, e))

        self.add_stated_numbers(name, spans, expect)
        self.join_stated_ranges(name, spans, expect)
        self.add_leading_group(name, spans, group)
        self.add_adjacent_titles(name, spans)
        if title is None:
            self.add_leading_titles(name, spans)

        # 5. a title that nobody found: mask everything before the first technical span
        if not any(t == "MAIN" for _, _, t in spans):
            first = min([s for s, _, _ in spans] + [len(name)])
            if first > 0:
                mask.append([0, first])
            self.count("no title")

        # 6. expectation checks on what guessit and the tagger found
        spans, bad = self.check_expectations(name, spans, expect, guess)
        mask.extend(bad)

        # 7. tokens nobody explained are unknown, except hashes that stand for a file name: the
        # network learns to leave those outside every span
        hashes = [m.span() for m in _HASH.finditer(name)]
        spans = [sp for sp in spans if not any(_overlaps((sp[0], sp[1]), h) for h in hashes)]
        mask = [m for m in mask if not any(h[0] <= m[0] and m[1] <= h[1] for h in hashes)]
        self.add_encoder_before_group(name, spans, hashes)
        covered = [(s, e) for s, e, _ in spans] + hashes + self.folders_before_title(name, spans)
        for s, e in word_tokens(name):
            if not any(cs <= s and e <= ce for cs, ce in covered):
                mask.append([s, e])
        spans = self.snap_all(name, spans, mask)
        spans, mask = cleanup(name, spans, mask)
        glob = real_globals(expect, guess, spans, source)
        return spans, mask, glob

    _SEASON_EPISODE_FORMS = re.compile(
        r"(?<![A-Za-z\d])(?:(?i:Cap)[ ._]?\d{3,4}|[Ss]\d{1,4}[ ._-]?[Ee]\d{1,4}|\d{1,2}[._ -]\d{2}|[Ss]?\d{3,4})(?![\dA-Za-z])")

    def place_stated_season_episode(self, name, expect, fixed):
        """A combined number that the mapper reads as the stated season and episode (103, 1013,
        S0615, S2016E14, 6.01, 03-20, Cap.408) is a season_episode_marker, not a year or noise."""
        season, episode = expect.get("season"), expect.get("episode")
        if not (isinstance(season, int) and isinstance(episode, int)) or expect.get("seasons"):
            return
        taken = [(s, e) for s, e, _ in fixed]
        forms = ((self._SEASON_EPISODE_FORMS, "real: stated season and episode placed"),
                 (mapper_check.WORDED_PAIR, "real: stated worded season and episode placed"))
        for pattern, note in forms:
            for m in pattern.finditer(name):
                s, e = m.span()
                if any(_overlaps((s, e), t) for t in taken):
                    continue
                got = mapper_check.season_episode_marker(m.group())
                if got[4] and (got[0], got[1]) == (season, episode):
                    fixed.append([s, e, "season_episode_marker"])
                    self.count(note)
                    return

    _EPISODE_WORD_FORMS = re.compile(
        r"(?<![A-Za-z\d])(?:"
        r"(?i:Part|Pt|Cd|Disc)[ ._]?(?:\d{1,3}|[IVX]{1,4}|(?i:One|Two|Three|Four|Five|Six|Seven|Eight|Nine|Ten))"
        r"(?:[ ._]?(?i:of|iz)[ ._]?\d{1,3})?"
        r"|\d{1,3}[ ._]?(?i:of|iz|из)[ ._]?\d{1,3}"
        r"|(?i:EP|Episode)[ ._]*#\d{1,2}\.\d{1,3}"
        r"|(?i:Ep?)[ ._-]?\d{5}(?:[ ._]*-[ ._]*(?i:Ep?)[ ._-]?\d{5})?"
        r"|[Ss]\d{1,4}[ ._-]?[Ee]\d{1,5}"
        r")(?![A-Za-z\d])")

    def place_stated_episode_words(self, name, expect, fixed):
        """A stated episode written with a part or disc word, a count or a long number (Part.Two,
        Pt.I, Cd2 Of 3, 3iz6, EP #1.2, S42 E10591, S2016E231) is one episode marker when the mapper
        reads the stated episode (and season) from it."""
        episode = expect.get("episode")
        if not isinstance(episode, int):
            episodes = [v for v in expect.get("episodes") or [] if isinstance(v, int)]
            if not episodes:
                return
            episode = min(episodes)
        season = expect.get("season")
        if re.search(r"(?<![A-Za-z\d])[Ss]\d{1,4}[ ._-]?[Ee]\d{1,4}(?!\d)|(?<![\dA-Za-z])\d{1,2}[xX]\d{1,3}(?!\d)", name):
            return  # a lettered or crossed marker states the episode; pt1 beside it is a title word
        taken = [(s, e) for s, e, _ in fixed]
        for m in self._EPISODE_WORD_FORMS.finditer(name):
            s, e = m.span()
            if any(_overlaps((s, e), t) for t in taken):
                continue
            got_season, first, _, _, found = mapper_check.episode_marker(m.group())
            if not found or first != episode:
                continue
            if got_season and isinstance(season, int) and got_season != season:
                continue
            fixed.append([s, e, "episode_marker"])
            self.count("real: stated episode words placed")
            return

    def place_air_date(self, name, expect, fixed):
        """A stated air date written in a form the mapper reads (2020.01.16, 20200116, 21.03.04)
        is a year span, whatever guessit made of it (an 8-digit date is no CRC)."""
        want = expect.get("air_date")
        if not isinstance(want, str):
            return
        taken = [(s, e) for s, e, _ in fixed]
        for m in re.finditer(r"(?<!\d)(?:(?:19|20)\d\d[ ._-]?\d\d[ ._-]?\d\d|\d\d[ ._-]\d\d[ ._-]\d\d|\d{6})(?!\d)", name):
            s, e = m.span()
            if any(_overlaps((s, e), t) for t in taken):
                continue
            if mapper_check.date_of(m.group()) == want:
                # a year placed inside the date gives way to the whole date
                fixed[:] = [sp for sp in fixed if not (sp[2] == "year" and _overlaps(sp, (s, e)))]
                fixed.append([s, e, "year"])
                self.count("real: stated air dates placed")
                return
        # a date written with a month name or ending with its year: 5 January 2019, 16-Feb-17
        for rx in mapper_check.WRITTEN_DATE_FORMS:
            for m in rx.finditer(name):
                s, e = m.span()
                if any(_overlaps((s, e), t) for t in taken if not self._is_year_span(fixed, t)):
                    continue
                if mapper_check.date_of(m.group()) == want:
                    fixed[:] = [sp for sp in fixed if not (sp[2] == "year" and _overlaps(sp, (s, e)))]
                    fixed.append([s, e, "year"])
                    self.count("real: stated written dates placed")
                    return

    @staticmethod
    def _is_year_span(fixed, at):
        return any(sp[2] == "year" and (sp[0], sp[1]) == at for sp in fixed)

    def place_languages(self, name, expect, fixed):
        """Labels every word that the mapper reads as a stated language (and nothing else):
        SWESUB, Latino, .es.ass, [PL], Portuguese-BR. A word that states subtitles, a subtitle
        word next to it, or a subtitle file's language suffix makes it a subtitle language."""
        wanted = stated_languages(expect)
        if not wanted:
            return
        subs_stated = set(expect.get("subtitle_languages") or [])
        toks = word_tokens(name)
        taken = [(s, e) for s, e, _ in fixed]
        sub_file = re.search(r"\.(?:srt|ass|ssa|sub|idx|vtt|sup)$", name, re.I)
        placed = 0
        for i, (s, e) in enumerate(toks):
            if any(_overlaps((s, e), t) for t in taken):
                continue
            text = name[s:e]
            codes = mapper_check.language_codes(text)
            if not codes and i + 1 < len(toks):
                # a tag of two words that only together name a language: "legendas BR", "Leg. BR"
                ns, ne = toks[i + 1]
                if re.fullmatch(r"[ ._-]{1,2}", name[e:ns]) and not any(_overlaps((ns, ne), t) for t in taken):
                    pair = mapper_check.language_codes(name[s:ne])
                    if pair and set(pair) <= wanted and not mapper_check.language_codes(name[ns:ne]):
                        fixed.append([s, ne, "subtitle_language" if _SUBTITLE_WORD.search(text) else "audio_language"])
                        taken.append((s, ne))
                        placed += 1
                        continue
            if not codes or not set(codes) <= wanted:
                continue
            before, after = name[s - 1:s], name[e:e + 1]
            if len(text) <= 2 and not text.isupper():
                # lower-case two-letter words are languages only as a file suffix, in brackets or
                # joined to a subtitle word (Dk-Subs)
                joined_sub = i + 1 < len(toks) and name[e:toks[i + 1][0]] == "-" \
                    and _SUBTITLE_WORD.fullmatch(name[toks[i + 1][0]:toks[i + 1][1]])
                if not ((sub_file and name[e:] == sub_file.group()) or (before + after) in ("[]", "()", "__")
                        or (before == "_" and after in (".", "")) or joined_sub):
                    continue
            start, end = s, e
            subtitle = bool(_SUBTITLE_WORD.search(text))
            # a neighbouring subtitle word belongs to the span: Sub.FR, Dk-Subs, Eng Subs
            for j in (i - 1, i + 1):
                if 0 <= j < len(toks):
                    js, je = toks[j]
                    gap = name[min(e, je):max(s, js)]
                    if len(gap) == 1 and gap in " ._-" and _SUBTITLE_WORD.fullmatch(name[js:je]) \
                            and not mapper_check.language_codes(name[js:je]) and not any(_overlaps((js, je), t) for t in taken):
                        start, end = min(start, js), max(end, je)
                        subtitle = True
            if sub_file and (name[e:] == sub_file.group() or re.fullmatch(r"[._ -]?(?:forced|sdh|cc)?[._]?", name[e:sub_file.start()], re.I)):
                subtitle = True
            if sub_file and re.search(r"(?:^|[/\\])(?:\d+_)?$", name[:s]):
                subtitle = True
            if subs_stated:
                subtitle = set(codes) <= subs_stated and not set(codes) <= set(expect.get("languages") or [])
            fixed.append([start, end, "subtitle_language" if subtitle else "audio_language"])
            taken.append((start, end))
            placed += 1
        if placed:
            self.count("real: stated languages placed")

    STRONG = {"resolution", "source_type", "codec", "season_episode_marker", "frame_size", "audio_codec",
              "season_marker", "episode_marker", "file_extension", "crc32", "subtitle_language", "other"}

    def trust_guessit_title(self, name, gspans, fixed):
        taken = [(s, e) for s, e, _ in fixed]
        for s, e, kind, prop in gspans:
            if prop not in ("title", "episode_title") or any(_overlaps((s, e), t) for t in taken):
                continue
            if _NON_LATIN.search(name[s:e]) or re.search(r"[/|]", name[s:e]) or name[s:e].isdigit():
                continue
            strong = [c for c in tagger.candidates(name) if c[2] in self.STRONG and _overlaps((s, e), c)]
            if not strong:
                fixed.append([s, e, "MAIN" if prop == "title" else "episode_title"])
                taken.append((s, e))

    def add_stated_numbers(self, name, spans, expect):
        """A stated episode number written as a bare number (- 05 -, [05]) is an episode marker."""
        numbers = set()
        for key in ("episode", "absolute_episode"):
            if isinstance(expect.get(key), int):
                numbers.add(expect[key])
        for key in ("episodes", "absolute_episodes"):
            for v in expect.get(key) or []:
                if isinstance(v, int):
                    numbers.add(v)
        if not numbers:
            return
        occupied = [(s, e) for s, e, _ in spans]
        for s, e in word_tokens(name):
            text = name[s:e]
            before = name[max(0, s - 3):s]
            if re.search(r"[^\W\d_]-$", before) or re.search(r"(?:из|of) $", name[max(0, s - 4):s]):
                continue
            if text.isdigit() and int(text) in numbers and not any(_overlaps((s, e), o) for o in occupied):
                if re.match(r"(?:19|20)\d\d$", text) and len(text) == 4:
                    continue
                spans.append([s, e, "episode_marker"])
                occupied.append((s, e))

    _NEXT_SEASON = re.compile(r"[ ,&+:~\-]*(?:(?:and|to|a|y|et|und)[ ]+)?(?:[Ss](?:eason)?[ ]?)?(\d{1,2})(?![\dA-Za-z])")
    _NEXT_EPISODE = re.compile(r"[ ,&+~\-_.]*(?:to[ ]+)?(?:[Ee][Pp]?)?(\d{1,4})(?![\dA-Za-z])")
    _EPISODE_WORD = re.compile(r"(?i:Episodes?|Eps?)[ .]?\(?$")

    def join_stated_ranges(self, name, spans, expect):
        """A stated list of seasons or episodes written as a list or range (Season 1, 2, 3;
        S01-S02-S03; 01 ~ 12; Episodes 1-10) is one marker, which the mapper reads as a range."""
        spans.sort()
        for kind, key, nxt in (("season_marker", "seasons", self._NEXT_SEASON),
                               ("episode_marker", "episodes", self._NEXT_EPISODE)):
            stated = [v for v in (expect.get(key) or expect.get("absolute_" + key) or []) if isinstance(v, int)]
            if len(stated) < 2:
                continue
            lo, hi = min(stated), max(stated)
            first = next((sp for sp in spans if sp[2] == kind), None)
            if first is None:
                continue
            s, e = first[0], first[1]
            last = None
            while True:
                m = nxt.match(name, e)
                if not m or int(m.group(1)) not in stated or (last is not None and int(m.group(1)) <= last):
                    break
                last = int(m.group(1))
                e = m.end(1)
            if kind == "episode_marker":
                w = self._EPISODE_WORD.search(name[:s])
                if w:
                    s = w.start()
            text = name[s:e]
            if kind == "season_marker":
                a, b, _, found = mapper_check.marker_numbers(text)
            else:
                _, a, b, _, found = mapper_check.episode_marker(text)
            if not found or (a, b) != (lo, hi) or (s, e) == (first[0], first[1]):
                continue
            inside = [sp for sp in spans if sp is not first and _overlaps(sp, (s, e))]
            if any(not (s <= sp[0] and sp[1] <= e) or sp[2] not in ("season_marker", "episode_marker", "other")
                   for sp in inside):
                continue
            for sp in inside:
                spans.remove(sp)
            first[0], first[1] = s, e
            self.count("real: stated ranges joined")

    def group_at_end(self, name, s, e):
        """-GRP or [GRP] as the last element of the name (before an extension or tracker tag)."""
        rest = re.sub(r"\.[A-Za-z0-9]{2,4}$", "", name[e:])
        if name[s - 1:s] == "-" or name[s - 2:s] == "- ":
            return not re.search(r"\w", re.sub(r"\[[^\]]*\]", "", rest))
        if name[s - 1:s] in ("[", "("):
            return not re.search(r"\w", rest)
        return False

    def fix_leading_group(self, name, fixed):
        at = tagger.release_group_at_start(name)
        if not at or not is_aligned(name, *at) or any(_overlaps(at, (s, e)) for s, e, _ in fixed):
            return
        inside = [c for c in tagger.candidates(name) if _overlaps(c, at)]
        if not inside:
            fixed.append([at[0], at[1], "release_group"])

    def add_leading_group(self, name, spans, group):
        if group == "" or any(t == "release_group" for _, _, t in spans):
            return
        at = tagger.release_group_at_start(name)
        if at and not any(_overlaps(at, (s, e)) for s, e, _ in spans) and is_aligned(name, *at):
            spans.append([at[0], at[1], "release_group"])

    def add_adjacent_titles(self, name, spans):
        """Untagged non-Latin titles written next to the main title are further titles (ALT)."""
        mains = [sp for sp in spans if sp[2] == "MAIN"]
        if not mains:
            return
        occupied = [(s, e) for s, e, _ in spans]
        toks = [t for t in word_tokens(name) if not any(_overlaps(t, o) for o in occupied)]
        # runs of free tokens separated only by spaces
        runs = []
        for s, e in toks:
            gap = name[runs[-1][1]:s] if runs else ""
            if runs and (gap == " " or (re.fullmatch(r"[ :,.'!\-・]{1,3}", gap) and _NON_LATIN.search(name[s:e])
                                        and _NON_LATIN.search(name[runs[-1][0]:runs[-1][1]]))):
                runs[-1][1] = e
            else:
                runs.append([s, e])
        ms, me = mains[0][0], mains[0][1]
        for s, e in runs:
            if not _NON_LATIN.search(name[s:e]):
                continue
            gap = name[e:ms] if e <= ms else name[me:s] if s >= me else None
            if gap is not None and len(gap) <= 4 and re.fullmatch(r"[ \[\]【】/|_()\-]*", gap):
                spans.append([s, e, "ALT"])

    def add_leading_titles(self, name, spans):
        """Titles before the first span, split at slashes: the first Latin one is MAIN, others ALT."""
        if any(t == "MAIN" for _, _, t in spans):
            return
        first = min([s for s, _, t in spans if t != "release_group" or s > 1] + [len(name)])
        start = max([e for s, e, t in spans if e <= first] + [0])
        segs = []
        for m in re.finditer(r"[^/|]+", name[start:first]):
            s, e = m.start() + start, m.end() + start
            if len(re.findall(r"[\[【(]", name[:s])) > len(re.findall(r"[\]】)]", name[:s])):
                continue
            toks = [t for t in word_tokens(name) if s <= t[0] and t[1] <= e]
            if toks:
                segs.append((toks[0][0], toks[-1][1]))
        if not segs or len(segs) > 4:
            return
        latin = [sg for sg in segs if not _NON_LATIN.search(name[sg[0]:sg[1]])]
        main = latin[0] if latin else segs[0]
        for sg in segs:
            if re.search(r"[\[\]()]", name[sg[0]:sg[1]]):
                return
        for sg in segs:
            spans.append([sg[0], sg[1], "MAIN" if sg == main else "ALT"])

    def snap_all(self, name, spans, mask):
        toks = word_tokens(name)
        idx = token_index(name, toks)
        out = []
        for s, e, kind in spans:
            r = snap(name, s, e, toks, idx)
            if r is None:
                continue
            s2, e2, exact = r
            if not exact and kind not in ("MAIN", "ALT", "episode_title"):
                mask.append([s2, e2])
                continue
            out.append([s2, e2, kind])
        # later spans must not overlap earlier (stronger) ones
        out2 = []
        for sp in out:
            if any(_overlaps(sp, o) for o in out2):
                mask.append([sp[0], sp[1]])
                continue
            out2.append(sp)
        return out2

    def place_title(self, name, title, fixed):
        """Places the expected title as MAIN; a trailing year or season marker of the suite's
        title convention (Title 2009, Title S2) is labelled as year or season instead."""
        at = find_text(name, title)
        if at is None:
            t2 = re.sub(r"\s*\((?:19|20)\d\d\)$", "", title)
            at = find_text(name, t2) if t2 != title else None
            if at is None:
                return None
        s, e = at
        text = name[s:e]
        m = re.search(r"[ ._\-(]+((?:19|20)\d\d)\)?$", text)
        stated_year = self.expected_year
        # a number that is not the stated year belongs to the title (Blade Runner 2049 (2017))
        if m and m.start() > 0 and not re.fullmatch(r"(?:19|20)\d\d", title.strip()) \
                and not (isinstance(stated_year, int) and int(m.group(1)) != stated_year):
            fixed.append([s + m.start(1), s + m.end(1), "year"])
            e = s + m.start()
        else:
            m = re.search(r"[ ._\-]+(S\d{1,2}|Season \d{1,2})$", text)
            if m and m.start() > 0:
                fixed.append([s + m.start(1), s + m.end(1), "season_marker"])
                e = s + m.start()
        while e > s and not name[e - 1].isalnum() and name[e - 1] not in "!?":
            e -= 1
        fixed.append([s, e, "MAIN"])
        return s, e

    def place_group(self, name, group, fixed):
        taken = [(s, e) for s, e, _ in fixed]
        candidates = []
        for m in re.finditer(re.escape(group), name, re.I):
            s, e = m.span()
            if is_aligned(name, s, e) and not any(s < te and ts < e for ts, te in taken):
                candidates.append((s, e))
        if not candidates:
            return None
        # a group sits at the start in brackets or at the end after a hyphen
        return candidates[0] if candidates[0][0] <= 1 else candidates[-1]

    _REPOST_TAG = re.compile(r"-(Rakuv[A-Za-z0-9]*|" + "|".join(
        re.escape(t) for t in sorted(vocab.REPOST_TAGS, key=len, reverse=True) if not t.startswith("Rakuv"))
        + r")(?=$|[-.\\/\]\s])")
    _ENCODER_BEFORE_GROUP = re.compile(r" - ([A-Za-z0-9]+)\)\s*\[$")

    def place_around_group(self, name, at, fixed):
        """Reposters' tags after the group (-NTb-Rakuv-Obfuscated) and the encoder that closes a
        technical block before the group's bracket ((... - Goki)[TAoE]) get their own types instead
        of staying unexplained."""
        end = at[1]
        while True:
            m = self._REPOST_TAG.match(name, end)
            if not m:
                break
            fixed.append([m.start(1), m.end(1), "tracker_tag"])
            end = m.end()
        m = self._ENCODER_BEFORE_GROUP.search(name[:at[0]])
        if m:
            fixed.append([m.start(1), m.end(1), "other"])

    _FOLDERS = re.compile(r"(?:[A-Za-z]:)?[\\/]?(?:[^\\/]*[\\/])+")

    def folders_before_title(self, name, spans):
        """The directories of a path in front of the release folder (C:\\Test\\) belong to no span:
        they are taught as such instead of masked."""
        titles = [s for s, _, t in spans if t == "MAIN"]
        if not titles:
            return []
        first = min(s for s, _, _ in spans)
        m = self._FOLDERS.fullmatch(name, 0, min(titles))
        return [(0, m.end())] if m and first >= m.end() else []

    def add_encoder_before_group(self, name, spans, hashes):
        """A word nobody explained right before a group at the end is the encoder that closes the
        technical block ((... 10bit AAC 5.1 Tigole) [QxR], -Qman[UTR], Releaser-SEV): it is
        "other", so that the network learns not to take it for the group."""
        groups = [sp for sp in spans if sp[2] == "release_group"]
        if not groups:
            return
        gs, ge, _ = max(groups)
        if name[ge:].strip(" ])").lower() not in ("", ".mkv", ".mp4", ".avi"):
            return
        m = re.search(r"([A-Za-z][A-Za-z0-9]*)[ \-(\[)\]]{1,4}$", name[:gs])
        if not m:
            return
        s, e = m.span(1)
        if any(_overlaps((s, e), (a, b)) for a, b, _ in spans) or any(_overlaps((s, e), h) for h in hashes):
            return
        if s == 0 or not is_aligned(name, s, e):
            return
        spans.append([s, e, "other"])

    def place_year(self, name, year, fixed, title_span):
        taken = [(s, e) for s, e, _ in fixed]
        found = []
        for m in re.finditer(r"(?<!\d)%d(?!\d)" % year, name):
            s, e = m.span()
            if any(s < te and ts < e for ts, te in taken):
                continue
            found.append((s, e))
        if not found:
            return None
        after = [f for f in found if title_span is None or f[0] >= title_span[1]]
        return (after or found)[0]

    def trim_group(self, name, s, e):
        text = name[s:e]
        m = re.match(r"[^\[\]()]+", text)
        if not m:
            return None, None
        e = s + len(m.group().rstrip(" ._-"))
        while s < e and not name[s].isalnum():
            s += 1
        if s >= e:
            return None, None
        return s, e

    def check_expectations(self, name, spans, expect, guess):
        """Masks spans whose text contradicts the stated values."""
        out, bad = [], []
        season = expect.get("season")
        seasons = expect.get("seasons")
        episodes_stated = set()
        for key in ("episode", "absolute_episode"):
            if isinstance(expect.get(key), int):
                episodes_stated.add(expect[key])
        for key in ("episodes", "absolute_episodes"):
            episodes_stated.update(v for v in expect.get(key) or [] if isinstance(v, int))
        for s, e, kind in spans:
            text = name[s:e]
            ok = True
            if kind in ("season_marker", "season_episode_marker") and season is not None and not seasons:
                if kind == "season_marker":
                    first, _, _, found = mapper_check.marker_numbers(text)
                else:
                    first, _, _, _, found = mapper_check.season_episode_marker(text)
                if found and first != season and re.search(r"\d", text):
                    ok = False
            if kind == "episode_marker" and episodes_stated:
                _, first, _, _, found = mapper_check.episode_marker(text)
                if found and first not in episodes_stated and re.search(r"\d", text):
                    ok = False
            if kind == "year" and isinstance(expect.get("year"), int) and re.fullmatch(r"\d{4}", text) \
                    and int(text) != expect["year"] and "title" in expect:
                ok = False
            if kind == "release_group" and expect.get("release_group") == "":
                ok = False
            if kind in ("audio_language", "subtitle_language") and stated_languages(expect):
                codes = mapper_check.language_codes(text)
                if codes and not set(codes) <= stated_languages(expect):
                    ok = False
            if ok:
                out.append([s, e, kind])
            else:
                bad.append([s, e])
        return out, bad


_SUBTITLE_WORD = re.compile(r"(?i:.*(?:sub|legenda|napisy|titulky|vost|subtitle).*)")


def stated_languages(expect):
    """Every language code the test suite states for the name, spoken or subtitled."""
    out = set()
    for key in ("languages", "subtitle_languages"):
        out.update(v for v in expect.get(key) or [] if isinstance(v, str))
    return out


def real_globals(expect, guess, spans, source):
    """Global labels from the stated values; None where nothing says."""
    out = empty_globals()
    kinds = {t for _, _, t in spans}
    anime = expect.get("anime")
    if isinstance(anime, bool):
        out["anime"] = "true" if anime else "false"
    kind = expect.get("kind") or {"movie": "movie", "episode": "episode"}.get(guess.get("type"))
    episodic = any(k in expect for k in ("season", "episode", "episodes", "seasons", "absolute_episode",
                                          "absolute_episodes", "air_date", "full_season"))
    if kind in ("music", "book"):
        out["content_kind"] = "music" if kind == "music" else "book_document"
        if not episodic:
            out["numbering_kind"] = "none"
        if anime is None:
            out["anime"] = "false"
        if "special_marker" not in kinds:
            out["special_kind"] = "none"
    elif kind == "episode" or (episodic and kind != "movie"):
        out["content_kind"] = "animated_series" if anime is True else "series"
    elif kind == "movie" and not episodic:
        out["content_kind"] = "animated_movie" if anime is True else "movie"
    adult = expect.get("adult")
    if isinstance(adult, bool):
        out["adult"] = "true" if adult else "false"
    elif source not in ("ptt", "ptt-js"):
        out["adult"] = "false"
    # numbering
    if "air_date" in expect:
        out["numbering_kind"] = "date"
    elif "absolute_episode" in expect or "absolute_episodes" in expect:
        out["numbering_kind"] = "absolute"
    elif "season" in expect and ("episode" in expect or "episodes" in expect):
        out["numbering_kind"] = "season_episode"
    elif out["content_kind"] in ("movie", "animated_movie") and not kinds & {
            "season_marker", "episode_marker", "season_episode_marker"}:
        out["numbering_kind"] = "none"
    elif "season_episode_marker" in kinds and source != "anitomy":
        out["numbering_kind"] = "season_episode"
    elif source == "anitomy" and "episode" in expect and "season" not in expect:
        out["numbering_kind"] = "absolute"
    # pack scope
    seasons = expect.get("seasons") or []
    episodes = expect.get("episodes") or expect.get("absolute_episodes") or []
    if expect.get("complete") is True:
        out["pack_scope"] = "complete"
    elif len(seasons) > 1:
        out["pack_scope"] = "multi_season"
    elif expect.get("full_season") is True:
        out["pack_scope"] = "season"
    elif len(episodes) > 1:
        out["pack_scope"] = "episode_batch"
    elif expect.get("full_season") is False or "episode" in expect or "absolute_episode" in expect:
        out["pack_scope"] = "single" if not (expect.get("episodes") and len(expect["episodes"]) > 1) else "episode_batch"
    elif out["content_kind"] in ("movie", "animated_movie") and "pack_marker" not in kinds:
        out["pack_scope"] = "single"
    # special kind
    if expect.get("special") is True:
        out["special_kind"] = "special"
    elif "special_marker" not in kinds and (out["pack_scope"] == "single" or out["content_kind"] == "movie"):
        out["special_kind"] = "none"
    check_globals(out)
    return out
