#include "convert/value_helpers.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quorvanite::convert {

namespace {

// Offsets past the 32-bit range cannot be reported; they count as "no span".
std::int32_t spanOffset(std::size_t offset) {
    if (offset > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return -1;
    return static_cast<std::int32_t>(offset);
}

// The byte after the character that starts at `position`. The subject of a
// successful match is valid UTF-8, so continuation bytes mark the rest of it;
// stepping a single byte would land inside a multi-byte character, which the
// matcher refuses, and every later match would be missed.
std::size_t nextCharacter(std::string_view text, std::size_t position) {
    ++position;
    while (position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) ++position;
    return position;
}

}  // namespace

std::int32_t integer(std::string_view text) {
    std::size_t position = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++position;
    if (position >= text.size() || !text::isAsciiDigit(static_cast<unsigned char>(text[position]))) return 0;

    // The magnitude of the smallest 32-bit value is the largest accepted.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; position < text.size() && text::isAsciiDigit(static_cast<unsigned char>(text[position])); ++position) {
        value = value * 10 + (text[position] - '0');
        if (value > kLimit) return 0;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return value == kLimit ? 0 : static_cast<std::int32_t>(value);
}

void eraseCharacters(std::string& text, std::string_view characters) {
    if (characters.empty()) return;
    std::erase_if(text, [characters](char c) { return characters.find(c) != std::string_view::npos; });
}

std::string eraseMatches(std::string_view text, const text::Regex& regex) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;  // text before this offset is already in `out` or erased
    std::size_t searchFrom = 0;
    while (searchFrom <= text.size()) {
        const text::Match match = regex.match(text, searchFrom);
        if (!match.matched) break;
        const std::size_t start = std::max(match.capturedStart(0), copied);
        const std::size_t end = match.capturedEnd(0);
        if (end > start) {
            out.append(text.substr(copied, start - copied));
            copied = end;
            searchFrom = end;
        } else {
            searchFrom = nextCharacter(text, std::max(end, searchFrom));
        }
    }
    if (copied < text.size()) out.append(text.substr(copied));
    return out;
}

bool holdsNonAscii(std::string_view text) {
    // Eight bytes at a time: the pre-checks run it over whole names.
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & 0x8080808080808080ull) != 0) return true;
    }
    for (; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0x80) != 0) return true;
    return false;
}

std::size_t mostDigitsIn(std::string_view text) {
    std::size_t digits = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0x80) != 0) return std::numeric_limits<std::size_t>::max();
        if (text::isAsciiDigit(static_cast<unsigned char>(c))) ++digits;
    }
    return digits;
}

bool mayEndWithAnyOf(std::string_view text, std::string_view bytes) {
    if (holdsNonAscii(text)) return true;
    const auto among = [bytes](char c) { return bytes.find(c) != std::string_view::npos; };
    if (!text.empty() && among(text.back())) return true;
    return text.size() >= 2 && text.back() == '\n' && among(text[text.size() - 2]);
}

std::vector<CompiledSpelling> compileSpellings(std::span<const Spelling> rows) {
    std::vector<CompiledSpelling> compiled;
    compiled.reserve(rows.size());
    for (const Spelling& row : rows) compiled.push_back({text::Regex(row.pattern, true), row.label});
    return compiled;
}

SpellingMatch firstMatch(std::string_view text, std::span<const CompiledSpelling> spellings) {
    for (const CompiledSpelling& spelling : spellings) {
        const text::Match match = spelling.regex.match(text, 0);
        if (!match.matched) continue;
        SpellingMatch result;
        result.label = spelling.label;
        result.text = std::string(match.captured(1));
        const std::size_t start = match.capturedStart(1);
        const std::size_t end = match.capturedEnd(1);
        if (start != text::Match::npos && end != text::Match::npos) {
            result.start = spanOffset(start);
            result.end = spanOffset(end);
            if (result.start < 0 || result.end < 0) result.start = result.end = -1;
        }
        return result;
    }
    return {};
}

}  // namespace quorvanite::convert
