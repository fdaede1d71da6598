/*
 * Builds each answer by appending text straight onto the caller's string, so many names can gather
 * in one buffer before it is written. The values are numbers, booleans and null, and the keys are
 * literals copied as they stand, so nothing is escaped. Commas are placed by hand, which makes the
 * order of the appends part of the format.
 */
#include "encoded_json.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <span>
#include <system_error>

namespace quorvanite::tools {
namespace {

template <typename T>
void appendNumber(std::string& out, T value) {
    // 32 characters hold any 64-bit integer (at most 20) and the shortest form of any double,
    // whose longest case, such as -2.2250738585072014e-308, takes 24.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // On an error the range is empty and nothing is appended.
    out.append(buffer, error == std::errc() ? end : buffer);
}

// Shortest text that reads back as the same double; JSON has no NaN or
// infinity, so those are written as null.
void appendDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    appendNumber(out, value);
}

void appendBool(std::string& out, bool value) {
    out += value ? "true" : "false";
}

// Writes the comma before the key, so an object member must already stand in front of it. Key
// "case_ids" with values 3 and 5 gives ,"case_ids":[3,5] and an empty span gives [].
template <typename T>
void appendArray(std::string& out, const char* key, std::span<const T> values) {
    out += ",\"";
    out += key;
    out += "\":[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) out += ',';
        appendNumber(out, values[i]);
    }
    out += ']';
}

}  // namespace

void appendEncodedJson(std::string& out, const model::EncodedName& e,
                       const model::preprocessing::ExpandedBags* bags) {
    out += "{\"ok\":true";
    // Naming the element type lets a container convert to the span, which template deduction would
    // not do.
    appendArray<std::uint32_t>(out, "code_points", e.codePoints);
    appendArray<std::int32_t>(out, "character_ids", e.characterIds);
    appendArray<std::int32_t>(out, "script_ids", e.scriptIds);
    appendArray<std::int32_t>(out, "case_ids", e.caseIds);
    appendArray<std::int32_t>(out, "token_of_character", e.tokenOfCharacter);
    out += ",\"no_token\":";
    appendNumber(out, e.noToken);
    appendArray<std::int32_t>(out, "token_anchors", e.tokenAnchors);
    out += ",\"token_ranges\":[";
    for (std::size_t i = 0; i < e.tokenRanges.size(); ++i) {
        if (i != 0) out += ',';
        out += '[';
        appendNumber(out, e.tokenRanges[i].start);
        out += ',';
        appendNumber(out, e.tokenRanges[i].end);
        out += ']';
    }
    out += "],\"cj\":{\"evaluated\":";
    appendBool(out, e.decision.evaluated);
    out += ",\"kana_shortcut\":";
    appendBool(out, e.decision.kanaShortcut);
    out += ",\"japanese\":";
    appendBool(out, e.decision.japanese);
    out += ",\"probability\":";
    appendDouble(out, e.decision.probability);
    out += ",\"threshold\":";
    appendDouble(out, e.decision.threshold);
    out += ",\"han_count\":";
    appendNumber(out, e.decision.hanCount);
    out += ",\"kana_count\":";
    appendNumber(out, e.decision.kanaCount);
    out += '}';
    // A null pointer leaves the key out altogether, rather than writing an empty array.
    if (bags != nullptr) {
        out += ",\"bags\":[";
        for (std::size_t i = 0; i < bags->bags.size(); ++i) {
            if (i != 0) out += ',';
            out += '[';
            const auto& bag = bags->bags[i];
            // The bag's count sets how many tokens are written.
            for (std::size_t k = 0; k < bag.count; ++k) {
                if (k != 0) out += ',';
                appendNumber(out, bag.tokens[k]);
            }
            out += ']';
        }
        out += ']';
    }
    out += "}\n";
}

void appendRefusedJson(std::string& out) {
    out += "{\"ok\":false}\n";
}

}  // namespace quorvanite::tools
