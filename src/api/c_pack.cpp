// The whole record of a result as one line of compact JSON, so that a
// binding takes everything in one call and decodes it with its own JSON
// reader. The layout is documented at rp_record_json in the header.
//
// The writer never allocates: it writes while the caller's buffer has room
// and counts on past the end, so a call that does not fit tells the size to
// ask for.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/c_accessors.hpp"
#include "api/c_handles.hpp"

namespace {

using quorvanite::FieldOrigin;
using quorvanite::ParseResult;
using quorvanite::ReleaseInfo;

class BoundedWriter {
public:
    BoundedWriter(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(buffer ? capacity : 0) {}

    void put(char c) {
        if (size_ < capacity_) buffer_[size_] = c;
        ++size_;
    }
    void put(std::string_view text) {
        if (size_ < capacity_) std::memcpy(buffer_ + size_, text.data(), std::min(text.size(), capacity_ - size_));
        size_ += text.size();
    }
    std::size_t size() const { return size_; }
    // Room for the text and its terminating NUL.
    bool fits() const { return size_ < capacity_; }
    void terminate() {
        if (fits()) buffer_[size_] = '\0';
    }

private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// Length of the well-formed UTF-8 sequence at text[0], or 0 when none starts
// there (the byte ranges of the Unicode standard: no overlong forms, no
// surrogates, nothing past U+10FFFF).
std::size_t sequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        return i < text.size() && byte(i) >= low && byte(i) <= high;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

void hexEscape(BoundedWriter& out, const char* prefix, unsigned value) {
    static constexpr char digits[] = "0123456789abcdef";
    out.put(prefix);
    out.put(digits[value >> 4 & 0xF]);
    out.put(digits[value & 0xF]);
}

// A JSON string. Control characters are escaped, so the text holds no NUL
// and no line break; a byte that is not part of well-formed UTF-8 becomes
// \udcXX, the lone surrogate by which Python's "surrogateescape" keeps it.
void quoted(BoundedWriter& out, std::string_view text) {
    out.put('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // Printable ASCII but the two that need a backslash goes as it is, a run at once.
        std::size_t plain = i;
        while (plain < text.size() && static_cast<unsigned char>(text[plain]) >= 0x20 &&
               static_cast<unsigned char>(text[plain]) < 0x80 && text[plain] != '"' && text[plain] != '\\')
            ++plain;
        if (plain != i) {
            out.put(text.substr(i, plain - i));
            i = plain;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out.put('\\');
            out.put(static_cast<char>(c));
            ++i;
        } else if (c < 0x20) {
            hexEscape(out, "\\u00", c);
            ++i;
        } else if (const std::size_t length = sequenceLength(text.substr(i)); length != 0) {
            out.put(text.substr(i, length));
            i += length;
        } else {
            hexEscape(out, "\\udc", c);
            ++i;
        }
    }
    out.put('"');
}

void integer(BoundedWriter& out, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// The shortest decimal that reads back as the float's exact value, with a
// point or an exponent so that a reader takes it for a float, not an integer.
void decimal(BoundedWriter& out, float value) {
    if (std::isnan(value)) return out.put("NaN");
    if (std::isinf(value)) return out.put(value > 0 ? "Infinity" : "-Infinity");
    char digits[40];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value)).ptr;
    const std::string_view text(digits, static_cast<std::size_t>(end - digits));
    out.put(text);
    if (text.find_first_of(".e") == std::string_view::npos) out.put(".0");
}

void boolean(BoundedWriter& out, bool value) {
    out.put(value ? "true" : "false");
}

void number(BoundedWriter& out, const std::optional<std::int32_t>& value) {
    if (value)
        integer(out, *value);
    else
        out.put("null");
}

// A label, or null for an empty one.
void label(BoundedWriter& out, std::string_view text) {
    if (text.empty())
        out.put("null");
    else
        quoted(out, text);
}

// A key the library's vocabulary lacks keeps its number, as text.
void keyOr(BoundedWriter& out, std::string_view key, unsigned value) {
    if (!key.empty()) return quoted(out, key);
    out.put('"');
    integer(out, value);
    out.put('"');
}

void strings(BoundedWriter& out, const std::vector<std::string>& values) {
    out.put('[');
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) out.put(',');
        quoted(out, values[i]);
    }
    out.put(']');
}

void editions(BoundedWriter& out, const std::vector<quorvanite::EditionKind>& values) {
    out.put('[');
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) out.put(',');
        keyOr(out, quorvanite::label(values[i]), static_cast<unsigned>(values[i]));
    }
    out.put(']');
}

void date(BoundedWriter& out, const quorvanite::ReleaseDate& value) {
    if (value.year == 0) return out.put("null");
    out.put('[');
    integer(out, value.year);
    out.put(',');
    integer(out, value.month);
    out.put(',');
    integer(out, value.day);
    out.put(']');
}

void origins(BoundedWriter& out, const std::vector<FieldOrigin>& values) {
    out.put('[');
    for (std::size_t i = 0; i < values.size(); ++i) {
        const FieldOrigin& origin = values[i];
        out.put(i != 0 ? ",[" : "[");
        keyOr(out, quorvanite::fieldName(origin.field), static_cast<unsigned>(origin.field));
        out.put(',');
        quoted(out, origin.value);
        out.put(',');
        quoted(out, origin.text);
        out.put(',');
        integer(out, origin.begin);
        out.put(',');
        integer(out, origin.end);
        out.put(',');
        decimal(out, origin.confidence);
        out.put(',');
        boolean(out, origin.unresolved);
        out.put(']');
    }
    out.put(']');
}

template <typename Enumeration>
void code(BoundedWriter& out, Enumeration value) {
    integer(out, static_cast<std::int64_t>(value));
}

// Writes the elements in the order the header lists them; every element but
// the first is preceded by a comma.
void record(BoundedWriter& out, const ParseResult& result, bool withOrigins) {
    const ReleaseInfo& r = result.info;
    bool first = true;
    const auto next = [&] {
        if (!first) out.put(',');
        first = false;
        return &out;
    };
    out.put('[');
    label(*next(), quorvanite::label(r.medium));
    quoted(*next(), r.container);
    quoted(*next(), r.title);
    quoted(*next(), r.episodeTitle);
    strings(*next(), r.alternativeTitles);
    quoted(*next(), r.franchisePrefix);
    number(*next(), r.year);
    date(*next(), r.airDate);
    label(*next(), quorvanite::label(r.screenSize));
    label(*next(), quorvanite::label(r.source));
    quoted(*next(), r.platform);
    boolean(*next(), r.proper);
    boolean(*next(), r.repack);
    integer(*next(), r.revision);
    integer(*next(), r.realCount);
    label(*next(), quorvanite::label(r.edition));
    editions(*next(), r.editions);
    label(*next(), quorvanite::label(r.videoCodec));
    quoted(*next(), r.audioCodec);
    quoted(*next(), r.audioChannels);
    quoted(*next(), r.audioProfile);
    quoted(*next(), r.hdr);
    quoted(*next(), r.releaseGroup);
    strings(*next(), r.releaseGroups);
    for (const auto* value : {&r.season, &r.seasonEnd, &r.episode, &r.episodeEnd, &r.absoluteEpisode,
                              &r.absoluteEpisodeEnd, &r.episodeCount})
        number(*next(), *value);
    for (bool flag : {r.pack, r.special, r.complete, r.hdr10, r.dolbyVision, r.hdr10Plus, r.hlg, r.remux,
                      r.aiUpscale, r.tenBit, r.lightEncode, r.dualAudio, r.englishDub, r.multiAudio, r.multiSubs,
                      r.hardSubs})
        boolean(*next(), flag);
    label(*next(), quorvanite::label(r.subtitleFormat));
    strings(*next(), r.audioLanguages);
    strings(*next(), r.subtitleLanguages);
    boolean(*next(), r.anime);
    boolean(*next(), r.hasTitle);
    boolean(*next(), r.fallback);
    code(*next(), r.contentKind);
    code(*next(), r.numberingKind);
    code(*next(), r.packScope);
    code(*next(), r.specialKind);
    code(*next(), r.adultKind);
    for (float confidence : {r.contentConfidence, r.animeConfidence, r.numberingConfidence, r.packConfidence,
                             r.specialConfidence, r.adultConfidence})
        decimal(*next(), confidence);
    integer(*next(), result.analysis.tokenCount);
    if (withOrigins)
        origins(*next(), r.origins);
    else
        next()->put("[]");
    quoted(*next(), r.artist);
    quoted(*next(), r.album);
    quoted(*next(), r.author);
    quoted(*next(), r.version);
    quoted(*next(), r.architecture);
    number(*next(), r.volume);
    number(*next(), r.issue);
    number(*next(), r.chapter);
    decimal(*next(), r.certainty);
    boolean(*next(), r.needsReview);
    out.put(']');
}

// The status of a finished write: the size is always reported.
int finish(BoundedWriter& out, size_t* length) {
    *length = out.size();
    if (!out.fits()) return RP_ERROR_ARGUMENT;
    out.terminate();
    return RP_OK;
}

constexpr int knownOptions = RP_PACK_ORIGINS;

}  // namespace

extern "C" {

int rp_record_json(const rp_result* result, int options, char* buffer, size_t capacity, size_t* length) {
    if (length != nullptr) *length = 0;
    if (result == nullptr || length == nullptr || (options & ~knownOptions) != 0) return RP_ERROR_ARGUMENT;
    BoundedWriter out(buffer, capacity);
    record(out, result->value, (options & RP_PACK_ORIGINS) != 0);
    return finish(out, length);
}

int rp_parse_json(rp_parser* parser, const char* name, int options, char* buffer, size_t capacity, size_t* length) {
    if (length != nullptr) *length = 0;
    if (length == nullptr || (options & ~knownOptions) != 0) {
        quorvanite::capi::setMessage(quorvanite::capi::errorTarget(parser), "length is required and options known");
        return RP_ERROR_ARGUMENT;
    }
    rp_result* result = nullptr;
    const int status = rp_parse(parser, name, &result);
    if (status != RP_OK) return status;
    BoundedWriter out(buffer, capacity);
    record(out, result->value, (options & RP_PACK_ORIGINS) != 0);
    rp_result_free(result);
    const int written = finish(out, length);
    if (written != RP_OK) quorvanite::capi::setMessage(parser->lastError, "the record needs a larger buffer");
    return written;
}

int rp_batch_records_json(const rp_batch* batch, int options, char* buffer, size_t capacity, size_t* length) {
    if (length != nullptr) *length = 0;
    if (batch == nullptr || length == nullptr || (options & ~knownOptions) != 0) return RP_ERROR_ARGUMENT;
    BoundedWriter out(buffer, capacity);
    for (const rp_result& result : batch->results) {
        record(out, result.value, (options & RP_PACK_ORIGINS) != 0);
        out.put('\n');
    }
    return finish(out, length);
}

}  // extern "C"
