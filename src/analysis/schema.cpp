/*
 * Translates the class names of a model's schema into the library's enums. Each function picks the
 * enum for one kind of name and either searches its own constant table through lookUp or, for the
 * yes-or-no heads, asks truthOf. Matching is exact and case-sensitive, and a name that is not
 * listed gives the enum's zero value instead of an error. There is no shared mutable state, so
 * calls may come in any order and from any thread.
 */
#include "quorvanite/schema.hpp"

#include <cstddef>
#include <string_view>

namespace quorvanite::model::schema {

namespace {

// The names view string literals, which live as long as the program, so a table owns no memory.
template <typename Value>
struct Entry {
    std::string_view name;
    Value value;
};

// N is deduced from the table, so a new row needs no count changed. The search is linear and the
// first match wins, so a repeated name would hide the later row.
template <typename Value, std::size_t N>
Value lookUp(const Entry<Value> (&entries)[N], std::string_view name) noexcept {
    for (const Entry<Value>& entry : entries) {
        if (entry.name == name) return entry.value;
    }
    return Value{};
}

// The classes of the yes-or-no heads, in the three spellings a schema may use.
template <typename Value>
Value truthOf(std::string_view name) noexcept {
    // Keeps three answers apart: 1 for no, 2 for yes and 0 for a spelling not listed, so "0" gives
    // 1 and "no" gives 0. The casts require both enums used with it to number their values this
    // way.
    if (name == "false" || name == "False" || name == "0") return static_cast<Value>(1);
    if (name == "true" || name == "True" || name == "1") return static_cast<Value>(2);
    return Value{};
}

}  // namespace

// Spellings follow the schema, capitals included: "MAIN" matches and "main" does not. "O" and
// "other" are separate types. A lookup may walk the whole table, which is why NameSegmenter
// resolves its types once and keeps the result.
SpanType spanType(std::string_view name) noexcept {
    static constexpr Entry<SpanType> kSpanTypes[] = {
        {"MAIN", SpanType::main},
        {"ALT", SpanType::alt},
        {"subtitle_part", SpanType::subtitlePart},
        {"franchise_prefix", SpanType::franchisePrefix},
        {"episode_title", SpanType::episodeTitle},
        {"pack_marker", SpanType::packMarker},
        {"special_marker", SpanType::specialMarker},
        {"year", SpanType::year},
        {"edition", SpanType::edition},
        {"resolution", SpanType::resolution},
        {"frame_size", SpanType::frameSize},
        {"source_type", SpanType::sourceType},
        {"platform", SpanType::platform},
        {"codec", SpanType::codec},
        {"bit_depth", SpanType::bitDepth},
        {"hdr", SpanType::hdr},
        {"audio_codec", SpanType::audioCodec},
        {"audio_feature", SpanType::audioFeature},
        {"audio_channels", SpanType::audioChannels},
        {"audio_language", SpanType::audioLanguage},
        {"subtitle_language", SpanType::subtitleLanguage},
        {"dual_audio_tag", SpanType::dualAudioTag},
        {"hardsub_tag", SpanType::hardsubTag},
        {"release_group", SpanType::releaseGroup},
        {"site_banner", SpanType::siteBanner},
        {"tracker_tag", SpanType::trackerTag},
        {"season_marker", SpanType::seasonMarker},
        {"episode_marker", SpanType::episodeMarker},
        {"volume_marker", SpanType::volumeMarker},
        {"container", SpanType::container},
        {"file_extension", SpanType::fileExtension},
        {"size_tag", SpanType::sizeTag},
        {"crc32", SpanType::crc32},
        {"other", SpanType::other},
        {"O", SpanType::outside},
        {"season_episode_marker", SpanType::seasonEpisodeMarker},
    };
    return lookUp(kSpanTypes, name);
}

// Accepts the broad "movie" and "series" as well as the live-action and animated kinds; each keeps
// a value of its own and none is folded into another.
ContentKind contentKind(std::string_view name) noexcept {
    static constexpr Entry<ContentKind> kContentKinds[] = {
        {"live_action_movie", ContentKind::liveActionMovie},
        {"live_action_series", ContentKind::liveActionSeries},
        {"animated_movie", ContentKind::animatedMovie},
        {"animated_series", ContentKind::animatedSeries},
        {"music", ContentKind::music},
        {"book_document", ContentKind::bookDocument},
        {"comic_manga", ContentKind::comicManga},
        {"software", ContentKind::software},
        {"game", ContentKind::game},
        {"other", ContentKind::other},
        {"movie", ContentKind::movie},
        {"series", ContentKind::series},
    };
    return lookUp(kContentKinds, name);
}

// Shares its spellings with animeKind; only the return type keeps the two heads apart.
AdultKind adultKind(std::string_view name) noexcept {
    return truthOf<AdultKind>(name);
}

AnimeKind animeKind(std::string_view name) noexcept {
    return truthOf<AnimeKind>(name);
}

NumberingKind numberingKind(std::string_view name) noexcept {
    static constexpr Entry<NumberingKind> kNumberingKinds[] = {
        {"season_episode", NumberingKind::seasonEpisode},
        {"absolute", NumberingKind::absolute},
        {"volume", NumberingKind::volume},
        {"date", NumberingKind::date},
        {"none", NumberingKind::none},
    };
    return lookUp(kNumberingKinds, name);
}

// Whole names are compared, so "multi_season" never matches the "season" row. "volume" is also a
// numbering name, so the caller must choose the function by the head that the name came from.
PackScope packScope(std::string_view name) noexcept {
    static constexpr Entry<PackScope> kPackScopes[] = {
        {"single", PackScope::single},
        {"episode_batch", PackScope::episodeBatch},
        {"volume", PackScope::volume},
        {"season", PackScope::season},
        {"multi_season", PackScope::multiSeason},
        {"complete", PackScope::complete},
    };
    return lookUp(kPackScopes, name);
}

// "movie" here is a kind of special, unlike the "movie" of contentKind; separate tables let the
// same word stand for both.
SpecialKind specialKind(std::string_view name) noexcept {
    static constexpr Entry<SpecialKind> kSpecialKinds[] = {
        {"none", SpecialKind::none},
        {"ova", SpecialKind::ova},
        {"special", SpecialKind::special},
        {"movie", SpecialKind::movie},
    };
    return lookUp(kSpecialKinds, name);
}

}  // namespace quorvanite::model::schema
