/*
 * Flattens parse results, one after another, into two growing buffers: doubles, and texts that
 * each end in a NUL. Nothing in either stream names a field, so the order of the text() and
 * number() calls in add() and origins() is itself the format, and a slot is written even when its
 * value is absent. Lists put their count in the number stream ahead of their texts. take() hands
 * both buffers to JavaScript and empties them, so one packer can serve several rounds of add()
 * calls.
 */
#include "record_packer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vocabulary.h"

namespace quorvanite_node {
namespace {

// A recorded-then-cleared number also sets its present bit with the value 0;
// such a 0 is a real 0 only when an origin recorded "0" for that field.
bool recordedZero(const rp_result* result, unsigned field) {
    // Searches the origins on every call, whether or not the caller asked for them in the record.
    const size_t count = rp_origin_count(result);
    rp_origin origin;
    for (size_t i = 0; i < count; ++i) {
        if (rp_origin_at(result, i, &origin) == RP_OK && origin.field == field && std::strcmp(origin.value, "0") == 0)
            return true;
    }
    return false;
}

// NaN stands for an absent number.
double optionalNumber(const rp_result* result, const rp_release_view& view, int32_t value, uint32_t presentBit,
                      int field = -1) {
    if ((view.present & presentBit) == 0) return NAN;
    // For a season of 0 with its present bit set, an origin of field 6 with the value "0" gives 0,
    // and no such origin gives NaN. The range ends pass no field, so their 0 goes through
    // unchecked.
    if (value == 0 && field >= 0 && !recordedZero(result, static_cast<unsigned>(field))) return NAN;
    return value;
}

// UTF-16 index of every byte offset into name, past the whitespace the
// library trims from its front when the offsets count from there.
class OffsetMap {
public:
    // One entry more than there are bytes, so an end offset equal to the name's size has an index
    // too. For a lone "é" (two bytes) the table is 0, 1, 1.
    OffsetMap(const std::string& name, bool trimmed) : units_(name.size() + 1, 0) {
        uint32_t units = 0;
        for (size_t i = 0; i < name.size(); ++i) {
            units_[i] = units;
            const auto byte = static_cast<unsigned char>(name[i]);
            // Continuation bytes add nothing. A lead byte from 0xF0 up starts a character that
            // UTF-16 writes as a surrogate pair, hence two units.
            if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
        }
        units_[name.size()] = units;
        // With two leading spaces lead_ becomes 2, so the library's offset 0 reads units_[2]. For
        // text taken as given lead_ stays 0.
        while (trimmed && lead_ < name.size() && (name[lead_] == ' ' || (name[lead_] >= '\t' && name[lead_] <= '\r')))
            ++lead_;
    }
    double operator()(int32_t byteOffset) const {
        // A negative offset is passed on as -1, before lead_ could turn it into a plausible index.
        if (byteOffset < 0) return -1;
        const size_t index = lead_ + static_cast<size_t>(byteOffset);
        // Offsets past the end give the UTF-16 length of the whole name.
        return index < units_.size() ? units_[index] : units_.back();
    }

private:
    std::vector<uint32_t> units_;
    size_t lead_ = 0;
};

}  // namespace

void RecordPacker::text(const char* value) {
    // Null and "" both leave just the terminator, so a reader can't tell them apart, but the
    // following texts keep their places.
    if (value) texts_.append(value);
    texts_.push_back('\0');
}

void RecordPacker::add(const rp_result* result, const std::string& name, bool withOrigins, Offsets offsets) {
    rp_release_view view{};
    rp_view(result, &view);

    text(view.title);
    text(view.episode_title);
    text(view.franchise_prefix);
    text(rp_str(result, RP_STR_SCREEN_SIZE));
    text(rp_str(result, RP_STR_SOURCE));
    text(rp_str(result, RP_STR_VIDEO_CODEC));
    text(view.audio_codec);
    text(view.audio_channels);
    text(view.audio_profile);
    text(view.hdr);
    text(rp_str(result, RP_STR_RELEASE_GROUP));
    text(view.container);
    text(view.platform);
    text(rp_str(result, RP_STR_MEDIUM));
    text(rp_str(result, RP_STR_SUBTITLE_FORMAT));
    text(rp_str(result, RP_STR_EDITION));
    text(lookup(kContentKinds, view.content_kind));
    text(lookup(kNumberingKinds, view.numbering_kind));
    text(lookup(kPackScopes, view.pack_scope));
    text(lookup(kSpecialKinds, view.special_kind));
    // Year 0 leaves the date empty; 2019, 3, 7 becomes "2019-03-07".
    char date[16] = "";
    if (view.air_date.year != 0) {
        std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(view.air_date.year),
                      static_cast<unsigned>(view.air_date.month), static_cast<unsigned>(view.air_date.day));
    }
    text(date);

    number(optionalNumber(result, view, view.year, RP_PRESENT_YEAR, kFieldYear));
    number(optionalNumber(result, view, view.season, RP_PRESENT_SEASON, kFieldSeason));
    number(optionalNumber(result, view, view.season_end, RP_PRESENT_SEASON_END));
    number(optionalNumber(result, view, view.episode, RP_PRESENT_EPISODE, kFieldEpisode));
    number(optionalNumber(result, view, view.episode_end, RP_PRESENT_EPISODE_END));
    number(optionalNumber(result, view, view.absolute_episode, RP_PRESENT_ABSOLUTE_EPISODE, kFieldAbsoluteEpisode));
    number(optionalNumber(result, view, view.absolute_episode_end, RP_PRESENT_ABSOLUTE_EPISODE_END));
    number(view.flags);
    number(view.hdr_formats);
    number(view.adult_kind);
    number(view.revision);
    number(view.token_count);
    number(view.content_confidence);
    number(view.adult_confidence);
    number(view.numbering_confidence);
    number(view.pack_confidence);
    number(view.special_confidence);
    number(view.anime_confidence);

    // Lists: a count, then the texts.
    number(view.alternative_title_count);
    for (uint32_t i = 0; i < view.alternative_title_count; ++i) text(rp_alternative_title_at(result, i));
    number(view.release_group_count);
    for (uint32_t i = 0; i < view.release_group_count; ++i) text(rp_release_group_at(result, i));
    number(view.language_count);
    for (uint32_t i = 0; i < view.language_count; ++i) text(rp_language_at(result, i));
    number(view.subtitle_language_count);
    for (uint32_t i = 0; i < view.subtitle_language_count; ++i) text(rp_subtitle_language_at(result, i));
    number(view.edition_count);
    for (uint32_t i = 0; i < view.edition_count; ++i) {
        // The temporary string lives until the end of this statement, by which time text() has
        // copied it. An edition of 1 gives "IMAX"; 0 and values beyond the table give their
        // digits.
        text(keyOrNumber(kEditionLabels, rp_edition_at(result, i)).c_str());
    }

    if (withOrigins) {
        origins(result, name, offsets);
    } else {
        // Tells a record packed without origins from one that has none, which gets a count of 0.
        number(-1);
    }
}

void RecordPacker::origins(const rp_result* result, const std::string& name, Offsets kind) {
    const size_t count = rp_origin_count(result);
    std::vector<rp_origin> records(count);
    const size_t filled = rp_origins_fill(result, records.data(), count);
    const OffsetMap offsets(name, kind == Offsets::kTrimmed);
    // The count written is the number filled in, matching the loop below, not the number asked
    // for.
    number(static_cast<double>(filled));
    for (size_t i = 0; i < filled; ++i) {
        const rp_origin& origin = records[i];
        text(keyOrNumber(kFieldKeys, origin.field).c_str());
        text(origin.value);
        text(origin.text);
        number(offsets(origin.begin));
        number(offsets(origin.end));
        number(origin.confidence);
        number(origin.unresolved);
    }
}

Napi::Array RecordPacker::take(Napi::Env env) {
    Napi::Float64Array numbers = Napi::Float64Array::New(env, numbers_.size());
    if (!numbers_.empty()) std::memcpy(numbers.Data(), numbers_.data(), numbers_.size() * sizeof(double));
    Napi::Array packed = Napi::Array::New(env, 2);
    packed.Set(0u, numbers);
    // The length is passed explicitly because the NULs between texts would otherwise end the
    // string at the first one.
    packed.Set(1u, Napi::String::New(env, texts_.data(), texts_.size()));
    numbers_.clear();
    texts_.clear();
    return packed;
}

}  // namespace quorvanite_node
