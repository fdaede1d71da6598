/*
 * Builds records by calling JavaScript factory functions instead of setting properties one by one
 * from C++. useFactories must run first in each environment: it stores the two factories and two
 * number arrays that a RecordMaker then picks up. For each result, make() passes texts and lists
 * as positional arguments and writes the numbers into the shared arrays, which the record factory
 * reads. Since every record reuses those arrays, their contents hold only until the next one is
 * made.
 */
#include "record_maker.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "offset_map.h"
#include "vocabulary.h"

namespace quorvanite_node {
namespace {

// Stored as instance data, so each environment, such as a worker thread, has its own functions and
// arrays and none are shared between threads.
struct Factories {
    Napi::FunctionReference record;
    Napi::FunctionReference origin;
    // Kept alive for the pointers below.
    Napi::Reference<Napi::Int32Array> integers;
    Napi::Reference<Napi::Float64Array> decimals;
    // Raw views into the arrays' storage, which spare an engine call for each number written. They
    // are valid only while the references above hold the arrays.
    int32_t* integerData;
    double* decimalData;
};

// Slots of the record's numbers in the arrays shared with lib/records.js
// (INTEGER_SLOTS and DECIMAL_SLOTS there), written before each makeRecord
// call. An absent integer is kAbsent, an absent decimal NaN.
enum IntegerSlot : size_t {
    // The position in the list is the slot index, and kIntegerSlots at the end is their number,
    // 20. A new slot goes before it and needs the same place in the JavaScript list.
    kYear, kSeason, kSeasonEnd, kEpisode, kEpisodeEnd, kAbsoluteEpisode, kAbsoluteEpisodeEnd, kContentKind,
    kNumberingKind, kPackScope, kSpecialKind, kFlags, kHdrFormats, kAdultKind, kRevision, kTokenCount, kVolume,
    kIssue, kChapter, kNeedsReview, kIntegerSlots
};
enum DecimalSlot : size_t {
    kContentConfidence, kAdultConfidence, kNumberingConfidence, kPackConfidence, kSpecialConfidence,
    kAnimeConfidence, kCertainty, kDecimalSlots
};
// The lowest 32-bit value marks absence, so 0 and negative numbers can still pass as real values.
constexpr int32_t kAbsent = INT32_MIN;

// A recorded-then-cleared number also sets its present bit with the value 0;
// such a 0 is a real 0 only when an origin recorded "0" for that field.
bool recordedZero(const rp_result* result, unsigned field) {
    const size_t count = rp_origin_count(result);
    rp_origin origin;
    for (size_t i = 0; i < count; ++i) {
        if (rp_origin_at(result, i, &origin) == RP_OK && origin.field == field && std::strcmp(origin.value, "0") == 0)
            return true;
    }
    return false;
}

// The arguments of one factory call, in the order of its parameters. The raw
// C calls skip node-addon-api's per-value wrapping; a failure (only in an
// environment that is shutting down) throws as node-addon-api would.
class Arguments {
public:
    // Keeps a reference, so the constants must outlive this object; they belong to the RecordMaker
    // whose method creates it.
    explicit Arguments(const RecordMaker::Constants& constants) : constants_(constants) {}

    // '' when empty.
    void text(const char* value) {
        // A null pointer and an empty string both reuse the one empty string made by the
        // constructor, which saves an engine call for each blank field.
        if (value && *value) {
            string(value, next());
        } else {
            *next() = constants_.empty;
        }
    }
    // null when empty.
    void label(const char* value) {
        if (value && *value) {
            text(value);
        } else {
            *next() = constants_.null;
        }
    }
    void integer(int32_t value) { check(napi_create_int32(constants_.env, value, next())); }
    void number(double value) { check(napi_create_double(constants_.env, value, next())); }
    // An array of texts, or undefined for none (the factory makes the []).
    template <typename At>
    void list(size_t count, At at) {
        // Each text from at(i) is copied into the engine before the next is asked for, so the
        // pointer need only last for that one step.
        if (count == 0) {
            *next() = constants_.undefined;
            return;
        }
        napi_value array;
        check(napi_create_array_with_length(constants_.env, count, &array));
        for (size_t i = 0; i < count; ++i) {
            napi_value item;
            string(at(i), &item);
            check(napi_set_element(constants_.env, array, static_cast<uint32_t>(i), item));
        }
        *next() = array;
    }
    void value(napi_value value) { *next() = value; }

    size_t size() const { return size_; }
    const napi_value* data() const { return values_; }

private:
    napi_value* next() {
        // The assert vanishes when NDEBUG is defined, so the limit then rests on the callers:
        // make() adds 28 values and origins() 7 for each item, against room for 64.
        assert(size_ < std::size(values_));
        return &values_[size_++];
    }

    // Most values are ASCII, which V8 copies as they are instead of decoding.
    void string(const char* value, napi_value* out) const {
        size_t length = 0;
        bool ascii = true;
        // One pass finds both the length and whether any byte is 0x80 or above. ASCII reads the
        // same in Latin-1 and UTF-8, so "abc" takes the short way, while "é" (C3 A9) must be
        // decoded as UTF-8.
        for (; value[length] != '\0'; ++length) ascii &= static_cast<unsigned char>(value[length]) < 0x80;
        check(ascii ? napi_create_string_latin1(constants_.env, value, length, out)
                    : napi_create_string_utf8(constants_.env, value, length, out));
    }
    void check(napi_status status) const {
        // Without a message, Napi::Error::New picks up the pending JavaScript exception or the
        // last Node-API error.
        if (status != napi_ok) throw Napi::Error::New(constants_.env);
    }

    const RecordMaker::Constants& constants_;
    napi_value values_[64];  // more than makeRecord has parameters
    size_t size_ = 0;
};

}  // namespace

Napi::Value RecordMaker::useFactories(const Napi::CallbackInfo& info) {
    Napi::Env env = info.Env();
    // Arrays of more than 64 bytes: V8 keeps their data outside its heap,
    // where it never moves.
    const auto typed = [&](size_t index, napi_typedarray_type type, size_t least) {
        // The type test comes first because the casts after it are valid only for a typed array.
        // The byte limit can ask for more than the slots do: 20 integers take 80 bytes and pass,
        // but 7 doubles take only 56, so the decimal array needs at least 9 elements (72 bytes).
        return info[index].IsTypedArray() && info[index].As<Napi::TypedArray>().TypedArrayType() == type &&
               info[index].As<Napi::TypedArray>().ElementLength() >= least &&
               info[index].As<Napi::TypedArray>().ByteLength() > 64;
    };
    if (!info[0].IsFunction() || !info[1].IsFunction() || !typed(2, napi_int32_array, kIntegerSlots) ||
        !typed(3, napi_float64_array, kDecimalSlots)) {
        throw Napi::TypeError::New(env, "useFactories takes the record and origin functions and the number arrays");
    }
    Napi::Int32Array integers = info[2].As<Napi::Int32Array>();
    Napi::Float64Array decimals = info[3].As<Napi::Float64Array>();
    // The persistent references keep the functions and arrays from being collected after this call
    // returns. The instance data is deleted by node-addon-api when the environment ends.
    env.SetInstanceData(new Factories{Napi::Persistent(info[0].As<Napi::Function>()),
                                      Napi::Persistent(info[1].As<Napi::Function>()), Napi::Persistent(integers),
                                      Napi::Persistent(decimals), integers.Data(), decimals.Data()});
    return env.Undefined();
}

// Value() gives local handles, so a maker is valid only inside the handle scope it was built in.
// It is created for each call and may serve many records, as in batchRecords, where each record
// has an inner scope.
RecordMaker::RecordMaker(Napi::Env env) {
    const Factories* factories = env.GetInstanceData<Factories>();
    if (factories == nullptr) throw Napi::Error::New(env, "quorvanite: the addon was loaded without index.js");
    record_ = factories->record.Value();
    origin_ = factories->origin.Value();
    integers_ = factories->integerData;
    decimals_ = factories->decimalData;
    constants_ = {env, env.Null(), env.Undefined(), Napi::String::New(env, "")};
}

// The order of the values is makeRecord's parameter order in lib/records.js.
Napi::Value RecordMaker::make(const rp_result* result, const std::string& text, bool withOrigins, Offsets offsets) {
    rp_release_view view{};
    rp_view(result, &view);
    const auto present = [&](uint32_t bit) { return (view.present & bit) != 0; };
    // Numbers whose cleared state the present bit does not tell apart.
    const auto known = [&](int32_t value, uint32_t bit, unsigned field) {
        // A nonzero value is accepted on its bit alone. A present 0 is looked up in the origins:
        // season 0 stays 0 if one recorded "0" and is absent otherwise.
        return present(bit) && (value != 0 || recordedZero(result, field));
    };

    Arguments args(constants_);
    // The arguments are positional, so leaving one out would shift all later ones into the wrong
    // parameters; a missing value is still passed, as an empty text, null or undefined.
    args.text(view.title);
    args.text(view.episode_title);
    args.text(view.franchise_prefix);
    args.label(rp_str(result, RP_STR_SCREEN_SIZE));
    args.label(rp_str(result, RP_STR_SOURCE));
    args.label(rp_str(result, RP_STR_VIDEO_CODEC));
    args.text(view.audio_codec);
    args.text(view.audio_channels);
    args.text(view.audio_profile);
    args.text(view.hdr);
    args.text(rp_str(result, RP_STR_RELEASE_GROUP));
    args.text(view.container);
    args.text(view.platform);
    args.label(rp_str(result, RP_STR_MEDIUM));
    args.label(rp_str(result, RP_STR_SUBTITLE_FORMAT));
    args.label(rp_str(result, RP_STR_EDITION));
    // Stays empty when the year is 0, which label() then passes as null.
    char date[16] = "";
    if (view.air_date.year != 0) {
        std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(view.air_date.year),
                      static_cast<unsigned>(view.air_date.month), static_cast<unsigned>(view.air_date.day));
    }
    args.label(date);

    int32_t* const integers = integers_;
    double* const decimals = decimals_;
    const auto optional = [](bool present, int32_t value) { return present ? value : kAbsent; };
    integers[kYear] = optional(known(view.year, RP_PRESENT_YEAR, kFieldYear), view.year);
    integers[kSeason] = optional(known(view.season, RP_PRESENT_SEASON, kFieldSeason), view.season);
    // The ends of ranges have no field to look up, so the present bit alone decides and a present
    // 0 is kept.
    integers[kSeasonEnd] = optional(present(RP_PRESENT_SEASON_END), view.season_end);
    integers[kEpisode] = optional(known(view.episode, RP_PRESENT_EPISODE, kFieldEpisode), view.episode);
    integers[kEpisodeEnd] = optional(present(RP_PRESENT_EPISODE_END), view.episode_end);
    integers[kAbsoluteEpisode] =
        optional(known(view.absolute_episode, RP_PRESENT_ABSOLUTE_EPISODE, kFieldAbsoluteEpisode),
                 view.absolute_episode);
    integers[kAbsoluteEpisodeEnd] = optional(present(RP_PRESENT_ABSOLUTE_EPISODE_END), view.absolute_episode_end);
    // The kinds travel as their raw codes; no label is looked up on this side.
    integers[kContentKind] = view.content_kind;
    integers[kNumberingKind] = view.numbering_kind;
    integers[kPackScope] = view.pack_scope;
    integers[kSpecialKind] = view.special_kind;
    // The whole word goes over in one slot. The cast keeps the bits, though a set top bit would
    // show as a negative number in JavaScript.
    integers[kFlags] = static_cast<int32_t>(view.flags);
    integers[kHdrFormats] = static_cast<int32_t>(view.hdr_formats);
    integers[kAdultKind] = view.adult_kind;
    integers[kRevision] = view.revision;
    integers[kTokenCount] = static_cast<int32_t>(view.token_count);
    decimals[kContentConfidence] = view.content_confidence;
    decimals[kAdultConfidence] = view.adult_confidence;
    decimals[kNumberingConfidence] = view.numbering_confidence;
    decimals[kPackConfidence] = view.pack_confidence;
    decimals[kSpecialConfidence] = view.special_confidence;
    decimals[kAnimeConfidence] = view.anime_confidence;
#ifdef QUORVANITE_NODE_HAS_MINOR_1
    // Both arguments are evaluated before the call, so rp_int is asked even for an absent number
    // and its answer is then dropped.
    integers[kVolume] = optional(rp_int_present(result, RP_INT_VOLUME) != 0, rp_int(result, RP_INT_VOLUME));
    integers[kIssue] = optional(rp_int_present(result, RP_INT_ISSUE) != 0, rp_int(result, RP_INT_ISSUE));
    integers[kChapter] = optional(rp_int_present(result, RP_INT_CHAPTER) != 0, rp_int(result, RP_INT_CHAPTER));
    integers[kNeedsReview] = rp_needs_review(result);
    // A model that ships no calibration states no certainty, and the library
    // reads 0 then.
    const float certainty = rp_certainty(result);
    decimals[kCertainty] = certainty > 0.0f ? certainty : std::nan("");
#else
    // The slots are filled in this build as well, because the arrays keep the same layout and a
    // slot left alone would hold whatever was in it before.
    integers[kVolume] = integers[kIssue] = integers[kChapter] = kAbsent;
    integers[kNeedsReview] = 0;
    decimals[kCertainty] = std::nan("");
#endif

    args.list(view.alternative_title_count, [&](size_t i) { return rp_alternative_title_at(result, i); });
    args.list(view.release_group_count, [&](size_t i) { return rp_release_group_at(result, i); });
    args.list(view.language_count, [&](size_t i) { return rp_language_at(result, i); });
    args.list(view.subtitle_language_count, [&](size_t i) { return rp_subtitle_language_at(result, i); });
    // Owns the strings while list() reads them through c_str(); pointers to temporaries would
    // dangle by then.
    std::vector<std::string> editions(view.edition_count);
    for (size_t i = 0; i < editions.size(); ++i) editions[i] = keyOrNumber(kEditionLabels, rp_edition_at(result, i));
    args.list(editions.size(), [&](size_t i) { return editions[i].c_str(); });

#ifdef QUORVANITE_NODE_HAS_MINOR_1
    args.text(rp_str(result, RP_STR_ARTIST));
    args.text(rp_str(result, RP_STR_ALBUM));
    args.text(rp_str(result, RP_STR_AUTHOR));
    args.text(rp_str(result, RP_STR_VERSION));
    args.text(rp_str(result, RP_STR_ARCHITECTURE));
#else
    // Five empty texts hold the places of artist, album, author, version and architecture, so the
    // origins argument keeps its position in both builds.
    for (int i = 0; i < 5; ++i) args.text("");
#endif
    // The origin factory runs here, after the number slots are written and before the record
    // factory reads them, so it must not cause another record to be made.
    args.value(withOrigins ? origins(result, text, offsets) : constants_.undefined);
    return record_.Call(constants_.undefined, args.size(), args.data());
}

napi_value RecordMaker::origins(const rp_result* result, const std::string& text, Offsets kind) {
    const size_t count = rp_origin_count(result);
    std::vector<rp_origin> records(count);
    // The library returns how many entries it wrote, and only those are turned into items.
    const size_t filled = rp_origins_fill(result, records.data(), count);
    // For a trimmed name the map first skips the leading whitespace: with two spaces in front,
    // offset 0 becomes index 2. For text taken as given it stays 0.
    const OffsetMap offsets(text, kind == Offsets::kTrimmed);
    Napi::Array list = Napi::Array::New(constants_.env, filled);
    for (size_t i = 0; i < filled; ++i) {
        const rp_origin& origin = records[i];
        Arguments args(constants_);
        // The temporary string lasts to the end of this statement, by which time text() has copied
        // it into the engine. This and the following six calls must keep the order of the origin
        // factory's parameters.
        args.text(keyOrNumber(kFieldKeys, origin.field).c_str());
        args.text(origin.value);
        args.text(origin.text);
        args.integer(offsets(origin.begin));
        args.integer(offsets(origin.end));
        args.number(origin.confidence);
        // Passed as a number, not a boolean.
        args.integer(origin.unresolved);
        list.Set(static_cast<uint32_t>(i), origin_.Call(constants_.undefined, args.size(), args.data()));
    }
    return list;
}

}  // namespace quorvanite_node
