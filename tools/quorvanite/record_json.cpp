#include "record_json.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorvanite::cli {

namespace {

// A float as the shortest decimal that reads back as the same float, so that
// 0.98f is written 0.98 and not 0.9800000190734863. JSON has no NaN.
Json decimal(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    if (error != std::errc()) return static_cast<double>(value);
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

// Keys of the verdict classes, as the vocabulary spells them.
const char* contentKey(ContentKind value) {
    static const char* const keys[] = {"",
                                       "live_action_movie",
                                       "live_action_series",
                                       "animated_movie",
                                       "animated_series",
                                       "music",
                                       "book_document",
                                       "comic_manga",
                                       "software",
                                       "game",
                                       "other",
                                       "movie",
                                       "series"};
    const auto index = static_cast<std::size_t>(value);
    return index < std::size(keys) ? keys[index] : "";
}

const char* numberingKey(NumberingKind value) {
    static const char* const keys[] = {"", "season_episode", "absolute", "volume", "date", "none"};
    const auto index = static_cast<std::size_t>(value);
    return index < std::size(keys) ? keys[index] : "";
}

const char* packKey(PackScope value) {
    static const char* const keys[] = {"",       "single",       "episode_batch", "volume",
                                       "season", "multi_season", "complete"};
    const auto index = static_cast<std::size_t>(value);
    return index < std::size(keys) ? keys[index] : "";
}

const char* specialKey(SpecialKind value) {
    static const char* const keys[] = {"", "none", "ova", "special", "movie"};
    const auto index = static_cast<std::size_t>(value);
    return index < std::size(keys) ? keys[index] : "";
}

const char* adultKey(AdultKind value) {
    return value == AdultKind::no ? "false" : value == AdultKind::yes ? "true" : "";
}

void text(Json& json, const char* key, std::string_view value) {
    if (!value.empty()) json[key] = value;
}

void number(Json& json, const char* key, const std::optional<std::int32_t>& value) {
    if (value) json[key] = *value;
}

void flag(Json& json, const char* key, bool value) {
    if (value) json[key] = true;
}

void list(Json& json, const char* key, const std::vector<std::string>& values) {
    if (!values.empty()) json[key] = values;
}

// Fields that only origin records carry: the first recorded value, or its
// text when the value came out empty.
void fromOrigin(Json& json, const char* key, const ReleaseInfo& info, Field field) {
    const FieldOrigin* origin = originOf(info, field);
    if (origin == nullptr) return;
    text(json, key, origin->value.empty() ? origin->text : origin->value);
}

std::string airDate(const ReleaseDate& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

Json confidences(const ReleaseInfo& info, const Analysis& analysis) {
    Json json = Json::object();
    const auto add = [&](const char* key, const SegmentedField& verdict, float confidence) {
        if (!verdict.label.empty()) json[key] = decimal(confidence);
    };
    add("content_kind", analysis.contentKindVerdict, info.contentConfidence);
    add("adult_kind", analysis.adultVerdict, info.adultConfidence);
    add("numbering_kind", analysis.numberingKindVerdict, info.numberingConfidence);
    add("pack_scope", analysis.packScopeVerdict, info.packConfidence);
    add("special_kind", analysis.specialKindVerdict, info.specialConfidence);
    add("anime", analysis.animeVerdict, info.animeConfidence);
    return json;
}

Json originsJson(const ReleaseInfo& info) {
    Json list = Json::array();
    for (const FieldOrigin& origin : info.origins) {
        Json record;
        record["field"] = fieldName(origin.field);
        record["value"] = origin.value;
        record["text"] = origin.text;
        record["begin"] = origin.begin;
        record["end"] = origin.end;
        record["confidence"] = decimal(origin.confidence);
        record["unresolved"] = origin.unresolved;
        list.push_back(std::move(record));
    }
    return list;
}

}  // namespace

Json recordJson(std::string_view name, const ParseResult& result, bool origins) {
    const ReleaseInfo& r = result.info;
    Json json;
    json["name"] = name;
    text(json, "title", r.title);
    list(json, "alternate_title", r.alternativeTitles);
    text(json, "episode_title", r.episodeTitle);
    text(json, "franchise_prefix", r.franchisePrefix);
    number(json, "year", r.year);
    if (r.airDate.year != 0) json["air_date"] = airDate(r.airDate);
    number(json, "season", r.season);
    number(json, "season_end", r.seasonEnd);
    number(json, "episode", r.episode);
    number(json, "episode_end", r.episodeEnd);
    number(json, "episode_count", r.episodeCount);
    number(json, "absolute_episode", r.absoluteEpisode);
    number(json, "absolute_episode_end", r.absoluteEpisodeEnd);
    text(json, "quality", label(r.screenSize));
    text(json, "release_source", label(r.source));
    text(json, "platform", r.platform);
    text(json, "codec", label(r.videoCodec));
    if (const FieldOrigin* depth = originOf(r, Field::bitDepth); depth != nullptr && !depth->value.empty())
        json["bit_depth"] = depth->value;
    else if (r.tenBit)
        json["bit_depth"] = "10bit";
    text(json, "hdr", r.hdr);
    std::vector<std::string> hdrFormats;
    if (r.hdr10) hdrFormats.emplace_back("HDR10");
    if (r.dolbyVision) hdrFormats.emplace_back("DV");
    if (r.hdr10Plus) hdrFormats.emplace_back("HDR10+");
    if (r.hlg) hdrFormats.emplace_back("HLG");
    list(json, "hdr_formats", hdrFormats);
    text(json, "audio", r.audioCodec);
    text(json, "audio_channels", r.audioChannels);
    text(json, "audio_profile", r.audioProfile);
    list(json, "audio_language", r.audioLanguages);
    list(json, "subtitle_language", r.subtitleLanguages);
    text(json, "subtitle_format", label(r.subtitleFormat));
    text(json, "edition", label(r.edition));
    if (!r.editions.empty()) {
        Json editions = Json::array();
        for (EditionKind edition : r.editions) editions.push_back(label(edition));
        json["editions"] = std::move(editions);
    }
    text(json, "release_group", r.releaseGroup);
    list(json, "release_groups", r.releaseGroups);
    text(json, "container", r.container);
    text(json, "medium", label(r.medium));
    fromOrigin(json, "crc32", r, Field::crc32);
    fromOrigin(json, "site_banner", r, Field::siteBanner);
    fromOrigin(json, "tracker_tag", r, Field::trackerTag);
    if (r.revision != 1) json["revision"] = r.revision;
    if (r.realCount != 0) json["real_count"] = r.realCount;
    flag(json, "proper", r.proper);
    flag(json, "repack", r.repack);
    flag(json, "remux", r.remux);
    flag(json, "pack_marker", r.pack);
    flag(json, "complete", r.complete);
    flag(json, "special_marker", r.special);
    flag(json, "ai_upscale", r.aiUpscale);
    flag(json, "hybrid", r.hybrid);
    flag(json, "light_encode", r.lightEncode);
    flag(json, "three_d", r.threeD);
    flag(json, "downscaled", r.downscaled);
    flag(json, "dual_audio", r.dualAudio);
    flag(json, "multi_audio", r.multiAudio);
    flag(json, "multi_subs", r.multiSubs);
    flag(json, "english_dub", r.englishDub);
    flag(json, "hard_subs", r.hardSubs);
    flag(json, "anime", r.anime);
    flag(json, "fallback", r.fallback);
    text(json, "content_kind", contentKey(r.contentKind));
    text(json, "adult_kind", adultKey(r.adultKind));
    text(json, "numbering_kind", numberingKey(r.numberingKind));
    text(json, "pack_scope", packKey(r.packScope));
    text(json, "special_kind", specialKey(r.specialKind));
    Json verdictConfidences = confidences(r, result.analysis);
    if (!verdictConfidences.empty()) json["confidences"] = std::move(verdictConfidences);
    if (origins) json["origins"] = originsJson(r);
    return json;
}

Json analysisJson(std::string_view name, const ParseResult& result) {
    const Analysis& a = result.analysis;
    const std::string& analysed = result.info.name;  // the trimmed name the offsets refer to
    Json json;
    json["name"] = name;
    json["segmented"] = a.segmented;
    json["token_count"] = a.tokenCount;
    Json spans = Json::array();
    for (const SegmentedSpan& span : a.spans) {
        Json record;
        record["type"] = spanTypeName(span.type);
        record["begin"] = span.begin;
        record["end"] = span.end;
        const bool inside = span.begin >= 0 && span.begin <= span.end &&
                            static_cast<std::size_t>(span.end) <= analysed.size();
        record["text"] = inside ? analysed.substr(static_cast<std::size_t>(span.begin),
                                                  static_cast<std::size_t>(span.end - span.begin))
                                : std::string();
        record["confidence"] = decimal(span.confidence);
        spans.push_back(std::move(record));
    }
    json["spans"] = std::move(spans);
    Json verdicts = Json::object();
    const auto add = [&](const char* key, const SegmentedField& verdict) {
        if (verdict.label.empty()) return;
        verdicts[key] = {{"label", verdict.label}, {"confidence", decimal(verdict.confidence)}};
    };
    add("content_kind", a.contentKindVerdict);
    add("adult_kind", a.adultVerdict);
    add("numbering_kind", a.numberingKindVerdict);
    add("pack_scope", a.packScopeVerdict);
    add("special_kind", a.specialKindVerdict);
    add("anime", a.animeVerdict);
    json["verdicts"] = std::move(verdicts);
    if (a.segmented) {
        json["chinese_japanese"] = {{"evaluated", a.chineseJapaneseEvaluated},
                                    {"japanese", a.chineseJapaneseJapanese},
                                    {"probability", decimal(a.chineseJapaneseProbability)}};
        json["kernel_path"] = a.kernelPath;
    }
    return json;
}

void appendJsonLine(std::string& out, const Json& value) {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    out += '\n';
}

}  // namespace quorvanite::cli
