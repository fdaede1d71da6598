// Keys and labels of the library's enumerations that the C interface gives
// only as numbers: origin fields and editions of the edition list (the
// verdict classes are looked up in lib/records.js). Each table is indexed by
// the enumeration's value.
#pragma once

#include <cstddef>
#include <string>

namespace quorvanite_node {

inline constexpr const char* kFieldKeys[] = {
    "title", "subtitle", "alternate_title", "episode_title", "year", "air_date", "season", "episode",
    "absolute_episode", "pack_marker", "special_marker", "quality", "release_source", "platform", "edition",
    "codec", "hdr", "bit_depth", "remux", "proper", "repack", "ai_upscale", "hybrid", "light_encode", "three_d",
    "downscaled", "audio", "audio_language", "subtitle_language", "dual_audio", "multi_audio", "multi_subs",
    "english_dub", "hard_subs", "subtitle_format", "release_group", "site_banner", "tracker_tag", "container",
    "crc32", "medium", "content_kind", "adult_kind", "numbering_kind", "pack_scope", "special_kind",
    "franchise_prefix", "artist", "album", "author", "version", "architecture", "volume", "issue", "chapter",
};

// Field values of the numbers whose recorded-then-cleared state the view's
// present word also marks.
enum FieldValue : unsigned { kFieldYear = 4, kFieldSeason = 6, kFieldEpisode = 7, kFieldAbsoluteEpisode = 8 };

inline constexpr const char* kEditionLabels[] = {
    nullptr, "IMAX", "Criterion", "Open Matte", "Remastered", "Unrated", "Uncut", "Uncensored", "Special Edition",
    "Deluxe", "Redux", "Extended", "Director's Cut", "Final Cut", "Theatrical", "Despecialized", "Assembly Cut",
    "Anniversary", "Signature", "Imperial", "Diamond", "2in1", "Preair", "Internal", "Limited", "Untouched",
    "Dirfix", "Custom", "Widescreen", "Download", "Retail", "Collector", "Final", "Original", "Fix",
    "Complete Edition", "Unabridged", "Re-encode", "Numbered Edition", "Regional", "High Quality", "Ultimate",
    "Censored", "Fan Edit", "Bootleg", "Unofficial", "Bonus", "Festival", "Multi-Disc", "Alternate Cut",
    "Shortened", "Leaked", "Colorized", "Fullscreen", "Standard", "Creditless", "Re-recorded", "Commentary",
    "Explicit", "Reissue", "Original Aspect Ratio", "Restored",
};

// The entry for a value, or null for 0 and for values the table lacks.
template <std::size_t N>
const char* lookup(const char* const (&table)[N], long value) {
    return value >= 0 && static_cast<std::size_t>(value) < N ? table[value] : nullptr;
}

// Values beyond a table keep their number, so that a newer library's entries
// are not silently merged into one.
template <std::size_t N>
std::string keyOrNumber(const char* const (&table)[N], long value) {
    const char* key = lookup(table, value);
    return key ? std::string(key) : std::to_string(value);
}

}  // namespace quorvanite_node
