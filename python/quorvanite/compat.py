"""guessit's keys and spellings for a parsed name, so that a program written
for guessit can switch with one import:

    from quorvanite.compat import guessit
    guessit("The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP")
    # {'title': 'The Show', 'season': 1, 'episode': 2, 'screen_size': '1080p',
    #  'source': 'Web', 'audio_codec': 'Dolby Digital Plus', ...}

Only what guessit itself would report is given: the record's verdicts,
origins and confidences are left out. As guessit does, a key with several
values holds a list and a key with one holds the value; dates are
datetime.date, and languages babelfish Language objects when babelfish is
installed (guessit's own dependency), else their codes as guessit prints them.

The spellings live in guessit_table.json, which `quorvanite parse --format
guessit` also uses; to_json() gives the values that tool writes.
"""
import datetime
import json
import re
from pathlib import Path

from .process_parser import process_parser

TABLE = json.loads((Path(__file__).resolve().parent / "guessit_table.json").read_text(encoding="utf-8"))

try:
    from babelfish import Language as _Language
except ImportError:  # pragma: no cover - babelfish comes with guessit
    _Language = None

_SERIES_KINDS = ("live_action_series", "animated_series", "series")


def guessit(name, parser=None):
    """The guessit-style dict for a release name, parsed by parser (this
    process's default Parser when None)."""
    if parser is None:
        parser = process_parser()
    return from_release(parser.parse(name))


def to_json(guess):
    """The dict with dates and languages as the strings the tool writes."""
    def plain(value):
        if isinstance(value, list):
            return [plain(item) for item in value]
        if isinstance(value, datetime.date):
            return value.isoformat()
        if _Language is not None and isinstance(value, _Language):
            return str(value)
        return value

    return {key: plain(value) for key, value in guess.items()}


_NOT_ASCII_ALNUM = re.compile(r"[^0-9A-Za-z]+")


def _folded(text):
    """The text's ASCII letters and digits, upper case."""
    return _NOT_ASCII_ALNUM.sub("", text).upper()


def _origin_text(release, key):
    """The folded texts of the origins that a guessit key's rows look in."""
    fields = TABLE["origin_fields"][key]
    return "".join(_folded(origin.text) for origin in release.origins if origin.field in fields)


def _lookup(rows, value, text):
    """The first row for value whose text is empty or inside text."""
    for row in rows:
        if row[0] == value and (not row[1] or row[1] in text):
            return row
    return None


def _one_or_many(values):
    unique = []
    for value in values:
        if value not in unique:
            unique.append(value)
    if not unique:
        return None
    return unique[0] if len(unique) == 1 else unique


def _range(first, last):
    if first is None:
        return None
    if last is not None and last > first:
        return list(range(first, last + 1))
    return first


def _language(code):
    spelled = TABLE["language"].get(code, code)
    if _Language is None:
        return spelled
    try:
        return _Language.fromietf(spelled)
    except (ValueError, AttributeError):  # a code babelfish does not know stays text
        return spelled


def _languages(codes, several):
    values = [_language(code) for code in codes]
    if several:
        values.append(_language(TABLE["several_languages"]))
    return _one_or_many(values)


def _origin_tags(release):
    """The other values of other_origins: an origin of the row's field whose
    folded text holds the row's text."""
    tags = []
    for field, text, value in TABLE["other_origins"]:
        if any(origin.field == field and text in _folded(origin.text) for origin in release.origins):
            tags.append(value)
    return tags


def _numbering(release, guess):
    season = _range(release.season, release.season_end)
    episode = _range(release.episode, release.episode_end)
    absolute = _range(release.absolute_episode, release.absolute_episode_end)
    if episode is None and absolute is not None:
        # guessit calls an anime's absolute number its episode
        episode, absolute = absolute, None
    guess["season"] = season
    guess["episode"] = episode
    guess["absolute_episode"] = absolute


def _date(release):
    date = release.air_date
    if date is None or not date.month or not date.day:
        return None
    try:
        return datetime.date(date.year, date.month, date.day)
    except ValueError:
        return None


def _audio(release, guess):
    codecs, profile = [], None
    if release.audio_codec:
        row = _lookup(TABLE["audio_codec"], release.audio_codec, _origin_text(release, "audio_codec"))
        codecs.append(row[2] if row else release.audio_codec)
        profile = row[3] if row else None
    extra = TABLE["audio_profile_codec"].get(release.audio_profile)
    if extra:
        codecs.append(extra)
    guess["audio_codec"] = _one_or_many(codecs)
    channels = release.audio_channels
    guess["audio_channels"] = TABLE["audio_channels"].get(channels, channels) or None
    guess["audio_profile"] = profile


def _color_depth(release):
    depth = next((origin.value for origin in release.origins if origin.field == "bit_depth" and origin.value), "")
    if not depth and release.ten_bit:
        depth = "10bit"
    return TABLE["color_depth"].get(depth, depth) or None


def from_release(release):
    """The guessit-style dict of a Release (keys with no value left out)."""
    guess = {"title": release.title or None,
             "alternative_title": _one_or_many(release.alternative_titles),
             "year": release.year}
    _numbering(release, guess)
    guess["episode_title"] = release.episode_title or None
    guess["date"] = _date(release)

    other, editions = [], []
    episode_details = None
    size = release.screen_size
    if size:
        row = _lookup(TABLE["screen_size"], size, _origin_text(release, "screen_size"))
        size = row[2] if row else size
    guess["screen_size"] = size
    source = None
    if release.source:
        row = _lookup(TABLE["source"], release.source, _origin_text(release, "source"))
        source, tags = (row[2], row[3]) if row else (release.source, [])
        other.extend(tags)
    guess["source"] = source
    codec = release.video_codec
    if codec:
        row = _lookup(TABLE["video_codec"], codec, _origin_text(release, "video_codec"))
        codec = row[2] if row else codec
    guess["video_codec"] = codec
    guess["color_depth"] = _color_depth(release)
    _audio(release, guess)

    for label in release.editions:
        key, value = TABLE["edition"].get(label, ("edition", label))
        (editions if key == "edition" else other).append(value)
    for flag, value in TABLE["other_flags"]:
        if getattr(release, flag):
            other.append(value)
    other.extend(_origin_tags(release))
    if release.special and release.special_kind in TABLE["special_kind"]:
        key, value = TABLE["special_kind"][release.special_kind]
        if key == "other":
            other.append(value)
        else:
            episode_details = value

    guess["edition"] = _one_or_many(editions)
    guess["other"] = _one_or_many(other)
    guess["episode_details"] = episode_details
    # multi_audio also follows from three languages; guessit's "mul" only from a tag
    tagged_multi = release.multi_audio and len(release.audio_languages) < 3
    guess["language"] = _languages(release.audio_languages, tagged_multi)
    guess["subtitle_language"] = _languages(release.subtitle_languages, release.multi_subs)
    guess["release_group"] = release.release_group or None
    guess["website"] = _first_value(release, "site_banner")
    guess["crc32"] = _first_value(release, "crc32")
    guess["container"] = release.container or None
    numbered = (guess["season"], guess["episode"], guess["date"])
    series = any(value is not None for value in numbered) or release.content_kind in _SERIES_KINDS
    guess["type"] = "episode" if series else "movie"
    return {key: value for key, value in guess.items() if value is not None}


def _first_value(release, field):
    # an origin with an empty value is a span the mapping could not read
    # (a bracket taken for a checksum that is none)
    return next((origin.value for origin in release.origins if origin.field == field and origin.value), None)
