/*
 * Recognises names written with percent escapes or plus separators and decodes them, keeping for
 * each decoded byte its position in the given text. decodedName first decides which of the two
 * readings apply, then builds text and offsets in one pass, and drops the percent reading if the
 * outcome is unusable. After the decoded text has been parsed, pointIntoGiven uses the offsets to
 * move the result's spans back onto the given text.
 */
#include "api/encoded_name.hpp"

#include <algorithm>

#include "convert/valid_utf8.hpp"

namespace quorvanite {

namespace {

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Returns -1 for anything but a hex digit; 0 is a valid digit, so callers test for >= 0.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length check comes before the digit reads and keeps them in range: "%2" at the end of a name
// is not an escape.
bool escapeAt(std::string_view text, std::size_t i) {
    return text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0;
}

// "+" stands for a space only where it is clearly the word separator: dotted
// names keep it ("DD+5.1", "HDR10+").
bool plusSeparated(std::string_view text) {
    std::size_t pluses = 0;
    std::size_t dots = 0;
    for (const char c : text) {
        if (isSpace(c) || c == '_') return false;
        if (c == '+') ++pluses;
        if (c == '.') ++dots;
    }
    // "Show+Name+S01E02" has 2 pluses and 0 dots and passes; "DD+5.1" fails with a single plus.
    return pluses >= 2 && pluses > dots;
}

bool holdsEscape(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (escapeAt(text, i)) return true;
    return false;
}

std::int32_t givenOffsetOf(const DecodedName& decoded, std::int32_t offset) {
    if (offset < 0) return offset;
    // Offsets past the end clamp to the last entry, the end of the given text. This needs a
    // non-empty table, which decodedName ensures by its final push.
    const auto index = std::min<std::size_t>(static_cast<std::size_t>(offset), decoded.givenOffset.size() - 1);
    return decoded.givenOffset[index];
}

}  // namespace

std::optional<DecodedName> decodedName(std::string_view given) {
    const bool plus = plusSeparated(given);
    bool percent = holdsEscape(given);
    if (percent) {
        for (const char c : given)
            if (isSpace(c)) percent = false;
    }
    if (!plus && !percent) return std::nullopt;

    DecodedName decoded;
    decoded.text.reserve(given.size());
    decoded.givenOffset.reserve(given.size() + 1);
    for (std::size_t i = 0; i < given.size(); ++i) {
        // "A%20B" decodes to "A B" with offsets 0, 1, 4 and, for the end, 5.
        decoded.givenOffset.push_back(static_cast<std::int32_t>(i));
        if (percent && escapeAt(given, i)) {
            // "%2B" gives 2 * 16 + 11 = 43, a plus, which is stored directly and so is not turned
            // into a space.
            decoded.text.push_back(static_cast<char>(hexValue(given[i + 1]) * 16 + hexValue(given[i + 2])));
            i += 2;
        } else {
            decoded.text.push_back(plus && given[i] == '+' ? ' ' : given[i]);
        }
    }
    decoded.givenOffset.push_back(static_cast<std::int32_t>(given.size()));
    // A decoding that yields broken text or a NUL was not an encoding after
    // all; the "+" reading alone still stands.
    if (percent && (!convert::isValidUtf8(decoded.text) || decoded.text.find('\0') != std::string::npos)) {
        if (!plus) return std::nullopt;
        decoded.text.assign(given);
        for (char& c : decoded.text)
            if (c == '+') c = ' ';
        // Plus to space keeps the length, so each byte maps to itself again.
        decoded.givenOffset.resize(given.size() + 1);
        for (std::size_t i = 0; i <= given.size(); ++i) decoded.givenOffset[i] = static_cast<std::int32_t>(i);
    }
    return decoded;
}

void pointIntoGiven(ParseResult& result, const DecodedName& decoded, std::string_view given) {
    for (FieldOrigin& origin : result.info.origins) {
        if (origin.begin < 0 || origin.end < origin.begin) continue;
        origin.begin = givenOffsetOf(decoded, origin.begin);
        // The exclusive end maps to where the next decoded byte starts, so an escape is covered
        // whole: decoded 1 to 2 in "A B" becomes 1 to 4 in "A%20B".
        origin.end = givenOffsetOf(decoded, origin.end);
        origin.text.assign(given.substr(static_cast<std::size_t>(origin.begin),
                                        static_cast<std::size_t>(origin.end - origin.begin)));
    }
    for (SegmentedSpan& span : result.analysis.spans) {
        span.begin = givenOffsetOf(decoded, span.begin);
        span.end = givenOffsetOf(decoded, span.end);
    }
    result.info.name.assign(given);
}

}  // namespace quorvanite
