/*
 * Answers small questions about a name's text and spans, such as whether two spans adjoin or a
 * word occurs, and keeps no state between calls beyond one compiled pattern. Offsets and sizes
 * count UTF-8 bytes, not characters. Case is handled in two ways: a byte-wise pass that lowers
 * only A to Z, and folded keys that also serve to spot duplicates. The checks for Cyrillic and
 * East Asian text share one decoding loop and differ only in the predicate they pass.
 */
#include "mapping/helpers.hpp"

#include <bitset>

#include "convert/value_helpers.hpp"
#include "preprocessing/script_ranges.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

bool matches(std::string_view text, const text::Regex& regex) {
    return regex.matches(text, 0);
}

std::int32_t integer(std::string_view text) {
    return convert::integer(text);
}

bool adjacentAfter(std::string_view name, std::int32_t previousEnd, std::int32_t nextBegin) {
    // A negative previousEnd means that no earlier span was recorded, so nothing can follow it;
    // overlapping spans are refused too.
    if (previousEnd < 0 || previousEnd > nextBegin) return false;
    if (nextBegin - previousEnd > 3) return false;
    if (previousEnd == nextBegin) return true;
    // The loop reads up to nextBegin - 1, so nextBegin may equal the name's size but not exceed
    // it.
    if (static_cast<std::size_t>(nextBegin) > name.size()) return false;
    for (std::int32_t i = previousEnd; i < nextBegin; ++i) {
        const char c = name[static_cast<std::size_t>(i)];
        if (c != ' ' && c != '-' && c != '.' && c != '_') return false;
    }
    return true;
}

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool isAsciiText(std::string_view text) {
    return !convert::holdsNonAscii(text);
}

bool containsAsciiWithoutCase(std::string_view text, std::initializer_list<std::string_view> lowerNeedles) {
    // The bytes a needle may start with, in either case: most positions of a
    // text start none, and cost one look-up.
    std::bitset<256> starts;
    for (const std::string_view needle : lowerNeedles) {
        // An empty needle matches at once, even in an empty text.
        if (needle.empty()) return true;
        const char first = needle[0];
        starts.set(static_cast<unsigned char>(first));
        if (first >= 'a' && first <= 'z') starts.set(static_cast<unsigned char>(first - 'a' + 'A'));
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!starts[static_cast<unsigned char>(text[i])]) continue;
        for (const std::string_view needle : lowerNeedles) {
            // Since i is below the text's size, this subtraction cannot wrap, and it keeps text[i
            // + k] in range. Only the text is lowered, so a needle holding a capital would never
            // match.
            if (needle.size() > text.size() - i) continue;
            std::size_t k = 0;
            while (k < needle.size() && lowerAscii(text[i + k]) == needle[k]) ++k;
            if (k == needle.size()) return true;
        }
    }
    return false;
}

bool containsInsensitive(std::string_view haystack, std::string_view needle) {
    return text::foldKey(haystack).find(text::foldKey(needle)) != std::string::npos;
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string joined;
    for (const std::string& item : items) {
        // Empty items at the front leave no separator, but later ones do: "", "a", "", "b" joined
        // with "," give "a,,b".
        if (!joined.empty()) joined.append(separator);
        joined.append(item);
    }
    return joined;
}

void appendUnique(std::vector<std::string>& items, std::string_view value) {
    const std::string key = text::foldKey(value);
    for (const std::string& item : items) {
        // The spelling that came first stays.
        if (text::foldKey(item) == key) return;
    }
    items.emplace_back(value);
}

bool isTrackerSeasonTag(std::string_view text) {
    static const text::Regex tag("^(?:tv|\u0442\u0432|\u0422\u0412)-\\d{1,2}$", true);
    // The bounds are in bytes: "TV-3" has 4, and the Cyrillic form with two digits has 2 + 2 + 1 +
    // 2 = 7.
    return text.size() <= 7 && text.size() >= 4 && tag.matches(text);
}

namespace {

// Whether a character outside ASCII satisfies `wanted`; undecodable bytes end
// the search.
template <typename Predicate>
bool holdsCharacter(std::string_view text, Predicate wanted) {
    for (std::size_t position = 0; position < text.size();) {
        if (static_cast<unsigned char>(text[position]) < 0x80) {
            ++position;
            continue;
        }
        const std::size_t start = position;
        const char32_t c = text::decodeAt(text, position);
        // Without progress the loop would never end.
        if (position <= start) return false;
        if (wanted(c)) return true;
    }
    return false;
}

}  // namespace

bool holdsEastAsianText(std::string_view text) {
    return holdsCharacter(text, [](char32_t c) {
        return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
               (c >= 0xFF00 && c <= 0xFFEF);
    });
}

bool holdsCyrillicText(std::string_view text) {
    return holdsCharacter(text, [](char32_t c) { return preprocessing::isCyrillic(c); });
}

bool isFrameSizeWord(std::string_view text) {
    if (text.size() < 4 || text.size() > 5) return false;
    const char last = text.back();
    if (last != 'p' && last != 'P' && last != 'i' && last != 'I') return false;
    const std::string_view height = text.substr(0, text.size() - 1);
    return convert::isAny(height, {"360", "480", "576", "720", "1080", "1440", "2160", "4320"});
}

bool fillsItsBracket(std::string_view name, const SegmentedSpan& span) {
    // The end offset is exclusive, so name[end] is the character after the span: in "[PL]" the
    // span 1 to 3 looks at offsets 0 and 3. A negative end becomes huge in the cast and is
    // refused.
    if (span.begin < 1 || static_cast<std::size_t>(span.end) >= name.size()) return false;
    const char open = name[static_cast<std::size_t>(span.begin) - 1];
    const char close = name[static_cast<std::size_t>(span.end)];
    return (open == '[' && close == ']') || (open == '(' && close == ')');
}

}  // namespace quorvanite::model
