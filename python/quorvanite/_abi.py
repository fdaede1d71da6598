"""ctypes mirrors of the C interface's structures and constants.

The layouts are checked against the sizes and offsets that the C header
asserts, so a mismatch fails at import instead of reading garbage.
"""
import ctypes
from ctypes import c_char_p, c_float, c_int16, c_int32, c_uint8, c_uint32

ABI_VERSION = 4
# The least minor version: the one that gives the record as JSON.
ABI_MINOR_VERSION = 1
# rp_record_json's option that adds the origin records.
PACK_ORIGINS = 1

# Indexes of rp_str that give labels or texts the flat view lacks.
STR_SCREEN_SIZE = 1
STR_SOURCE = 2
STR_VIDEO_CODEC = 4
STR_EDITION = 7
STR_RELEASE_GROUP = 8
STR_MEDIUM = 10
STR_SUBTITLE_FORMAT = 11

# Bit numbers of the view's flags word (the flag indexes of rp_flag).
FLAG_BITS = {
    "has_title": 0,
    "pack": 1,
    "special": 2,
    "complete": 3,
    "remux": 4,
    "proper": 5,
    "repack": 6,
    "ten_bit": 7,
    "dual_audio": 8,
    "multi_audio": 9,
    "multi_subs": 10,
    "hard_subs": 11,
    "english_dub": 12,
    "light_encode": 13,
    "ai_upscale": 14,
    "fallback": 15,
    "anime": 16,
}

HDR_HDR10 = 1
HDR_DOLBY_VISION = 2
HDR_HDR10_PLUS = 4
HDR_HLG = 8

# Bits of the view's present word, in the order of the numbers they guard.
PRESENT_BITS = (
    ("year", 1),
    ("season", 2),
    ("season_end", 4),
    ("episode", 8),
    ("episode_end", 16),
    ("absolute_episode", 32),
    ("absolute_episode_end", 64),
    ("episode_count", 128),
)


class ParserHandle(ctypes.Structure):
    """Opaque rp_parser."""


class ResultHandle(ctypes.Structure):
    """Opaque rp_result."""


class BatchHandle(ctypes.Structure):
    """Opaque rp_batch."""


class Date(ctypes.Structure):
    _fields_ = [("year", c_int16), ("month", c_uint8), ("day", c_uint8)]


class ReleaseView(ctypes.Structure):
    _fields_ = [
        ("title", c_char_p),
        ("episode_title", c_char_p),
        ("franchise_prefix", c_char_p),
        ("platform", c_char_p),
        ("audio_codec", c_char_p),
        ("audio_channels", c_char_p),
        ("audio_profile", c_char_p),
        ("hdr", c_char_p),
        ("container", c_char_p),
        ("year", c_int32),
        ("season", c_int32),
        ("season_end", c_int32),
        ("episode", c_int32),
        ("episode_end", c_int32),
        ("absolute_episode", c_int32),
        ("absolute_episode_end", c_int32),
        ("episode_count", c_int32),
        ("token_count", c_int32),
        ("revision", c_int32),
        ("real_count", c_int32),
        ("screen_size", c_uint8),
        ("source", c_uint8),
        ("video_codec", c_uint8),
        ("medium", c_uint8),
        ("content_kind", c_uint8),
        ("numbering_kind", c_uint8),
        ("special_kind", c_uint8),
        ("adult_kind", c_uint8),
        ("pack_scope", c_uint8),
        ("subtitle_format", c_uint8),
        ("has_title", c_uint8),
        ("pack", c_uint8),
        ("special", c_uint8),
        ("fallback", c_uint8),
        ("air_date", Date),
        ("content_confidence", c_float),
        ("adult_confidence", c_float),
        ("numbering_confidence", c_float),
        ("pack_confidence", c_float),
        ("special_confidence", c_float),
        ("anime_confidence", c_float),
        ("edition_count", c_uint32),
        ("release_group_count", c_uint32),
        ("language_count", c_uint32),
        ("subtitle_language_count", c_uint32),
        ("alternative_title_count", c_uint32),
        ("origin_count", c_uint32),
        ("flags", c_uint32),
        ("hdr_formats", c_uint32),
        ("present", c_uint32),
    ]


class Origin(ctypes.Structure):
    _fields_ = [
        ("field", c_uint32),
        ("value", c_char_p),
        ("text", c_char_p),
        ("begin", c_int32),
        ("end", c_int32),
        ("confidence", c_float),
        ("unresolved", c_uint32),
    ]


# Byte offsets of the C structures, as the interface defines them.
_VIEW_OFFSETS = dict(
    title=0, episode_title=8, franchise_prefix=16, platform=24, audio_codec=32, audio_channels=40,
    audio_profile=48, hdr=56, container=64, year=72, season=76, season_end=80, episode=84, episode_end=88,
    absolute_episode=92, absolute_episode_end=96, episode_count=100, token_count=104, revision=108,
    real_count=112, screen_size=116, source=117, video_codec=118, medium=119, content_kind=120,
    numbering_kind=121, special_kind=122, adult_kind=123, pack_scope=124, subtitle_format=125, has_title=126,
    pack=127, special=128, fallback=129, air_date=130, content_confidence=136, adult_confidence=140,
    numbering_confidence=144, pack_confidence=148, special_confidence=152, anime_confidence=156,
    edition_count=160, release_group_count=164, language_count=168, subtitle_language_count=172,
    alternative_title_count=176, origin_count=180, flags=184, hdr_formats=188, present=192)
_ORIGIN_OFFSETS = dict(field=0, value=8, text=16, begin=24, end=28, confidence=32, unresolved=36)


def _check_layout():
    checks = [("rp_date", Date, 4, dict(year=0, month=2, day=3)),
              ("rp_release_view", ReleaseView, 200, _VIEW_OFFSETS),
              ("rp_origin", Origin, 40, _ORIGIN_OFFSETS)]
    for c_name, structure, size, offsets in checks:
        fields = [name for name, *_ in structure._fields_]
        if ctypes.sizeof(structure) != size or fields != list(offsets):
            raise ImportError(f"quorvanite: {c_name} does not match the C interface")
        for name, offset in offsets.items():
            if getattr(structure, name).offset != offset:
                raise ImportError(f"quorvanite: {c_name}.{name} sits at byte {getattr(structure, name).offset}, "
                                  f"the C interface has {offset}")


_check_layout()
