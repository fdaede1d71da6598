"""The parsed record as Python values, copied out of a C result.

Everything is copied, so a Release owns its data and the C result can be
freed at once; nothing of the library outlives the parse call.
"""
import ctypes
from dataclasses import dataclass
from typing import NamedTuple, Optional, Tuple

from . import _abi
from . import vocabulary as vocab


def _text(raw):
    # Names are bytes to the library; invalid UTF-8 comes back the way
    # os.fsdecode gives it, so that it round-trips to the same bytes.
    return raw.decode("utf-8", "surrogateescape") if raw else ""


def _label(raw):
    return _text(raw) or None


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


@dataclass(slots=True)
class Release:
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

    def origin_of(self, field):
        """The first origin recorded for a field key ("year", "quality", ...), or None."""
        return next((origin for origin in self.origins if origin.field == field), None)


def _list(result, at, count):
    return tuple([_text(at(result, index)) for index in range(count)])


def _origins(lib, result, count):
    if count == 0:
        return ()
    records = (_abi.Origin * count)()
    filled = lib.rp_origins_fill(result, records, count)
    keys = vocab.FIELD_KEYS
    known = len(keys)
    origins = []
    # One pass with the names bound locally: this loop is most of the cost of
    # a conversion.
    for record in records[:filled]:
        field = record.field
        value = record.value
        text = record.text
        origins.append(Origin(keys[field] if field < known else str(field),
                              value.decode("utf-8", "surrogateescape") if value else "",
                              text.decode("utf-8", "surrogateescape") if text else "",
                              record.begin, record.end, record.confidence, record.unresolved != 0))
    return tuple(origins)


def _trimmed(encoded):
    # the six whitespace bytes the library trims
    return encoded.strip(b"\t\n\v\f\r ")


_FLAG = _abi.FLAG_BITS

# Numbers whose present bit the C view also sets for a recorded value that
# the mapping later cleared; the view then reads 0 for them.
_CLEARED_LOOK_PRESENT = ("year", "season", "episode", "absolute_episode")


def _drop_cleared_numbers(numbers, origins):
    """A 0 under such a bit is a real 0 only when an origin recorded "0" for
    the field (the mapping records every number it keeps as its decimal);
    otherwise it is a cleared number, absent from the record."""
    for name in _CLEARED_LOOK_PRESENT:
        if numbers[name] == 0 and not any(o.field == name and o.value == "0" for o in origins):
            numbers[name] = None


def release_from_result(lib, result, encoded_name):
    """Copies every field of a C result into a Release."""
    view = _abi.ReleaseView()
    lib.rp_view(result, ctypes.byref(view))
    flags = view.flags
    present = view.present
    origins = _origins(lib, result, view.origin_count)
    numbers = {name: (getattr(view, name) if present & bit else None) for name, bit in _abi.PRESENT_BITS}
    _drop_cleared_numbers(numbers, origins)
    date = view.air_date
    hdr_formats = view.hdr_formats
    label = lib.rp_str
    return Release(
        name=_text(_trimmed(encoded_name)),
        medium=_label(label(result, _abi.STR_MEDIUM)),
        container=_text(view.container),
        title=_text(view.title),
        episode_title=_text(view.episode_title),
        alternative_titles=_list(result, lib.rp_alternative_title_at, view.alternative_title_count),
        franchise_prefix=_text(view.franchise_prefix),
        year=numbers["year"],
        air_date=ReleaseDate(date.year, date.month, date.day) if date.year else None,
        screen_size=_label(label(result, _abi.STR_SCREEN_SIZE)),
        source=_label(label(result, _abi.STR_SOURCE)),
        platform=_text(view.platform),
        proper=bool(flags >> _FLAG["proper"] & 1),
        repack=bool(flags >> _FLAG["repack"] & 1),
        revision=view.revision,
        real_count=view.real_count,
        edition=_label(label(result, _abi.STR_EDITION)),
        editions=tuple(vocab.edition_label(lib.rp_edition_at(result, index)) for index in range(view.edition_count)),
        video_codec=_label(label(result, _abi.STR_VIDEO_CODEC)),
        audio_codec=_text(view.audio_codec),
        audio_channels=_text(view.audio_channels),
        audio_profile=_text(view.audio_profile),
        hdr=_text(view.hdr),
        release_group=_text(label(result, _abi.STR_RELEASE_GROUP)),
        release_groups=_list(result, lib.rp_release_group_at, view.release_group_count),
        season=numbers["season"],
        season_end=numbers["season_end"],
        episode=numbers["episode"],
        episode_end=numbers["episode_end"],
        absolute_episode=numbers["absolute_episode"],
        absolute_episode_end=numbers["absolute_episode_end"],
        episode_count=numbers["episode_count"],
        pack=bool(flags >> _FLAG["pack"] & 1),
        special=bool(flags >> _FLAG["special"] & 1),
        complete=bool(flags >> _FLAG["complete"] & 1),
        hdr10=bool(hdr_formats & _abi.HDR_HDR10),
        dolby_vision=bool(hdr_formats & _abi.HDR_DOLBY_VISION),
        hdr10_plus=bool(hdr_formats & _abi.HDR_HDR10_PLUS),
        hlg=bool(hdr_formats & _abi.HDR_HLG),
        remux=bool(flags >> _FLAG["remux"] & 1),
        ai_upscale=bool(flags >> _FLAG["ai_upscale"] & 1),
        ten_bit=bool(flags >> _FLAG["ten_bit"] & 1),
        light_encode=bool(flags >> _FLAG["light_encode"] & 1),
        dual_audio=bool(flags >> _FLAG["dual_audio"] & 1),
        english_dub=bool(flags >> _FLAG["english_dub"] & 1),
        multi_audio=bool(flags >> _FLAG["multi_audio"] & 1),
        multi_subs=bool(flags >> _FLAG["multi_subs"] & 1),
        hard_subs=bool(flags >> _FLAG["hard_subs"] & 1),
        subtitle_format=_label(label(result, _abi.STR_SUBTITLE_FORMAT)),
        audio_languages=_list(result, lib.rp_language_at, view.language_count),
        subtitle_languages=_list(result, lib.rp_subtitle_language_at, view.subtitle_language_count),
        anime=bool(flags >> _FLAG["anime"] & 1),
        has_title=bool(flags >> _FLAG["has_title"] & 1),
        fallback=bool(flags >> _FLAG["fallback"] & 1),
        content_kind=vocab.lookup(vocab.CONTENT_KINDS, view.content_kind),
        numbering_kind=vocab.lookup(vocab.NUMBERING_KINDS, view.numbering_kind),
        pack_scope=vocab.lookup(vocab.PACK_SCOPES, view.pack_scope),
        special_kind=vocab.lookup(vocab.SPECIAL_KINDS, view.special_kind),
        adult_kind=vocab.lookup(vocab.ADULT_KINDS, view.adult_kind),
        content_confidence=view.content_confidence,
        anime_confidence=view.anime_confidence,
        numbering_confidence=view.numbering_confidence,
        pack_confidence=view.pack_confidence,
        special_confidence=view.special_confidence,
        adult_confidence=view.adult_confidence,
        token_count=view.token_count,
        origins=origins,
    )
