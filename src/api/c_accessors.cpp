// Indexed and list accessors of a C result. None can fail: a null result or
// an index out of range gives the neutral value.
#include "api/c_accessors.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/c_handles.hpp"

namespace quorvanite::capi {

namespace {

// Labels are static string literals, so their data is NUL-terminated.
const char* textOf(std::string_view label) {
    // Tests emptiness rather than the pointer, since an empty view may still carry a non-null one;
    // the C caller sees null for a value that has no label.
    return label.empty() ? nullptr : label.data();
}
// Takes the string by reference because the returned pointer points into the record itself: it
// stays good only while the result lives and the field is unchanged. An empty field reads as null,
// never as "".
const char* textOf(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

// An absent number and a stored 0 both come out as 0; rp_int_present tells them apart.
std::int32_t valueOf(const std::optional<std::int32_t>& number) {
    return number.value_or(0);
}

// The pointer to member picks which list of the record to measure, so the string lists and the
// edition list share one null check.
template <typename List>
std::size_t countOf(const rp_result* result, List ReleaseInfo::*list) {
    // The parentheses are required: .* binds more loosely than the member call, so without them
    // the compiler would look for size() on the member pointer.
    return result != nullptr ? (result->value.info.*list).size() : 0;
}

// Unlike textOf, this hands back an empty element as "" and not as null, so null means only a null
// result or an index past the end.
const char* stringAt(const rp_result* result, std::vector<std::string> ReleaseInfo::*list,
                     std::size_t index) {
    if (result == nullptr) return nullptr;
    const std::vector<std::string>& items = result->value.info.*list;
    // operator[] does no bounds check, so the comparison must come first. With two items, index 1
    // gives the second and index 2 gives null.
    return index < items.size() ? items[index].c_str() : nullptr;
}

}  // namespace

// Takes a reference, so a caller holding a handle must rule out null first, as rp_flag does. A new
// RP_FLAG_ constant reads as false until it has a case here.
bool flagOf(const ParseResult& result, int index) {
    const ReleaseInfo& info = result.info;
    switch (index) {
        case RP_FLAG_HAS_TITLE:
            return info.hasTitle;
        case RP_FLAG_PACK:
            return info.pack;
        case RP_FLAG_SPECIAL:
            return info.special;
        case RP_FLAG_COMPLETE:
            return info.complete;
        case RP_FLAG_REMUX:
            return info.remux;
        case RP_FLAG_PROPER:
            return info.proper;
        case RP_FLAG_REPACK:
            return info.repack;
        case RP_FLAG_TEN_BIT:
            return info.tenBit;
        case RP_FLAG_DUAL_AUDIO:
            return info.dualAudio;
        case RP_FLAG_MULTI_AUDIO:
            return info.multiAudio;
        case RP_FLAG_MULTI_SUBS:
            return info.multiSubs;
        case RP_FLAG_HARD_SUBS:
            return info.hardSubs;
        case RP_FLAG_ENGLISH_DUB:
            return info.englishDub;
        case RP_FLAG_LIGHT_ENCODE:
            return info.lightEncode;
        case RP_FLAG_AI_UPSCALE:
            return info.aiUpscale;
        case RP_FLAG_FALLBACK:
            return info.fallback;
        case RP_FLAG_ANIME:
            return info.anime;
        default:
            return false;
    }
}

// Ors in one constant for each format flag that is set, so a release with both hdr10 and
// dolbyVision reports RP_HDR_HDR10 | RP_HDR_DOLBY_VISION, and one with none reports 0.
std::uint32_t hdrFormatsOf(const ReleaseInfo& info) {
    std::uint32_t bits = 0;
    if (info.hdr10) bits |= RP_HDR_HDR10;
    if (info.dolbyVision) bits |= RP_HDR_DOLBY_VISION;
    if (info.hdr10Plus) bits |= RP_HDR_HDR10_PLUS;
    if (info.hlg) bits |= RP_HDR_HLG;
    return bits;
}

}  // namespace quorvanite::capi

using quorvanite::ReleaseInfo;

namespace {

// The record's number behind an RP_INT_ index; null for an index that names
// no optional number (the token count is not one).
const std::optional<std::int32_t>* numberAt(const ReleaseInfo& info, int index) {
    // Gives the field's address instead of its value, so that rp_int and rp_int_present share this
    // one table and cannot disagree about an index. The pointer is into the record and must not
    // outlive it.
    switch (index) {
        case RP_INT_YEAR:
            return &info.year;
        case RP_INT_SEASON:
            return &info.season;
        case RP_INT_SEASON_END:
            return &info.seasonEnd;
        case RP_INT_EPISODE:
            return &info.episode;
        case RP_INT_EPISODE_END:
            return &info.episodeEnd;
        case RP_INT_ABSOLUTE_EPISODE:
            return &info.absoluteEpisode;
        case RP_INT_EPISODE_COUNT:
            return &info.episodeCount;
        case RP_INT_ABSOLUTE_EPISODE_END:
            return &info.absoluteEpisodeEnd;
        case RP_INT_VOLUME:
            return &info.volume;
        case RP_INT_ISSUE:
            return &info.issue;
        case RP_INT_CHAPTER:
            return &info.chapter;
        default:
            // Differs from a pointer to an empty optional, which means a known index without a
            // value; callers must test the pointer before they look inside.
            return nullptr;
    }
}

}  // namespace

extern "C" {

// The caller never frees the returned text. Labels are static, but the other strings belong to the
// result, so treat every pointer as ending with the result, or with the batch that holds it.
const char* rp_str(const rp_result* result, int index) {
    using quorvanite::label;
    using quorvanite::capi::textOf;
    if (result == nullptr) return nullptr;
    const ReleaseInfo& info = result->value.info;
    switch (index) {
        case RP_STR_TITLE:
            return textOf(info.title);
        case RP_STR_SCREEN_SIZE:
            // Enumerated fields are turned into their label first and go through the string_view
            // overload of textOf; plain text fields use the std::string one.
            return textOf(label(info.screenSize));
        case RP_STR_SOURCE:
            return textOf(label(info.source));
        case RP_STR_PLATFORM:
            return textOf(info.platform);
        case RP_STR_VIDEO_CODEC:
            return textOf(label(info.videoCodec));
        case RP_STR_AUDIO_CODEC:
            return textOf(info.audioCodec);
        case RP_STR_HDR:
            return textOf(info.hdr);
        case RP_STR_EDITION:
            // Reads the record's single edition field; the separate list of editions is reached
            // through rp_edition_count and rp_edition_at.
            return textOf(label(info.edition));
        case RP_STR_RELEASE_GROUP:
            return textOf(info.releaseGroup);
        case RP_STR_CONTAINER:
            return textOf(info.container);
        case RP_STR_MEDIUM:
            return textOf(label(info.medium));
        case RP_STR_SUBTITLE_FORMAT:
            return textOf(label(info.subtitleFormat));
        case RP_STR_AUDIO_CHANNELS:
            return textOf(info.audioChannels);
        case RP_STR_AUDIO_PROFILE:
            return textOf(info.audioProfile);
        case RP_STR_ARTIST:
            return textOf(info.artist);
        case RP_STR_ALBUM:
            return textOf(info.album);
        case RP_STR_AUTHOR:
            return textOf(info.author);
        case RP_STR_VERSION:
            return textOf(info.version);
        case RP_STR_ARCHITECTURE:
            return textOf(info.architecture);
        default:
            return nullptr;
    }
}

int32_t rp_int(const rp_result* result, int index) {
    if (result == nullptr) return 0;
    // The token count sits in the analysis, not in the release info, so it is answered before
    // numberAt, which would give null for it and turn it into 0.
    if (index == RP_INT_TOKEN_COUNT) return result->value.analysis.tokenCount;
    const std::optional<std::int32_t>* number = numberAt(result->value.info, index);
    return number != nullptr ? quorvanite::capi::valueOf(*number) : 0;
}

// Settles what a 0 from rp_int means: a stored episode 0 gives 0 there and 1 here, while a missing
// episode gives 0 in both.
int rp_int_present(const rp_result* result, int index) {
    if (result == nullptr) return 0;
    // Any result has a token count, so it counts as present even when it is 0.
    if (index == RP_INT_TOKEN_COUNT) return 1;
    const std::optional<std::int32_t>* number = numberAt(result->value.info, index);
    return number != nullptr && number->has_value() ? 1 : 0;
}

float rp_certainty(const rp_result* result) {
    return result != nullptr ? result->value.info.certainty : 0.0f;
}

int rp_needs_review(const rp_result* result) {
    return result != nullptr && result->value.info.needsReview ? 1 : 0;
}

int rp_flag(const rp_result* result, int index) {
    // The null test short-circuits, so flagOf never gets a reference made from a null handle.
    return result != nullptr && quorvanite::capi::flagOf(result->value, index) ? 1 : 0;
}

uint32_t rp_hdr_formats(const rp_result* result) {
    return result != nullptr ? quorvanite::capi::hdrFormatsOf(result->value.info) : 0;
}

uint32_t rp_date_value(const rp_result* result) {
    // For 15 March 2024 the parts are 2024 = 0x07E8, month 3 and day 15, which pack to 0x0F0307E8.
    return result != nullptr ? quorvanite::capi::packedDate(result->value.info.airDate) : 0;
}

// Hands out the enumerator's own number, as the similar accessors below do, so renumbering the C++
// enumeration changes what C callers receive. The readable form is RP_STR_SCREEN_SIZE in rp_str.
int rp_screen_size(const rp_result* result) {
    return result != nullptr ? static_cast<int>(result->value.info.screenSize) : 0;
}
int rp_source(const rp_result* result) {
    return result != nullptr ? static_cast<int>(result->value.info.source) : 0;
}
int rp_video_codec_value(const rp_result* result) {
    return result != nullptr ? static_cast<int>(result->value.info.videoCodec) : 0;
}
int rp_medium(const rp_result* result) {
    return result != nullptr ? static_cast<int>(result->value.info.medium) : 0;
}
int rp_subtitle_format_value(const rp_result* result) {
    return result != nullptr ? static_cast<int>(result->value.info.subtitleFormat) : 0;
}
// This kind has no label in rp_str; its confidence is read from rp_verdict_confidence with
// RP_VERDICT_CONTENT.
int rp_content(const rp_result* result) {
    return result != nullptr ? static_cast<int>(result->value.info.contentKind) : 0;
}
int rp_numbering(const rp_result* result) {
    return result != nullptr ? static_cast<int>(result->value.info.numberingKind) : 0;
}
int rp_pack(const rp_result* result) {
    return result != nullptr ? static_cast<int>(result->value.info.packScope) : 0;
}
int rp_special(const rp_result* result) {
    return result != nullptr ? static_cast<int>(result->value.info.specialKind) : 0;
}
int rp_adult(const rp_result* result) {
    return result != nullptr ? static_cast<int>(result->value.info.adultKind) : 0;
}
// Reads the same field as rp_flag with RP_FLAG_ANIME, so the two must stay in step.
int rp_anime(const rp_result* result) {
    return result != nullptr && result->value.info.anime ? 1 : 0;
}

// A null result, an unknown index and a verdict of zero confidence all give 0.0f, so the return
// value alone does not show which one occurred.
float rp_verdict_confidence(const rp_result* result, int index) {
    if (result == nullptr) return 0.0f;
    const ReleaseInfo& info = result->value.info;
    switch (index) {
        case RP_VERDICT_CONTENT:
            return info.contentConfidence;
        case RP_VERDICT_ADULT:
            return info.adultConfidence;
        case RP_VERDICT_NUMBERING:
            return info.numberingConfidence;
        case RP_VERDICT_PACK:
            return info.packConfidence;
        case RP_VERDICT_SPECIAL:
            return info.specialConfidence;
        case RP_VERDICT_ANIME:
            return info.animeConfidence;
        default:
            return 0.0f;
    }
}

size_t rp_edition_count(const rp_result* result) {
    return quorvanite::capi::countOf(result, &ReleaseInfo::editions);
}

// Editions are enumerators, not strings, so stringAt cannot serve them. Loop below
// rp_edition_count instead of stopping at a 0, which is also the out-of-range answer.
int rp_edition_at(const rp_result* result, size_t index) {
    if (result == nullptr || index >= result->value.info.editions.size()) return 0;
    return static_cast<int>(result->value.info.editions[index]);
}

size_t rp_alternative_title_count(const rp_result* result) {
    return quorvanite::capi::countOf(result, &ReleaseInfo::alternativeTitles);
}
// Indexes run from 0 to the matching count minus one, in the order the record holds them. The text
// belongs to the result, as with the other list accessors below.
const char* rp_alternative_title_at(const rp_result* result, size_t index) {
    return quorvanite::capi::stringAt(result, &ReleaseInfo::alternativeTitles, index);
}
// Counts the releaseGroups list, a field apart from the single releaseGroup that rp_str reports.
size_t rp_release_group_count(const rp_result* result) {
    return quorvanite::capi::countOf(result, &ReleaseInfo::releaseGroups);
}
const char* rp_release_group_at(const rp_result* result, size_t index) {
    return quorvanite::capi::stringAt(result, &ReleaseInfo::releaseGroups, index);
}
// Covers audio languages only; subtitle languages have their own pair of functions below.
size_t rp_language_count(const rp_result* result) {
    return quorvanite::capi::countOf(result, &ReleaseInfo::audioLanguages);
}
const char* rp_language_at(const rp_result* result, size_t index) {
    return quorvanite::capi::stringAt(result, &ReleaseInfo::audioLanguages, index);
}
size_t rp_subtitle_language_count(const rp_result* result) {
    return quorvanite::capi::countOf(result, &ReleaseInfo::subtitleLanguages);
}
const char* rp_subtitle_language_at(const rp_result* result, size_t index) {
    return quorvanite::capi::stringAt(result, &ReleaseInfo::subtitleLanguages, index);
}

}  // extern "C"
