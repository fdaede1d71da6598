/*
 * Turns one parsed record into a flat JSON object with guessit's keys, mostly by looking our
 * labels up in the generated tables. Where one of our values has several guessit spellings, the
 * release's own text decides: the origins of that key are folded to bare capitals and digits and
 * searched for each row's text. Values missing from a table mostly pass through unchanged. Tags
 * for "other" come from the source, editions, flags, origins and special kind, so they are
 * gathered in one list and written once near the end. The season, episode and date results then
 * decide the type.
 */
#include "guessit_json.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generated/guessit_table.hpp"

namespace quorvanite::cli {

namespace {

using Json = nlohmann::ordered_json;
namespace table = guessit_table;

// Upper-case ASCII letters and digits only, as the table's texts are written.
std::string folded(std::string_view text) {
    // Separators and bytes outside ASCII are dropped, so "Web-DL" and "web dl" both become "WEBDL"
    // and one table text matches either.
    std::string out;
    for (const char c : text) {
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += c;
        }
    }
    return out;
}

// The folded texts of the origins that a guessit key's rows look in.
std::string originText(const ReleaseInfo& r, std::string_view key) {
    // The texts are joined in origin order with nothing between them. An empty result can still
    // match a table row that has no text.
    std::string out;
    for (const FieldOrigin& origin : r.origins) {
        const std::string_view field = fieldName(origin.field);
        for (const table::Pair& row : table::originFields)
            if (row.ours == key && row.value == field) out += folded(origin.text);
    }
    return out;
}

template <typename Rows>
const table::Row* lookup(const Rows& rows, std::string_view value, std::string_view text) {
    // The first match wins and a row with an empty text matches any release, so such a row must
    // come after the rows of the same value that do have a text.
    for (const table::Row& row : rows)
        if (row.ours == value && (row.text.empty() || text.find(row.text) != std::string_view::npos))
            return &row;
    return nullptr;
}

// The table's value for ours, or an empty view when the table lacks it.
template <typename Pairs>
std::string_view find(const Pairs& pairs, std::string_view ours) {
    for (const table::Pair& pair : pairs)
        if (pair.ours == ours) return pair.value;
    return {};
}

// The table's value for ours, or ours itself.
template <typename Pairs>
std::string_view mapped(const Pairs& pairs, std::string_view ours) {
    // An empty value that the table lacks stays empty, and text() then leaves the key out.
    const std::string_view value = find(pairs, ours);
    return value.empty() ? ours : value;
}

// A single value as itself, several (without repeats) as a list.
void oneOrMany(Json& json, const char* key, const std::vector<std::string>& values) {
    // Repeats are dropped while the order of first appearance is kept, so two equal values give a
    // plain string and not a list of one.
    std::vector<std::string> unique;
    for (const std::string& value : values)
        if (std::find(unique.begin(), unique.end(), value) == unique.end()) unique.push_back(value);
    if (unique.empty()) return;
    if (unique.size() == 1) {
        json[key] = unique.front();
    } else {
        json[key] = unique;
    }
}

void text(Json& json, const char* key, std::string_view value) {
    if (!value.empty()) json[key] = value;
}

// A number, or every number of a rising range.
Json range(const std::optional<std::int32_t>& first, const std::optional<std::int32_t>& last) {
    // Null means no number, which the caller tests before writing a key. First 3 with last 5 gives
    // [3,4,5]; a last equal to or below the first is ignored and gives just 3.
    if (!first) return nullptr;
    if (last && *last > *first) {
        Json list = Json::array();
        for (std::int32_t n = *first; n <= *last; ++n) list.push_back(n);
        return list;
    }
    return *first;
}

bool flag(const ReleaseInfo& r, std::string_view name) {
    if (name == "proper") return r.proper;
    if (name == "repack") return r.repack;
    if (name == "remux") return r.remux;
    if (name == "complete") return r.complete;
    if (name == "hdr10") return r.hdr10;
    if (name == "dolby_vision") return r.dolbyVision;
    if (name == "ai_upscale") return r.aiUpscale;
    if (name == "dual_audio") return r.dualAudio;
    if (name == "hard_subs") return r.hardSubs;
    return false;  // the generator refuses other names
}

std::vector<std::string> languages(const std::vector<std::string>& codes, bool several) {
    std::vector<std::string> out;
    // Different codes may map to the same table value; oneOrMany() removes the repeats afterwards.
    for (const std::string& code : codes) out.emplace_back(mapped(table::languages, code));
    if (several) out.emplace_back(table::severalLanguages);
    return out;
}

std::string date(const ReleaseDate& d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buffer;
}

bool validDate(const ReleaseDate& d) {
    // February has 29 here and the leap year test below narrows it: 29 February passes for 2000
    // and 2024 but not for 1900 or 2023. The month is checked before it is used as an index.
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12) return false;
    if (d.day < 1 || d.day > days[d.month - 1]) return false;
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    return d.month != 2 || d.day <= 28 || leap;
}

// An origin with an empty value is a span the mapping could not read (a
// bracket taken for a checksum that is none).
std::string_view firstValue(const ReleaseInfo& r, Field field) {
    for (const FieldOrigin& origin : r.origins)
        if (origin.field == field && !origin.value.empty()) return origin.value;
    return {};
}

bool isSeriesKind(ContentKind kind) {
    return kind == ContentKind::liveActionSeries || kind == ContentKind::animatedSeries ||
           kind == ContentKind::series;
}

}  // namespace

Json guessitJson(const ReleaseInfo& r) {
    // The object keeps insertion order, so the order of the statements below is the order of the
    // keys in the output.
    Json json = Json::object();
    text(json, "title", r.title);
    oneOrMany(json, "alternative_title", r.alternativeTitles);
    if (r.year) json["year"] = *r.year;

    Json season = range(r.season, r.seasonEnd);
    Json episode = range(r.episode, r.episodeEnd);
    Json absolute = range(r.absoluteEpisode, r.absoluteEpisodeEnd);
    // With only an absolute number, say 37, the swap writes "episode": 37 and leaves absolute
    // null, so no "absolute_episode" follows. With both present, each keeps its own key.
    if (episode.is_null() && !absolute.is_null()) std::swap(episode, absolute);  // guessit's anime episode
    if (!season.is_null()) json["season"] = season;
    if (!episode.is_null()) json["episode"] = episode;
    if (!absolute.is_null()) json["absolute_episode"] = absolute;
    text(json, "episode_title", r.episodeTitle);
    // An impossible date is left out and also does not count towards the episode type below.
    const bool dated = r.airDate.year != 0 && validDate(r.airDate);
    if (dated) json["date"] = date(r.airDate);

    std::vector<std::string> other;
    std::vector<std::string> editions;
    std::string episodeDetails;
    if (const std::string_view size = label(r.screenSize); !size.empty()) {
        const table::Row* row = lookup(table::screenSize, size, originText(r, "screen_size"));
        json["screen_size"] = row ? row->value : size;
    }
    if (const std::string_view source = label(r.source); !source.empty()) {
        const table::Row* row = lookup(table::source, source, originText(r, "source"));
        if (row == nullptr) {
            json["source"] = source;
        } else {
            // A row may have an empty value: the "source" key is then left out, but its extra tags
            // still reach "other".
            text(json, "source", row->value);
            for (const std::string_view tag : {row->extra, row->extra2})
                if (!tag.empty()) other.emplace_back(tag);
        }
    }
    if (const std::string_view codec = label(r.videoCodec); !codec.empty()) {
        const table::Row* row = lookup(table::videoCodec, codec, originText(r, "video_codec"));
        json["video_codec"] = row ? row->value : codec;
    }
    // A bit depth read from the name goes before the tenBit flag, which only fills in when no
    // origin has a value.
    std::string_view depth = firstValue(r, Field::bitDepth);
    if (depth.empty() && r.tenBit) depth = "10bit";
    text(json, "color_depth", mapped(table::colorDepth, depth));

    std::vector<std::string> codecs;
    std::string_view profile;
    if (!r.audioCodec.empty()) {
        const table::Row* row = lookup(table::audioCodec, r.audioCodec, originText(r, "audio_codec"));
        codecs.emplace_back(row ? row->value : std::string_view(r.audioCodec));
        // The profile comes from the codec's table row, so a codec the table lacks gives no
        // "audio_profile".
        if (row) profile = row->extra;
    }
    // The record's audio profile can stand for a codec of its own, which turns "audio_codec" into
    // a list of two when it differs from the first.
    if (const std::string_view extra = find(table::audioProfileCodec, r.audioProfile); !extra.empty())
        codecs.emplace_back(extra);
    oneOrMany(json, "audio_codec", codecs);
    text(json, "audio_channels", mapped(table::audioChannels, r.audioChannels));
    text(json, "audio_profile", profile);

    for (const EditionKind edition : r.editions) {
        const std::string_view name = label(edition);
        // Unlike lookup(), this loop runs on, so the last matching row counts. An edition the
        // table lacks is kept as an edition under our own label.
        const table::Keyed* found = nullptr;
        for (const table::Keyed& row : table::editions)
            if (row.ours == name) found = &row;
        if (found == nullptr || found->key == "edition") {
            editions.emplace_back(found ? found->value : name);
        } else {
            other.emplace_back(found->value);
        }
    }
    for (const table::Pair& pair : table::otherFlags)
        if (flag(r, pair.ours)) other.emplace_back(pair.value);
    // the flags the C interface lacks come from the origins, as in Python
    for (const table::Row& row : table::otherOrigins) {
        // Each row adds its tag at most once, however many origins match. A row with an empty text
        // matches any origin of its field.
        const bool found = std::any_of(r.origins.begin(), r.origins.end(), [&](const FieldOrigin& origin) {
            return fieldName(origin.field) == row.ours &&
                   folded(origin.text).find(row.text) != std::string::npos;
        });
        if (found) other.emplace_back(row.value);
    }
    if (r.special) {
        const std::string_view kind = r.specialKind == SpecialKind::ova       ? "ova"
                                      : r.specialKind == SpecialKind::special ? "special"
                                      : r.specialKind == SpecialKind::none    ? "none"
                                      : r.specialKind == SpecialKind::movie   ? "movie"
                                                                              : "";
        // All rows of the kind are applied, so one kind can give both an "other" tag and the
        // episode details.
        for (const table::Keyed& row : table::specialKinds) {
            if (row.ours != kind) continue;
            if (row.key == "other") {
                other.emplace_back(row.value);
            } else {
                episodeDetails = row.value;
            }
        }
    }
    // Both lists are complete only here; writing them earlier would lose the later tags.
    oneOrMany(json, "edition", editions);
    oneOrMany(json, "other", other);
    text(json, "episode_details", episodeDetails);
    // multiAudio also follows from three languages; guessit's "mul" only from a tag
    const bool taggedMulti = r.multiAudio && r.audioLanguages.size() < 3;
    oneOrMany(json, "language", languages(r.audioLanguages, taggedMulti));
    oneOrMany(json, "subtitle_language", languages(r.subtitleLanguages, r.multiSubs));
    text(json, "release_group", r.releaseGroup);
    text(json, "website", firstValue(r, Field::siteBanner));
    text(json, "crc32", firstValue(r, Field::crc32));
    text(json, "container", r.container);
    // This reads episode after the swap above, so an absolute number alone also makes an episode.
    // Without a number, a date or a series kind, the type is "movie".
    const bool series = !season.is_null() || !episode.is_null() || dated || isSeriesKind(r.contentKind);
    json["type"] = series ? "episode" : "movie";
    return json;
}

}  // namespace quorvanite::cli
