/*
 * Holds the names in a network's schema against the names the library can map to its own values,
 * and throws std::runtime_error at the first disagreement. Both checks work alike: a name is
 * looked up, a result of 0 means it is unknown, and a bitset indexed by the value catches a second
 * name for the same value. Span types must also be complete, apart from two optional ones. Global
 * fields are held to a fixed order instead, and may leave classes out.
 */
#include "analysis/schema_check.hpp"

#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "quorvanite/schema.hpp"
#include "quorvanite/vocabulary.hpp"

namespace quorvanite::model {

namespace {

// Sizes the bitset and ends the completeness loop in checkSpanTypes, so it has to stay the highest
// SpanType value.
constexpr int lastSpanType = static_cast<int>(SpanType::seasonEpisodeMarker);

// Older networks were trained before these two types existed.
bool optionalSpanType(int value) {
    return value == static_cast<int>(SpanType::subtitlePart) ||
           value == static_cast<int>(SpanType::seasonEpisodeMarker);
}

template <typename Lookup>
void validateVocabulary(const Segmenter::GlobalField& field, std::string_view expected, Lookup lookup) {
    if (field.name != expected)
        throw std::runtime_error("segmenter schema expected global field " + std::string(expected) +
                                 ", found " + field.name);
    std::bitset<256> seen;
    for (const std::string& name : field.classes) {
        // The cast to eight bits keeps the value below 256, so test and set cannot throw for a
        // position outside the bitset.
        const auto value = static_cast<std::uint8_t>(lookup(name));
        if (value == 0)
            throw std::runtime_error("segmenter schema has unknown " + field.name + " class: " + name);
        if (seen.test(value))
            throw std::runtime_error("segmenter schema repeats " + field.name + " class: " + name);
        seen.set(value);
    }
}

}  // namespace

void checkSpanTypes(const std::vector<std::string>& spanTypes) {
    std::bitset<lastSpanType + 1> seen;
    for (const std::string& name : spanTypes) {
        const auto value = static_cast<int>(schema::spanType(name));
        if (value == 0) throw std::runtime_error("segmenter schema has unknown span type: " + name);
        if (seen.test(static_cast<std::size_t>(value)))
            throw std::runtime_error("segmenter schema repeats span type: " + name);
        seen.set(static_cast<std::size_t>(value));
    }
    // Starts at 1 because 0 is the lookup's answer for an unknown name, not a type the network has
    // to provide.
    for (int value = 1; value <= lastSpanType; ++value) {
        if (seen.test(static_cast<std::size_t>(value)) || optionalSpanType(value)) continue;
        throw std::runtime_error("segmenter schema is missing span type: " +
                                 std::string(spanTypeName(static_cast<SpanType>(value))));
    }
}

void checkGlobalFields(const std::vector<Segmenter::GlobalField>& fields) {
    if (fields.size() != 5 && fields.size() != 6)
        throw std::runtime_error("segmenter schema needs five or six global fields");
    // Fields are matched by position, so the right names in another order are rejected as well.
    validateVocabulary(fields[0], "content_kind", schema::contentKind);
    validateVocabulary(fields[1], "adult", schema::adultKind);
    validateVocabulary(fields[2], "numbering_kind", schema::numberingKind);
    validateVocabulary(fields[3], "pack_scope", schema::packScope);
    validateVocabulary(fields[4], "special_kind", schema::specialKind);
    if (fields.size() == 6) validateVocabulary(fields[5], "anime", schema::animeKind);
}

}  // namespace quorvanite::model
