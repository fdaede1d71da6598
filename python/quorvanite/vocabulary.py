"""Keys and labels of the library's enumerations that the C interface gives
only as numbers: origin fields, editions of the edition list and the verdict
classes. Each tuple is indexed by the enumeration's value."""

FIELD_KEYS = (
    "title", "subtitle", "alternate_title", "episode_title", "year", "air_date", "season", "episode",
    "absolute_episode", "pack_marker", "special_marker", "quality", "release_source", "platform", "edition",
    "codec", "hdr", "bit_depth", "remux", "proper", "repack", "ai_upscale", "hybrid", "light_encode", "three_d",
    "downscaled", "audio", "audio_language", "subtitle_language", "dual_audio", "multi_audio", "multi_subs",
    "english_dub", "hard_subs", "subtitle_format", "release_group", "site_banner", "tracker_tag", "container",
    "crc32", "medium", "content_kind", "adult_kind", "numbering_kind", "pack_scope", "special_kind",
    "franchise_prefix", "artist", "album", "author", "version", "architecture", "volume", "issue", "chapter",
)

EDITION_LABELS = (
    None, "IMAX", "Criterion", "Open Matte", "Remastered", "Unrated", "Uncut", "Uncensored", "Special Edition",
    "Deluxe", "Redux", "Extended", "Director's Cut", "Final Cut", "Theatrical", "Despecialized", "Assembly Cut",
    "Anniversary", "Signature", "Imperial", "Diamond", "2in1", "Preair", "Internal", "Limited", "Untouched",
    "Dirfix", "Custom", "Widescreen", "Download", "Retail", "Collector", "Final", "Original", "Fix",
    "Complete Edition", "Unabridged", "Re-encode", "Numbered Edition", "Regional", "High Quality", "Ultimate",
    "Censored", "Fan Edit", "Bootleg", "Unofficial", "Bonus", "Festival", "Multi-Disc", "Alternate Cut",
    "Shortened", "Leaked", "Colorized", "Fullscreen", "Standard", "Creditless", "Re-recorded", "Commentary",
    "Explicit", "Reissue", "Original Aspect Ratio", "Restored",
)

CONTENT_KINDS = (
    None, "live_action_movie", "live_action_series", "animated_movie", "animated_series", "music",
    "book_document", "comic_manga", "software", "game", "other", "movie", "series",
)
NUMBERING_KINDS = (None, "season_episode", "absolute", "volume", "date", "none")
PACK_SCOPES = (None, "single", "episode_batch", "volume", "season", "multi_season", "complete")
SPECIAL_KINDS = (None, "none", "ova", "special", "movie")
ADULT_KINDS = (None, "false", "true")


def lookup(table, value):
    """The entry for value, or None for 0 and for values the table lacks."""
    return table[value] if 0 <= value < len(table) else None


def field_key(value):
    """The origin field's key; values beyond the vocabulary keep their number
    so that a newer library's fields are not silently merged."""
    return FIELD_KEYS[value] if 0 <= value < len(FIELD_KEYS) else str(value)


def edition_label(value):
    """The edition's label; values beyond the table keep their number."""
    label = lookup(EDITION_LABELS, value)
    return label if label is not None else str(value)
