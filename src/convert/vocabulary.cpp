// Texts of the enumerations. Each table is indexed by the enumeration value;
// a default string_view in slot 0 gives the empty, null view for "not known".
#include "quorvanite/vocabulary.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace quorvanite {
namespace {

using namespace std::string_view_literals;

// The array size is left to deduction so that the assertions below can count the rows; with a size
// written out, a forgotten row would silently become an empty view. Deduction needs one element
// type throughout, hence the "sv" suffix on each literal.
constexpr std::array resolutionLabels{std::string_view{}, "480p"sv,  "720p"sv, "1080p"sv,
                                      "1440p"sv,          "2160p"sv, "4320p"sv};

// Rows follow the enumeration's values, read left to right across the lines: "WEB" sits in slot
// 10, apart from "WEB-DL" in slot 2 and "WEBRip" in slot 3.
constexpr std::array sourceLabels{
    std::string_view{}, "BluRay"sv, "WEB-DL"sv, "WEBRip"sv, "HDTV"sv, "DVD"sv, "CAM"sv,
    "Screener"sv,       "DCP"sv,    "Film"sv,   "WEB"sv,    "HDRip"sv};

constexpr std::array videoCodecLabels{
    std::string_view{}, "AV1"sv, "HEVC"sv, "H.264"sv, "XviD"sv,     "MPEG-2"sv, "VP9"sv,
    "VC-1"sv,           "WMV"sv, "VVC"sv,  "VP8"sv,   "RealVideo"sv};

constexpr std::array mediumLabels{std::string_view{}, "video"sv,    "music"sv,    "audiobook"sv,
                                  "book"sv,           "comic"sv,    "software"sv, "game"sv,
                                  "image"sv,          "subtitle"sv, "archive"sv};

constexpr std::array subtitleFormatLabels{
    std::string_view{}, "SRT"sv, "ASS"sv, "VOBSUB"sv, "PGS"sv, "VTT"sv, "SMI"sv};

// The order is that of the enumeration, not of the alphabet or of meaning, so a new row goes where
// its enumerator stands.
constexpr std::array editionLabels{
    std::string_view{},
    "IMAX"sv,
    "Criterion"sv,
    "Open Matte"sv,
    "Remastered"sv,
    "Unrated"sv,
    "Uncut"sv,
    "Uncensored"sv,
    "Special Edition"sv,
    "Deluxe"sv,
    "Redux"sv,
    "Extended"sv,
    "Director's Cut"sv,
    "Final Cut"sv,
    "Theatrical"sv,
    "Despecialized"sv,
    "Assembly Cut"sv,
    "Anniversary"sv,
    "Signature"sv,
    "Imperial"sv,
    "Diamond"sv,
    "2in1"sv,
    "Preair"sv,
    "Internal"sv,
    "Limited"sv,
    "Untouched"sv,
    "Dirfix"sv,
    "Custom"sv,
    "Widescreen"sv,
    "Download"sv,
    "Retail"sv,
    "Collector"sv,
    "Final"sv,
    "Original"sv,
    "Fix"sv,
    "Complete Edition"sv,
    "Unabridged"sv,
    "Re-encode"sv,
    "Numbered Edition"sv,
    "Regional"sv,
    "High Quality"sv,
    "Ultimate"sv,
    "Censored"sv,
    "Fan Edit"sv,
    "Bootleg"sv,
    "Unofficial"sv,
    "Bonus"sv,
    "Festival"sv,
    "Multi-Disc"sv,
    "Alternate Cut"sv,
    "Shortened"sv,
    "Leaked"sv,
    "Colorized"sv,
    "Fullscreen"sv,
    "Standard"sv,
    "Creditless"sv,
    "Re-recorded"sv,
    "Commentary"sv,
    "Explicit"sv,
    "Reissue"sv,
    "Original Aspect Ratio"sv,
    "Restored"sv,
};

// Slot 0 is a real field here, so no row is empty and an empty result can only come from a value
// outside the table.
constexpr std::array fieldKeys{
    "title"sv,
    "subtitle"sv,
    "alternate_title"sv,
    "episode_title"sv,
    "year"sv,
    "air_date"sv,
    "season"sv,
    "episode"sv,
    "absolute_episode"sv,
    "pack_marker"sv,
    "special_marker"sv,
    "quality"sv,
    "release_source"sv,
    "platform"sv,
    "edition"sv,
    "codec"sv,
    "hdr"sv,
    "bit_depth"sv,
    "remux"sv,
    "proper"sv,
    "repack"sv,
    "ai_upscale"sv,
    "hybrid"sv,
    "light_encode"sv,
    "three_d"sv,
    "downscaled"sv,
    "audio"sv,
    "audio_language"sv,
    "subtitle_language"sv,
    "dual_audio"sv,
    "multi_audio"sv,
    "multi_subs"sv,
    "english_dub"sv,
    "hard_subs"sv,
    "subtitle_format"sv,
    "release_group"sv,
    "site_banner"sv,
    "tracker_tag"sv,
    "container"sv,
    "crc32"sv,
    "medium"sv,
    "content_kind"sv,
    "adult_kind"sv,
    "numbering_kind"sv,
    "pack_scope"sv,
    "special_kind"sv,
    "franchise_prefix"sv,
    "artist"sv,
    "album"sv,
    "author"sv,
    "version"sv,
    "architecture"sv,
    "volume"sv,
    "issue"sv,
    "chapter"sv,
};

// Slot 0 holds a word instead of an empty view, and `spanTypeName` also uses it as its fallback.
// Some keys are spelled as in `fieldKeys`, but the slots differ: "year" is 4 there and 8 here, so
// an index must not be carried from one table to the other.
constexpr std::array spanTypeKeys{
    "unknown"sv,
    "MAIN"sv,
    "ALT"sv,
    "subtitle_part"sv,
    "franchise_prefix"sv,
    "episode_title"sv,
    "pack_marker"sv,
    "special_marker"sv,
    "year"sv,
    "edition"sv,
    "resolution"sv,
    "frame_size"sv,
    "source_type"sv,
    "platform"sv,
    "codec"sv,
    "bit_depth"sv,
    "hdr"sv,
    "audio_codec"sv,
    "audio_feature"sv,
    "audio_channels"sv,
    "audio_language"sv,
    "subtitle_language"sv,
    "dual_audio_tag"sv,
    "hardsub_tag"sv,
    "release_group"sv,
    "site_banner"sv,
    "tracker_tag"sv,
    "season_marker"sv,
    "episode_marker"sv,
    "volume_marker"sv,
    "container"sv,
    "file_extension"sv,
    "size_tag"sv,
    "crc32"sv,
    "other"sv,
    "O"sv,
    "season_episode_marker"sv,
};

// The enumerations hold a byte, so any value up to 255 can arrive here.
static_assert(resolutionLabels.size() == static_cast<std::size_t>(ResolutionTier::p4320) + 1);
// These compare sizes only. Two rows swapped by mistake still compile and give each other's text,
// so the order has to be kept by hand. An enumerator added after the last one needs both a new row
// and its name in the assertion; otherwise the sizes still agree and the new value is answered as
// one outside the table.
static_assert(sourceLabels.size() == static_cast<std::size_t>(SourceKind::hdRip) + 1);
static_assert(videoCodecLabels.size() == static_cast<std::size_t>(VideoCodec::realVideo) + 1);
static_assert(mediumLabels.size() == static_cast<std::size_t>(MediumKind::archive) + 1);
static_assert(subtitleFormatLabels.size() == static_cast<std::size_t>(SubtitleFormat::smi) + 1);
static_assert(editionLabels.size() == static_cast<std::size_t>(EditionKind::restored) + 1);
static_assert(fieldKeys.size() == static_cast<std::size_t>(Field::chapter) + 1);
static_assert(spanTypeKeys.size() == static_cast<std::size_t>(SpanType::seasonEpisodeMarker) + 1);

// Shared by every table: the size is deduced from the argument, so the bound tested is always that
// of the table passed in. `outside` is returned as given for a value with no row.
template <typename Enumeration, std::size_t size>
std::string_view lookUp(const std::array<std::string_view, size>& table, Enumeration value,
                        std::string_view outside) noexcept {
    // The conversion to an unsigned type lets one comparison cover both ends of the range.
    const auto index = static_cast<std::size_t>(value);
    // With the seven resolution rows, index 6 gives "4320p" and index 7 gives `outside`. The rows
    // view string literals, so a returned text stays valid for the whole run and the caller need
    // not copy it.
    return index < size ? table[index] : outside;
}

}  // namespace

// "Not known" and a value outside the table give the same empty view, so a caller can't tell them
// apart by the text. Its data pointer is null, so it must not be handed on as a C string.
std::string_view label(ResolutionTier value) noexcept {
    return lookUp(resolutionLabels, value, {});
}
std::string_view label(SourceKind value) noexcept {
    return lookUp(sourceLabels, value, {});
}
std::string_view label(VideoCodec value) noexcept {
    return lookUp(videoCodecLabels, value, {});
}
std::string_view label(MediumKind value) noexcept {
    return lookUp(mediumLabels, value, {});
}
std::string_view label(SubtitleFormat value) noexcept {
    return lookUp(subtitleFormatLabels, value, {});
}
std::string_view label(EditionKind value) noexcept {
    return lookUp(editionLabels, value, {});
}

std::string_view fieldName(Field field) noexcept {
    return lookUp(fieldKeys, field, {});
}

// Unlike the labels, this never gives an empty text: a value of 200 fails the bound and comes back
// as "unknown", just as slot 0 does.
std::string_view spanTypeName(SpanType type) noexcept {
    return lookUp(spanTypeKeys, type, spanTypeKeys[0]);
}

}  // namespace quorvanite
