// The flat view of a C result and its origin records.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "api/c_accessors.hpp"
#include "api/c_handles.hpp"

namespace {

using quorvanite::FieldOrigin;
using quorvanite::ParseResult;
using quorvanite::ReleaseInfo;

// Maps an empty string to null, so C callers test the pointer instead of the length. A non-null
// pointer is borrowed from the record's own string: it dangles once the result is freed or that
// string changes.
const char* viewText(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

// An absent number reads as 0, the same as a recorded 0, such as season 0. The view's present
// bits, built by presentBits, tell the two apart.
std::int32_t viewNumber(const std::optional<std::int32_t>& number) {
    return number.value_or(0);
}

std::uint32_t viewCount(std::size_t count) {
    return static_cast<std::uint32_t>(count);
}

// Keeps the low eight bits of an enumerator's value, so an enumeration shown in the view must keep
// its values within 0 to 255, or two of them would read alike.
template <typename Enumeration>
std::uint8_t viewByte(Enumeration value) {
    return static_cast<std::uint8_t>(value);
}

// A number the mapping recorded and later cleared still counts as known.
std::uint32_t presentBits(const ReleaseInfo& info) {
    std::uint32_t bits = 0;
    // The position in this array is the bit number: year is bit 0, season bit 1, episode bit 3,
    // episodeCount bit 7. A record with just a season and an episode gives 2 + 8 = 10. Reordering
    // the entries changes what C callers read, and the order has to agree with the RP_PRESENT_
    // constants used below.
    const std::optional<std::int32_t>* numbers[] = {
        &info.year,       &info.season,          &info.seasonEnd,          &info.episode,
        &info.episodeEnd, &info.absoluteEpisode, &info.absoluteEpisodeEnd, &info.episodeCount};
    for (std::uint32_t bit = 0; bit < 8; ++bit)
        if (numbers[bit]->has_value()) bits |= 1u << bit;
    for (const FieldOrigin& origin : info.origins) {
        // An origin without a value says nothing was recorded, so it sets no bit.
        if (origin.value.empty()) continue;
        // Adds bits for numbers that are empty by now but still have an origin. If info.year is
        // empty and a year origin holds "2019", the year bit is set while the view's year reads 0.
        switch (origin.field) {
            case quorvanite::Field::year:
                bits |= RP_PRESENT_YEAR;
                break;
            case quorvanite::Field::season:
                bits |= RP_PRESENT_SEASON;
                break;
            case quorvanite::Field::episode:
                bits |= RP_PRESENT_EPISODE;
                break;
            case quorvanite::Field::absoluteEpisode:
                bits |= RP_PRESENT_ABSOLUTE_EPISODE;
                break;
            // Range ends and the episode count get their bit from the optional alone.
            default:
                break;
        }
    }
    return bits;
}

// Packs the flags into one word, the flag's index being its bit number, so index 3 contributes 8.
// The loop includes both end constants and needs the indexes between them to be contiguous and
// below 32.
std::uint32_t flagBits(const ParseResult& result) {
    std::uint32_t bits = 0;
    for (int index = RP_FLAG_HAS_TITLE; index <= RP_FLAG_ANIME; ++index)
        if (quorvanite::capi::flagOf(result, index)) bits |= 1u << index;
    return bits;
}

// Unlike viewText, value and text are non-null here: an empty string comes out as "". Both
// pointers borrow from the origin and last only as long as it stays unchanged in the result.
void fillOrigin(const FieldOrigin& origin, rp_origin& out) {
    out.field = static_cast<std::uint32_t>(origin.field);
    out.value = origin.value.c_str();
    out.text = origin.text.c_str();
    out.begin = origin.begin;
    out.end = origin.end;
    out.confidence = origin.confidence;
    out.unresolved = origin.unresolved ? 1 : 0;
}

}  // namespace

extern "C" {

// A null result counts as zero origins, so a loop over the count simply does not run.
size_t rp_origin_count(const rp_result* result) {
    return result != nullptr ? result->value.info.origins.size() : 0;
}

int rp_origin_at(const rp_result* result, size_t index, rp_origin* out) {
    // The index is unsigned, so one upper bound check is enough. On an error, out is left as it
    // was.
    if (result == nullptr || out == nullptr || index >= result->value.info.origins.size())
        return RP_ERROR_ARGUMENT;
    fillOrigin(result->value.info.origins[index], *out);
    return RP_OK;
}

size_t rp_origins_fill(const rp_result* result, rp_origin* out, size_t capacity) {
    if (result == nullptr || out == nullptr) return 0;
    const auto& origins = result->value.info.origins;
    // Copies what fits and returns the number written, not the number available: with 5 origins
    // and a capacity of 3 it returns 3. Compare with rp_origin_count to notice a short buffer;
    // entries past the returned count are untouched.
    const std::size_t count = std::min(origins.size(), capacity);
    for (std::size_t i = 0; i < count; ++i) fillOrigin(origins[i], out[i]);
    return count;
}

int rp_view(const rp_result* result, rp_release_view* out) {
    if (result == nullptr || out == nullptr) return RP_ERROR_ARGUMENT;
    const ReleaseInfo& info = result->value.info;
    // Built in a zeroed local and copied out in one assignment at the end, so a field that gets no
    // value below reads as 0 or null instead of stack contents.
    rp_release_view view{};
    view.title = viewText(info.title);
    view.episode_title = viewText(info.episodeTitle);
    view.franchise_prefix = viewText(info.franchisePrefix);
    view.platform = viewText(info.platform);
    view.audio_codec = viewText(info.audioCodec);
    view.audio_channels = viewText(info.audioChannels);
    view.audio_profile = viewText(info.audioProfile);
    view.hdr = viewText(info.hdr);
    view.container = viewText(info.container);
    view.year = viewNumber(info.year);
    view.season = viewNumber(info.season);
    view.season_end = viewNumber(info.seasonEnd);
    view.episode = viewNumber(info.episode);
    view.episode_end = viewNumber(info.episodeEnd);
    view.absolute_episode = viewNumber(info.absoluteEpisode);
    view.absolute_episode_end = viewNumber(info.absoluteEpisodeEnd);
    view.episode_count = viewNumber(info.episodeCount);
    view.token_count = result->value.analysis.tokenCount;
    view.revision = info.revision;
    view.real_count = info.realCount;
    view.screen_size = viewByte(info.screenSize);
    view.source = viewByte(info.source);
    view.video_codec = viewByte(info.videoCodec);
    view.medium = viewByte(info.medium);
    view.content_kind = viewByte(info.contentKind);
    view.numbering_kind = viewByte(info.numberingKind);
    view.special_kind = viewByte(info.specialKind);
    view.adult_kind = viewByte(info.adultKind);
    view.pack_scope = viewByte(info.packScope);
    view.subtitle_format = viewByte(info.subtitleFormat);
    view.has_title = info.hasTitle ? 1 : 0;
    view.pack = info.pack ? 1 : 0;
    view.special = info.special ? 1 : 0;
    view.fallback = info.fallback ? 1 : 0;
    view.air_date = {info.airDate.year, info.airDate.month, info.airDate.day};
    view.content_confidence = info.contentConfidence;
    view.adult_confidence = info.adultConfidence;
    view.numbering_confidence = info.numberingConfidence;
    view.pack_confidence = info.packConfidence;
    view.special_confidence = info.specialConfidence;
    view.anime_confidence = info.animeConfidence;
    // Lists appear by size only. The origins behind origin_count are fetched with rp_origin_at or
    // rp_origins_fill.
    view.edition_count = viewCount(info.editions.size());
    view.release_group_count = viewCount(info.releaseGroups.size());
    view.language_count = viewCount(info.audioLanguages.size());
    view.subtitle_language_count = viewCount(info.subtitleLanguages.size());
    view.alternative_title_count = viewCount(info.alternativeTitles.size());
    view.origin_count = viewCount(info.origins.size());
    // Takes the whole parse result, not just info, because flagOf reads its flags from there.
    view.flags = flagBits(result->value);
    view.hdr_formats = quorvanite::capi::hdrFormatsOf(info);
    view.present = presentBits(info);
    *out = view;
    return RP_OK;
}

}  // extern "C"
