/*
 * Builds the plain JavaScript object for one parsed result by setting its properties one after
 * another. Scalar fields come from a single view of the result, while lists, labels and origins
 * are read through the library's accessors. Small helpers decide how a missing value looks: an
 * empty string for text, null for labels, numbers and dates, and an empty array for lists. Origins
 * are added last and only on request, with their byte offsets mapped to UTF-16 indexes of the
 * given name.
 */
#include "record.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "vocabulary.h"

namespace quorvanite_node {
namespace {

// Ranges longer than this are left unexpanded in `episodes` (first and last
// number only), so a name cannot make a huge array.
constexpr int32_t kMaxExpandedRange = 10000;

// A null pointer becomes an empty string, so JavaScript can treat the property as text without
// testing for null.
Napi::Value text(Napi::Env env, const char* value) {
    return Napi::String::New(env, value ? value : "");
}

// Only a null pointer gives null here; an empty string from the library would stay an empty
// string.
Napi::Value labelOrNull(Napi::Env env, const char* value) {
    return value ? Napi::String::New(env, value) : env.Null();
}

// bit is a position, not a mask: flags 4 with bit 2 gives true, with bit 1 false.
Napi::Value flag(Napi::Env env, uint32_t flags, int bit) {
    return Napi::Boolean::New(env, ((flags >> bit) & 1u) != 0);
}

// at is one of the library's indexed accessors and is called for 0 up to count - 1, so count must
// be the one that belongs to that same list.
Napi::Array textList(Napi::Env env, const rp_result* result, size_t count,
                     const char* (*at)(const rp_result*, size_t)) {
    Napi::Array list = Napi::Array::New(env, count);
    for (size_t i = 0; i < count; ++i) list.Set(static_cast<uint32_t>(i), text(env, at(result, i)));
    return list;
}

// A recorded-then-cleared number also sets its present bit with the value 0;
// such a 0 is a real 0 only when an origin recorded "0" for that field.
bool recordedZero(const rp_result* result, unsigned field) {
    const size_t count = rp_origin_count(result);
    rp_origin origin;
    for (size_t i = 0; i < count; ++i) {
        // The whole text is compared, so an origin that recorded "00" does not count as a zero.
        if (rp_origin_at(result, i, &origin) == RP_OK && origin.field == field && std::strcmp(origin.value, "0") == 0)
            return true;
    }
    return false;
}

// Passing a field turns on the check for cleared zeros; the default -1 leaves it off, and a
// present 0 is then returned as 0. With the bit set and kFieldSeason, value 5 gives 5 at once,
// while value 0 gives 0 if an origin recorded "0" and null if none did.
Napi::Value number(Napi::Env env, const rp_result* result, const rp_release_view& view, int32_t value,
                   uint32_t presentBit, int field = -1) {
    if ((view.present & presentBit) == 0) return env.Null();
    // The origins are scanned only for a present 0, so ordinary numbers cost no search.
    if (value == 0 && field >= 0 && !recordedZero(result, static_cast<unsigned>(field))) return env.Null();
    return Napi::Number::New(env, value);
}

// Works on the values already filtered by number(), so a cleared episode gives an empty list.
// First 3 and last 6 give [3, 4, 5, 6]; first 5 with a null last gives [5].
Napi::Array episodes(Napi::Env env, const Napi::Value& first, const Napi::Value& last) {
    if (first.IsNull()) return Napi::Array::New(env, 0);
    const int32_t begin = first.As<Napi::Number>().Int32Value();
    const int32_t end = last.IsNull() ? begin : last.As<Napi::Number>().Int32Value();
    // The difference is one less than the number of entries: 1 to 10000 differs by 9999 and is
    // expanded in full, while 1 to 10001 stays [1, 10001]. A range that runs backwards, such as 9
    // to 4, is also kept as the pair [9, 4].
    if (end <= begin || end - begin >= kMaxExpandedRange) {
        Napi::Array pair = Napi::Array::New(env);
        pair.Set(0u, first);
        // A null last was read as begin above, so it is never written into the pair, and a range
        // of one number is not doubled.
        if (end != begin) pair.Set(1u, last);
        return pair;
    }
    Napi::Array list = Napi::Array::New(env, static_cast<size_t>(end - begin + 1));
    for (int32_t value = begin; value <= end; ++value) list.Set(static_cast<uint32_t>(value - begin), Napi::Number::New(env, value));
    return list;
}

// Year 0 stands for no date. Month and day are padded to two digits, so 2021, 3 and 7 give
// "2021-03-07".
Napi::Value airDate(Napi::Env env, const rp_date& date) {
    if (date.year == 0) return env.Null();
    // A date with a four-digit year needs 10 characters and the terminator; snprintf cuts off
    // whatever would not fit.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year),
                  static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
    return Napi::String::New(env, buffer);
}

// Three states in one byte: 0 is null for undecided, 2 is true, and any other value is false.
Napi::Value adult(Napi::Env env, uint8_t kind) {
    return kind == 0 ? env.Null() : Napi::Boolean::New(env, kind == 2);
}

// UTF-16 index of every byte offset into name, past the whitespace the
// library trims from its front.
class OffsetMap {
public:
    // The table has one entry more than the name has bytes, so an end offset just past the last
    // byte has an index too. For a space, "é" and "!" (bytes 20 C3 A9 21) the entries are 0, 1, 2,
    // 2, 3 and lead_ is 1, so byte offset 2 of the trimmed name reads entry 3 and gives index 2.
    explicit OffsetMap(const std::string& name) : units_(name.size() + 1, 0) {
        uint32_t units = 0;
        for (size_t i = 0; i < name.size(); ++i) {
            units_[i] = units;
            const auto byte = static_cast<unsigned char>(name[i]);
            // Only a character's first byte advances the count, as continuation bytes have the
            // form 10xxxxxx. Lead bytes from F0 up start four-byte characters, which take a
            // surrogate pair, hence 2.
            if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
        }
        units_[name.size()] = units;
        while (lead_ < name.size() && (name[lead_] == ' ' || (name[lead_] >= '\t' && name[lead_] <= '\r'))) ++lead_;
    }
    int64_t operator()(int32_t byteOffset) const {
        if (byteOffset < 0) return -1;
        const size_t index = lead_ + static_cast<size_t>(byteOffset);
        // An offset beyond the text is held at its full UTF-16 length instead of reading outside
        // the table.
        return index < units_.size() ? units_[index] : units_.back();
    }

private:
    std::vector<uint32_t> units_;
    size_t lead_ = 0;
};

Napi::Array origins(Napi::Env env, const rp_result* result, const std::string& name) {
    const size_t count = rp_origin_count(result);
    std::vector<rp_origin> records(count);
    // filled, not count, sizes the array and bounds the loop, so entries the library did not write
    // are never turned into items.
    const size_t filled = rp_origins_fill(result, records.data(), count);
    const OffsetMap offsets(name);
    Napi::Array list = Napi::Array::New(env, filled);
    for (size_t i = 0; i < filled; ++i) {
        const rp_origin& origin = records[i];
        Napi::Object item = Napi::Object::New(env);
        item.Set("field", keyOrNumber(kFieldKeys, origin.field));
        item.Set("value", origin.value);
        item.Set("text", origin.text);
        // The map returns 64-bit integers, while a JavaScript number is a double; indexes of this
        // size convert exactly.
        item.Set("begin", Napi::Number::New(env, static_cast<double>(offsets(origin.begin))));
        item.Set("end", Napi::Number::New(env, static_cast<double>(offsets(origin.end))));
        item.Set("confidence", Napi::Number::New(env, origin.confidence));
        item.Set("unresolved", origin.unresolved != 0);
        list.Set(static_cast<uint32_t>(i), item);
    }
    return list;
}

}  // namespace

Napi::Object recordObject(Napi::Env env, const rp_result* result, const std::string& name, bool withOrigins) {
    // Zero-initialized so that no field is indeterminate before rp_view fills it.
    rp_release_view view{};
    rp_view(result, &view);
    Napi::Object object = Napi::Object::New(env);

    // JavaScript lists string keys in the order they were added, so the order of these calls is
    // the order seen in JSON output and key listings.
    object.Set("title", text(env, view.title));
    object.Set("alternativeTitles",
               textList(env, result, view.alternative_title_count, rp_alternative_title_at));
    object.Set("episodeTitle", text(env, view.episode_title));
    object.Set("franchisePrefix", text(env, view.franchise_prefix));

    object.Set("year", number(env, result, view, view.year, RP_PRESENT_YEAR, kFieldYear));
    object.Set("airDate", airDate(env, view.air_date));
    const Napi::Value season = number(env, result, view, view.season, RP_PRESENT_SEASON, kFieldSeason);
    object.Set("season", season);
    // The range ends are passed without a field, so their present bit alone decides and a present
    // 0 stays 0.
    object.Set("seasonEnd", number(env, result, view, view.season_end, RP_PRESENT_SEASON_END));
    // Kept in variables because `episodes` is built from the same values, which keeps the three
    // properties in agreement.
    const Napi::Value episode = number(env, result, view, view.episode, RP_PRESENT_EPISODE, kFieldEpisode);
    const Napi::Value episodeEnd = number(env, result, view, view.episode_end, RP_PRESENT_EPISODE_END);
    object.Set("episode", episode);
    object.Set("episodeEnd", episodeEnd);
    object.Set("episodes", episodes(env, episode, episodeEnd));
    object.Set("absoluteEpisode",
               number(env, result, view, view.absolute_episode, RP_PRESENT_ABSOLUTE_EPISODE, kFieldAbsoluteEpisode));
    object.Set("absoluteEpisodeEnd",
               number(env, result, view, view.absolute_episode_end, RP_PRESENT_ABSOLUTE_EPISODE_END));

    object.Set("resolution", labelOrNull(env, rp_str(result, RP_STR_SCREEN_SIZE)));
    object.Set("source", labelOrNull(env, rp_str(result, RP_STR_SOURCE)));
    object.Set("videoCodec", labelOrNull(env, rp_str(result, RP_STR_VIDEO_CODEC)));
    object.Set("audioCodec", text(env, view.audio_codec));
    object.Set("audioChannels", text(env, view.audio_channels));
    object.Set("audioProfile", text(env, view.audio_profile));
    object.Set("hdr", text(env, view.hdr));
    // The RP_HDR constants are masks and are tested directly, unlike the RP_FLAG constants, which
    // are bit positions and go through flag().
    object.Set("hdr10", (view.hdr_formats & RP_HDR_HDR10) != 0);
    object.Set("dolbyVision", (view.hdr_formats & RP_HDR_DOLBY_VISION) != 0);
    object.Set("hdr10Plus", (view.hdr_formats & RP_HDR_HDR10_PLUS) != 0);
    object.Set("hlg", (view.hdr_formats & RP_HDR_HLG) != 0);
    object.Set("tenBit", flag(env, view.flags, RP_FLAG_TEN_BIT));

    object.Set("releaseGroup", text(env, rp_str(result, RP_STR_RELEASE_GROUP)));
    object.Set("releaseGroups", textList(env, result, view.release_group_count, rp_release_group_at));
    object.Set("languages", textList(env, result, view.language_count, rp_language_at));
    object.Set("subtitleLanguages", textList(env, result, view.subtitle_language_count, rp_subtitle_language_at));
    object.Set("container", text(env, view.container));
    object.Set("platform", text(env, view.platform));
    object.Set("medium", labelOrNull(env, rp_str(result, RP_STR_MEDIUM)));
    object.Set("subtitleFormat", labelOrNull(env, rp_str(result, RP_STR_SUBTITLE_FORMAT)));
    object.Set("edition", labelOrNull(env, rp_str(result, RP_STR_EDITION)));
    Napi::Array editions = Napi::Array::New(env, view.edition_count);
    for (uint32_t i = 0; i < view.edition_count; ++i) {
        editions.Set(i, keyOrNumber(kEditionLabels, rp_edition_at(result, i)));
    }
    object.Set("editions", editions);

    // Pairs each property name with its flag bit; a further plain flag needs only an entry here.
    // The ten-bit and anime flags are set separately, beside the properties they belong with.
    static constexpr struct {
        const char* name;
        int bit;
    } kFlags[] = {
        {"proper", RP_FLAG_PROPER},         {"repack", RP_FLAG_REPACK},         {"remux", RP_FLAG_REMUX},
        {"complete", RP_FLAG_COMPLETE},     {"pack", RP_FLAG_PACK},             {"special", RP_FLAG_SPECIAL},
        {"dualAudio", RP_FLAG_DUAL_AUDIO},  {"multiAudio", RP_FLAG_MULTI_AUDIO}, {"multiSubs", RP_FLAG_MULTI_SUBS},
        {"hardSubs", RP_FLAG_HARD_SUBS},    {"englishDub", RP_FLAG_ENGLISH_DUB}, {"lightEncode", RP_FLAG_LIGHT_ENCODE},
        {"aiUpscale", RP_FLAG_AI_UPSCALE},  {"fallback", RP_FLAG_FALLBACK},
    };
    for (const auto& entry : kFlags) object.Set(entry.name, flag(env, view.flags, entry.bit));
    object.Set("revision", Napi::Number::New(env, view.revision));

    // Where lookup yields no label for a code, the property becomes null.
    object.Set("contentKind", labelOrNull(env, lookup(kContentKinds, view.content_kind)));
    object.Set("contentConfidence", Napi::Number::New(env, view.content_confidence));
    object.Set("adult", adult(env, view.adult_kind));
    object.Set("adultConfidence", Napi::Number::New(env, view.adult_confidence));
    object.Set("numberingKind", labelOrNull(env, lookup(kNumberingKinds, view.numbering_kind)));
    object.Set("numberingConfidence", Napi::Number::New(env, view.numbering_confidence));
    object.Set("packScope", labelOrNull(env, lookup(kPackScopes, view.pack_scope)));
    object.Set("packConfidence", Napi::Number::New(env, view.pack_confidence));
    object.Set("specialKind", labelOrNull(env, lookup(kSpecialKinds, view.special_kind)));
    object.Set("specialConfidence", Napi::Number::New(env, view.special_confidence));
    object.Set("anime", flag(env, view.flags, RP_FLAG_ANIME));
    object.Set("animeConfidence", Napi::Number::New(env, view.anime_confidence));
    object.Set("tokenCount", Napi::Number::New(env, view.token_count));

    // Without the request the key is left out entirely, so `"origins" in record` is false rather
    // than the value being null.
    if (withOrigins) object.Set("origins", origins(env, result, name));
    return object;
}

}  // namespace quorvanite_node
