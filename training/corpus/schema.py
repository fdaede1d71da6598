"""Label vocabulary of the name segmenter: span types and global fields.

The order of SPAN_TYPES is the order of the network's type head ("O" first, index 0);
the order of GLOBAL_FIELDS and of their classes is the order of the global heads.
"""

SPAN_TYPES = [
    "O",
    "MAIN", "ALT", "subtitle_part", "franchise_prefix", "episode_title",
    "pack_marker", "special_marker", "year", "edition", "resolution", "frame_size",
    "source_type", "platform", "codec", "bit_depth", "hdr", "audio_codec",
    "audio_feature", "audio_channels", "audio_language", "subtitle_language",
    "dual_audio_tag", "hardsub_tag", "release_group", "site_banner", "tracker_tag",
    "season_marker", "episode_marker", "volume_marker", "container",
    "file_extension", "size_tag", "crc32", "other", "season_episode_marker",
]
SPAN_TYPE_SET = frozenset(SPAN_TYPES[1:])

GLOBAL_FIELDS = [
    ("content_kind", ["live_action_movie", "live_action_series", "animated_movie",
                      "animated_series", "music", "book_document", "comic_manga",
                      "software", "game", "other", "movie", "series"]),
    ("adult", ["false", "true"]),
    ("numbering_kind", ["season_episode", "absolute", "volume", "date", "none"]),
    ("pack_scope", ["single", "episode_batch", "volume", "season", "multi_season", "complete"]),
    ("special_kind", ["none", "ova", "special", "movie"]),
    ("anime", ["false", "true"]),
]
GLOBAL_NAMES = [name for name, _ in GLOBAL_FIELDS]
GLOBAL_CLASSES = dict(GLOBAL_FIELDS)


def empty_globals():
    return {name: None for name in GLOBAL_NAMES}


def check_globals(globals_):
    """Raises ValueError when a global label is not a class of its field."""
    if set(globals_) != set(GLOBAL_NAMES):
        raise ValueError("global fields %r" % sorted(globals_))
    for name, value in globals_.items():
        if value is not None and value not in GLOBAL_CLASSES[name]:
            raise ValueError("%s: unknown class %r" % (name, value))
