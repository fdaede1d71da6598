#include "json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace quorvanite::cli {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Bytes written as they are: printable ASCII and DEL, but not '"' or '\'.
constexpr bool isPlainByte(unsigned char byte) {
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[static_cast<std::size_t>(byte)] = isPlainByte(static_cast<unsigned char>(byte));
    return table;
}();

bool isPlain(char c) {
    return kPlain[static_cast<unsigned char>(c)];
}

// The ASCII bytes that need an escape.
void appendEscape(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\b':
            out += "\\b";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\r':
            out += "\\r";
            return;
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
            out.append(escaped, sizeof escaped);
        }
    }
}

// The range of the byte after a lead byte in a well-formed sequence, and the
// sequence's length; length 0 for a byte that cannot lead one.
struct Lead {
    unsigned char low, high;
    int length;
};

Lead leadOf(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {0x80, 0xBF, 2};
    if (byte == 0xE0) return {0xA0, 0xBF, 3};
    if (byte == 0xED) return {0x80, 0x9F, 3};
    if (byte >= 0xE1 && byte <= 0xEF) return {0x80, 0xBF, 3};
    if (byte == 0xF0) return {0x90, 0xBF, 4};
    if (byte >= 0xF1 && byte <= 0xF3) return {0x80, 0xBF, 4};
    if (byte == 0xF4) return {0x80, 0x8F, 4};
    return {0, 0, 0};
}

// Copies the well-formed UTF-8 sequence at `i`, or writes U+FFFD for an
// ill-formed one; returns where to go on. As nlohmann's decoder does, a
// byte that cannot lead a sequence is dropped, and a sequence broken by a
// byte is dropped up to that byte, which is then read again.
std::size_t appendSequence(std::string& out, std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const Lead lead = leadOf(byte(i));
    if (lead.length == 0) {
        out += kReplacement;
        return i + 1;
    }
    for (int k = 1; k < lead.length; ++k) {
        const std::size_t at = i + static_cast<std::size_t>(k);
        if (at >= text.size()) {  // cut short by the end of the text
            out += kReplacement;
            return text.size();
        }
        const unsigned char low = k == 1 ? lead.low : 0x80;
        const unsigned char high = k == 1 ? lead.high : 0xBF;
        if (byte(at) < low || byte(at) > high) {
            out += kReplacement;
            return at;
        }
    }
    out.append(text.data() + i, static_cast<std::size_t>(lead.length));
    return i + static_cast<std::size_t>(lead.length);
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
    // Most strings need no escape: one append with both quotes.
    std::size_t run = 0;
    while (run < text.size() && isPlain(text[run])) ++run;
    const std::size_t at = out.size();
    out.resize(at + run + 2);
    char* const write = out.data() + at;
    write[0] = '"';
    if (run != 0) std::memcpy(write + 1, text.data(), run);
    if (run == text.size()) {
        write[run + 1] = '"';
        return;
    }
    out.resize(at + run + 1);
    std::size_t i = run;
    while (i < text.size()) {
        run = i;
        while (run < text.size() && isPlain(text[run])) ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size()) break;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            appendEscape(out, byte);
            ++i;
        } else {
            i = appendSequence(out, text, i);
        }
    }
    out += '"';
}

void appendJsonDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void JsonWriter::integer(std::int64_t value) {
    separate();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void JsonWriter::decimal(float value) {
    separate();
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    // The float's shortest decimal, read back as a double: the double whose
    // shortest decimal has the same digits.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double read = static_cast<double>(value);
    if (error == std::errc()) std::from_chars(buffer, end, read);
    appendJsonDouble(out_, read);
}

}  // namespace quorvanite::cli
