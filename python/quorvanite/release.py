"""The parsed record as Python values.

A Release holds what one library call handed over: the record as one line of
compact JSON (rp_record_json) and the name's bytes. Its fields are decoded
together on the first access to any of them, so a program that keeps many
records and reads few pays little, and the garbage collector walks one
object per kept record rather than dozens. Nothing refers to the library's
memory: the C result is freed when parse returns.
"""
import json
from dataclasses import dataclass, fields
from typing import NamedTuple, Optional, Tuple

from . import vocabulary as vocab


def _text(raw):
    # Names are bytes to the library; invalid UTF-8 comes back the way
    # os.fsdecode gives it, so that it round-trips to the same bytes.
    return raw.decode("utf-8", "surrogateescape") if raw else ""


class ReleaseDate(NamedTuple):
    """A date read from the name; month and day are 0 when the name lacks them."""

    year: int
    month: int
    day: int


class Origin(NamedTuple):
    """Where one recorded value came from. begin and end are byte offsets into
    the UTF-8 form of the trimmed name; verdict origins have empty text and
    begin = end = -1."""

    field: str
    value: str
    text: str
    begin: int
    end: int
    confidence: float
    unresolved: bool


class _Packed:
    """The undecoded record: the JSON text and the name's bytes, both None
    once the fields are decoded (or when the Release was built field by field)."""

    __slots__ = ("_packed", "_source")


@dataclass(slots=True)
class Release(_Packed):
    """One parsed release name. Texts are "" when empty; labels and verdicts
    are None when not known; numbers are None when absent."""

    name: str
    medium: Optional[str]
    container: str
    title: str
    episode_title: str
    alternative_titles: Tuple[str, ...]
    franchise_prefix: str
    year: Optional[int]
    air_date: Optional[ReleaseDate]
    screen_size: Optional[str]
    source: Optional[str]
    platform: str
    proper: bool
    repack: bool
    revision: int
    real_count: int
    edition: Optional[str]
    editions: Tuple[str, ...]
    video_codec: Optional[str]
    audio_codec: str
    audio_channels: str
    audio_profile: str
    hdr: str
    release_group: str
    release_groups: Tuple[str, ...]
    season: Optional[int]
    season_end: Optional[int]
    episode: Optional[int]
    episode_end: Optional[int]
    absolute_episode: Optional[int]
    absolute_episode_end: Optional[int]
    episode_count: Optional[int]
    pack: bool
    special: bool
    complete: bool
    hdr10: bool
    dolby_vision: bool
    hdr10_plus: bool
    hlg: bool
    remux: bool
    ai_upscale: bool
    ten_bit: bool
    light_encode: bool
    dual_audio: bool
    english_dub: bool
    multi_audio: bool
    multi_subs: bool
    hard_subs: bool
    subtitle_format: Optional[str]
    audio_languages: Tuple[str, ...]
    subtitle_languages: Tuple[str, ...]
    anime: bool
    has_title: bool
    fallback: bool
    content_kind: Optional[str]
    numbering_kind: Optional[str]
    pack_scope: Optional[str]
    special_kind: Optional[str]
    adult_kind: Optional[str]
    content_confidence: float
    anime_confidence: float
    numbering_confidence: float
    pack_confidence: float
    special_confidence: float
    adult_confidence: float
    token_count: int
    origins: Tuple[Origin, ...]
    # Music, books, comics and software.
    artist: str = ""
    album: str = ""
    author: str = ""
    version: str = ""
    architecture: str = ""
    volume: Optional[int] = None
    issue: Optional[int] = None
    chapter: Optional[int] = None
    # The estimated probability that every field stated is right, and
    # whether it is too low to act on the record without a person's check.
    certainty: float = 0.0
    needs_review: bool = False

    def origin_of(self, field):
        """The first origin recorded for a field key ("year", "quality", ...), or None."""
        return next((origin for origin in self.origins if origin.field == field), None)

    def __getattr__(self, name):
        # Reached only when a slot is empty: a field of a record not decoded
        # yet (or one deleted).
        if name in _FIELD_NAMES:
            _decode_pending(self)
            return _GETTERS[name](self)
        if name in _Packed.__slots__:
            return None
        raise AttributeError(f"'Release' object has no attribute '{name}'")

    def __setattr__(self, name, value):
        # Decoding first keeps a value assigned before any field was read.
        _decode_pending(self)
        _object_setattr(self, name, value)

    def __reduce__(self):
        # An undecoded record travels as its text: pickles to and from worker
        # processes stay small and nothing is decoded on the way.
        source, packed = _pending(self)
        if packed is not None:
            return _undecoded, (packed, source)
        return _from_values, (tuple(getter(self) for getter in _GETTERS.values()),)


_object_setattr = object.__setattr__
_PACKED = _Packed._packed
_SOURCE = _Packed._source
_FIELD_NAMES = frozenset(field.name for field in fields(Release))
# The slot descriptors' own accessors, which bypass __getattr__ and __setattr__.
_GETTERS = {field.name: getattr(Release, field.name).__get__ for field in fields(Release)}
_SETTERS = tuple(getattr(Release, field.name).__set__ for field in fields(Release))
_NAME_SETTER, _RECORD_SETTERS = _SETTERS[0], _SETTERS[1:]

# Positions in the JSON record (rp_record_json), whose elements are the
# dataclass's fields after name, of those that Python holds in another form.
_POSITION = {field.name: index - 1 for index, field in enumerate(fields(Release))}
_TUPLES = tuple(_POSITION[name] for name in ("alternative_titles", "editions", "release_groups", "audio_languages",
                                             "subtitle_languages"))
_AIR_DATE = _POSITION["air_date"]
_VERDICTS = tuple((_POSITION[name], table) for name, table in (
    ("content_kind", vocab.CONTENT_KINDS), ("numbering_kind", vocab.NUMBERING_KINDS),
    ("pack_scope", vocab.PACK_SCOPES), ("special_kind", vocab.SPECIAL_KINDS), ("adult_kind", vocab.ADULT_KINDS)))
_ORIGINS = _POSITION["origins"]

_loads = json.loads
_new = object.__new__
_make_date = ReleaseDate._make
_make_origin = Origin._make
_lookup = vocab.lookup


def _pending(release):
    """The name's bytes and the JSON text, or None for the text once decoded.
    Read in the opposite order to the clearing in _decode_pending, so that
    a thread racing another's decoding never gets the text without the name."""
    try:
        return _SOURCE.__get__(release), _PACKED.__get__(release)
    except AttributeError:  # built field by field: never packed
        return None, None


def _trimmed(encoded):
    # the six whitespace bytes the library trims
    return encoded.strip(b"\t\n\v\f\r ")


def _undecoded(packed, source):
    """A Release over one JSON record of the library and the name's bytes."""
    release = _new(Release)
    _PACKED.__set__(release, packed)
    _SOURCE.__set__(release, source)
    return release


def record_values(packed):
    """The JSON record's elements as the Release's fields after name, in
    their Python form."""
    values = _loads(packed)
    for index in _TUPLES:
        values[index] = tuple(values[index])
    date = values[_AIR_DATE]
    if date is not None:
        values[_AIR_DATE] = _make_date(date)
    for index, table in _VERDICTS:
        values[index] = _lookup(table, values[index])
    values[_ORIGINS] = tuple(map(_make_origin, values[_ORIGINS]))
    return values


def _decode_pending(release):
    source, packed = _pending(release)
    if packed is None:
        return
    values = record_values(packed)
    _NAME_SETTER(release, _text(_trimmed(source)))
    for setter, value in zip(_RECORD_SETTERS, values):
        setter(release, value)
    _PACKED.__set__(release, None)
    _SOURCE.__set__(release, None)


def _from_values(values):
    release = _new(Release)
    for setter, value in zip(_SETTERS, values):
        setter(release, value)
    return release
