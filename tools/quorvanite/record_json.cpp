/*
 * Builds each line directly at the end of the caller's string, key by key in a fixed order, so
 * earlier lines in the same string stay as they are. The record line is made mostly from
 * `result.info` through small helpers that leave out empty values, which means a reader has to
 * take a missing key as unset. The analysis line is made from `result.analysis` and keeps its
 * frame of keys even when there is little to report. Enum values become text either through
 * label() or through the key tables below, where an empty string again means that the key is left
 * out.
 */
#include "record_json.hpp"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "json_writer.hpp"

namespace quorvanite::cli {

namespace {

// Keys of the verdict classes, as the vocabulary spells them.
const char* contentKey(ContentKind value) {
    // Indexed by the numeric value of the enum, so the entries must stay in the order of its
    // values: 3 gives "animated_movie", and a value inserted in the middle of the enum without an
    // entry here would shift the keys after it. Entry 0 is empty, which makes text() drop the key.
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
    // A value beyond the table yields the empty string instead of a read past its end, so an enum
    // value added without a key is left out of the output.
    return index < std::size(keys) ? keys[index] : "";
}

const char* numberingKey(NumberingKind value) {
    // The last entry, "none", is a verdict of its own and is written, unlike the empty entry 0,
    // which leaves the key out.
    static const char* const keys[] = {"", "season_episode", "absolute", "volume", "date", "none"};
    const auto index = static_cast<std::size_t>(value);
    return index < std::size(keys) ? keys[index] : "";
}

const char* packKey(PackScope value) {
    // Follows the enum's order as well: 2 gives "episode_batch" and 5 gives "multi_season".
    static const char* const keys[] = {"",       "single",       "episode_batch", "volume",
                                       "season", "multi_season", "complete"};
    const auto index = static_cast<std::size_t>(value);
    return index < std::size(keys) ? keys[index] : "";
}

const char* specialKey(SpecialKind value) {
    // Here "none" is entry 1, so a value of 1 is written out while 0 is not.
    static const char* const keys[] = {"", "none", "ova", "special", "movie"};
    const auto index = static_cast<std::size_t>(value);
    return index < std::size(keys) ? keys[index] : "";
}

const char* adultKey(AdultKind value) {
    // These are strings and not JSON booleans, because there are three states: a "no" is written
    // as "false", and any value other than yes or no leaves the key out.
    return value == AdultKind::no ? "false" : value == AdultKind::yes ? "true" : "";
}

// The common exit for optional strings: the key is written only together with a value, so callers
// can pass an empty label or table entry without testing it first.
void text(JsonWriter& json, const char* key, std::string_view value) {
    if (value.empty()) return;
    json.key(key);
    json.string(value);
}

void number(JsonWriter& json, const char* key, const std::optional<std::int32_t>& value) {
    // Tests whether a number is present, not whether it is zero, so a season 0 is still written.
    if (!value) return;
    json.key(key);
    json.integer(*value);
}

void flag(JsonWriter& json, const char* key, bool value) {
    // A false flag leaves no trace in the line; the key appears with true or not at all.
    if (!value) return;
    json.key(key);
    json.boolean(true);
}

// A template so that it takes both the record's own lists and the span of string views built for
// the HDR formats. An empty list writes no key, not an empty array.
template <typename Strings>
void list(JsonWriter& json, const char* key, const Strings& values) {
    if (values.empty()) return;
    json.key(key);
    json.beginArray();
    for (const auto& value : values) json.string(value);
    json.endArray();
}

// Fields that only origin records carry: the first recorded value, or its
// text when the value came out empty.
void fromOrigin(JsonWriter& json, const char* key, const ReleaseInfo& info, Field field) {
    // The result is null when the record has no origin for this field, and then no key is written.
    const FieldOrigin* origin = originOf(info, field);
    if (origin == nullptr) return;
    text(json, key, origin->value.empty() ? origin->text : origin->value);
}

void airDate(JsonWriter& json, const ReleaseDate& date) {
    char buffer[32];
    // Zero padding gives a fixed width for ordinary dates: 2021, 3 and 7 become 2021-03-07. Should
    // the numbers be longer, snprintf cuts the text at the buffer's size.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    json.key("air_date");
    json.string(buffer);
}

// The confidences of the verdicts the network gave, when there are any.
void confidences(JsonWriter& json, const ReleaseInfo& info, const Analysis& analysis) {
    // The object is opened by the first verdict that has a label, so a record without verdicts
    // gets no empty "confidences" object, and the end is written only if a beginning was.
    bool open = false;
    const auto add = [&](const char* key, const SegmentedField& verdict, float confidence) {
        if (verdict.label.empty()) return;
        if (!open) {
            json.key("confidences");
            json.beginObject();
            open = true;
        }
        json.key(key);
        json.decimal(confidence);
    };
    // Whether a key appears depends on the verdict's label in the analysis, but the number comes
    // from the record. The analysis line prints the verdict's own confidence instead.
    add("content_kind", analysis.contentKindVerdict, info.contentConfidence);
    add("adult_kind", analysis.adultVerdict, info.adultConfidence);
    add("numbering_kind", analysis.numberingKindVerdict, info.numberingConfidence);
    add("pack_scope", analysis.packScopeVerdict, info.packConfidence);
    add("special_kind", analysis.specialKindVerdict, info.specialConfidence);
    add("anime", analysis.animeVerdict, info.animeConfidence);
    if (open) json.endObject();
}

// Unlike the helpers above, this writes its key even for an empty list, and each entry has all its
// keys, including empty values and a false "unresolved".
void originsJson(JsonWriter& json, const ReleaseInfo& info) {
    json.key("origins");
    json.beginArray();
    for (const FieldOrigin& origin : info.origins) {
        json.beginObject();
        json.key("field");
        json.string(fieldName(origin.field));
        json.key("value");
        json.string(origin.value);
        json.key("text");
        json.string(origin.text);
        json.key("begin");
        json.integer(origin.begin);
        json.key("end");
        json.integer(origin.end);
        json.key("confidence");
        json.decimal(origin.confidence);
        json.key("unresolved");
        json.boolean(origin.unresolved);
        json.endObject();
    }
    json.endArray();
}

}  // namespace

// Keys come out in the order of the statements below, and each helper decides by itself whether
// its key appears. The opening and closing calls on the writer have to stay paired around them.
void appendRecordJson(std::string& out, std::string_view name, const ParseResult& result, bool origins) {
    const ReleaseInfo& r = result.info;
    JsonWriter json(out);
    json.beginObject();
    json.key("name");
    // The name as the caller passed it, not the one stored in the record.
    json.string(name);
    text(json, "title", r.title);
    list(json, "alternate_title", r.alternativeTitles);
    text(json, "episode_title", r.episodeTitle);
    text(json, "franchise_prefix", r.franchisePrefix);
    number(json, "year", r.year);
    // Year 0 stands for no air date.
    if (r.airDate.year != 0) airDate(json, r.airDate);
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
    // A recorded bit depth takes precedence. The ten-bit flag is consulted only when there is no
    // such origin or its value is empty, so the two never write the key twice.
    if (const FieldOrigin* depth = originOf(r, Field::bitDepth); depth != nullptr && !depth->value.empty())
        text(json, "bit_depth", depth->value);
    else if (r.tenBit)
        text(json, "bit_depth", "10bit");
    text(json, "hdr", r.hdr);
    // One slot for each of the four tests below; a fifth format needs a larger array. The order of
    // the tests is the order in the output: with `dolbyVision` and `hdr10` set, the count ends at
    // 2 and the list is ["HDR10","DV"], whatever order the name had them in.
    std::string_view hdrFormats[4];
    std::size_t hdrCount = 0;
    if (r.hdr10) hdrFormats[hdrCount++] = "HDR10";
    if (r.dolbyVision) hdrFormats[hdrCount++] = "DV";
    if (r.hdr10Plus) hdrFormats[hdrCount++] = "HDR10+";
    if (r.hlg) hdrFormats[hdrCount++] = "HLG";
    list(json, "hdr_formats", std::span<const std::string_view>(hdrFormats, hdrCount));
    text(json, "audio", r.audioCodec);
    text(json, "audio_channels", r.audioChannels);
    text(json, "audio_profile", r.audioProfile);
    list(json, "audio_language", r.audioLanguages);
    list(json, "subtitle_language", r.subtitleLanguages);
    text(json, "subtitle_format", label(r.subtitleFormat));
    text(json, "edition", label(r.edition));
    // Written out by hand because the elements are enum values that need label(), which list()
    // does not call.
    if (!r.editions.empty()) {
        json.key("editions");
        json.beginArray();
        for (EditionKind edition : r.editions) json.string(label(edition));
        json.endArray();
    }
    text(json, "artist", r.artist);
    text(json, "album", r.album);
    text(json, "author", r.author);
    text(json, "version", r.version);
    text(json, "architecture", r.architecture);
    number(json, "volume", r.volume);
    number(json, "issue", r.issue);
    number(json, "chapter", r.chapter);
    text(json, "release_group", r.releaseGroup);
    list(json, "release_groups", r.releaseGroups);
    text(json, "container", r.container);
    text(json, "medium", label(r.medium));
    fromOrigin(json, "crc32", r, Field::crc32);
    fromOrigin(json, "site_banner", r, Field::siteBanner);
    fromOrigin(json, "tracker_tag", r, Field::trackerTag);
    // Revision 1 is the ordinary case and is left out, so a missing key is to be read as 1 and not
    // as 0.
    if (r.revision != 1) {
        json.key("revision");
        json.integer(r.revision);
    }
    // Here the value left out is 0, in contrast to the revision above.
    if (r.realCount != 0) {
        json.key("real_count");
        json.integer(r.realCount);
    }
    flag(json, "proper", r.proper);
    flag(json, "repack", r.repack);
    flag(json, "remux", r.remux);
    // The keys "pack_marker" and "special_marker" keep these flags apart from the "pack_scope" and
    // "special_kind" strings further down, which come from other fields.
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
    // The five kinds below go through the key tables, so a kind without a verdict, at entry 0,
    // disappears in text().
    text(json, "content_kind", contentKey(r.contentKind));
    text(json, "adult_kind", adultKey(r.adultKind));
    text(json, "numbering_kind", numberingKey(r.numberingKind));
    text(json, "pack_scope", packKey(r.packScope));
    text(json, "special_kind", specialKey(r.specialKind));
    // A model directory without a certainty calibrator states no certainty.
    if (r.certainty > 0.0f) {
        json.key("certainty");
        json.decimal(r.certainty);
    }
    flag(json, "needs_review", r.needsReview);
    confidences(json, r, result.analysis);
    if (origins) originsJson(json, r);
    json.endObject();
    // The newline follows the closed object, so that each call adds one complete line.
    out += '\n';
}

// Shows what the network returned before it became a record: "spans" and "verdicts" are present
// even when empty, so a reader can rely on both keys.
void appendAnalysisJson(std::string& out, std::string_view name, const ParseResult& result) {
    const Analysis& a = result.analysis;
    const std::string& analysed = result.info.name;  // the trimmed name the offsets refer to
    JsonWriter json(out);
    json.beginObject();
    json.key("name");
    json.string(name);
    json.key("segmented");
    json.boolean(a.segmented);
    json.key("token_count");
    json.integer(a.tokenCount);
    json.key("spans");
    json.beginArray();
    for (const SegmentedSpan& span : a.spans) {
        json.beginObject();
        json.key("type");
        json.string(spanTypeName(span.type));
        json.key("begin");
        json.integer(span.begin);
        json.key("end");
        json.integer(span.end);
        // The checks make the casts and the subtraction valid: no negative offset, no end before
        // the beginning, no end past the name. Offsets 3 and 7 in a name of 10 bytes give 4 bytes
        // of text. A span that fails them keeps its offsets in the output but gets an empty text.
        const bool inside = span.begin >= 0 && span.begin <= span.end &&
                            static_cast<std::size_t>(span.end) <= analysed.size();
        json.key("text");
        json.string(inside
                        ? std::string_view(analysed).substr(static_cast<std::size_t>(span.begin),
                                                            static_cast<std::size_t>(span.end - span.begin))
                        : std::string_view());
        json.key("confidence");
        json.decimal(span.confidence);
        json.endObject();
    }
    json.endArray();
    json.key("verdicts");
    json.beginObject();
    // A verdict without a label is skipped as a whole, so its confidence is not shown either.
    const auto add = [&](const char* key, const SegmentedField& verdict) {
        if (verdict.label.empty()) return;
        json.key(key);
        json.beginObject();
        json.key("label");
        json.string(verdict.label);
        json.key("confidence");
        json.decimal(verdict.confidence);
        json.endObject();
    };
    add("content_kind", a.contentKindVerdict);
    add("adult_kind", a.adultVerdict);
    add("numbering_kind", a.numberingKindVerdict);
    add("pack_scope", a.packScopeVerdict);
    add("special_kind", a.specialKindVerdict);
    add("anime", a.animeVerdict);
    json.endObject();
    // These keys describe a run of the network and are written only when the name was segmented.
    if (a.segmented) {
        json.key("chinese_japanese");
        json.beginObject();
        json.key("evaluated");
        json.boolean(a.chineseJapaneseEvaluated);
        json.key("japanese");
        json.boolean(a.chineseJapaneseJapanese);
        json.key("probability");
        json.decimal(a.chineseJapaneseProbability);
        json.endObject();
        json.key("kernel_path");
        json.string(a.kernelPath);
    }
    json.endObject();
    out += '\n';
}

void appendJsonLine(std::string& out, const nlohmann::ordered_json& value) {
    // An indent of -1 keeps the value on one line, and the false leaves non-ASCII characters
    // unescaped. With the library's default error handler, a string that is not valid UTF-8 would
    // throw here and the line would be lost.
    out += value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out += '\n';
}

}  // namespace quorvanite::cli
