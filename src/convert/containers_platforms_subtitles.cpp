/*
 * Classifies file extensions, platform tags, subtitle words, software bitness and checksums.
 * Extensions and platforms are normalised to the form of their table's keys and found by binary
 * search; the rest is decided by substring tests, expressions or a count of characters.
 * containerValue builds on mediumOfContainer and keeps an extension only if it has a medium. The
 * functions keep no state between calls except their compiled expressions.
 */
#include "convert/containers_platforms_subtitles.hpp"

#include <algorithm>
#include <array>

#include "convert/generated/containers.hpp"
#include "convert/generated/platform_aliases.hpp"
#include "convert/value_helpers.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::convert {

namespace {

using Row = std::pair<std::string_view, std::string_view>;

// Binary search of a table sorted by its first column in byte order.
template <std::size_t N>
const Row* findRow(const std::array<Row, N>& table, std::string_view key) {
    // lower_bound gives the first row not below the key, which for an absent key is its neighbour
    // or the end; hence both checks in the return. The key must already have the table's case.
    const auto at =
        std::lower_bound(table.begin(), table.end(), key,
                         [](const Row& row, std::string_view wanted) { return row.first < wanted; });
    return at != table.end() && at->first == key ? &*at : nullptr;
}

MediumKind mediumOfLabel(std::string_view text) {
    // The walk ends at archive, so a kind placed after it in the enumeration would read as none.
    for (int value = 1; value <= static_cast<int>(MediumKind::archive); ++value) {
        const auto kind = static_cast<MediumKind>(value);
        if (label(kind) == text) return kind;
    }
    return MediumKind::none;  // "other" and anything unknown
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

MediumKind mediumOfContainer(std::string_view extension) {
    const Row* row = findRow(generated::containers, text::asciiLower(extension));
    return row != nullptr ? mediumOfLabel(row->second) : MediumKind::none;
}

std::string containerValue(std::string_view text) {
    std::string s = text::asciiLower(text::trimmed(text));
    // Keeps what follows the last dot: "Show.S01.mkv" leaves "mkv". A text without a dot stays
    // whole, and one ending in a dot becomes empty and fails the shape test.
    if (const std::size_t dot = s.rfind('.'); dot != std::string::npos) s.erase(0, dot + 1);
    static const text::Regex extensionShape("^[a-z0-9]{1,9}$", true);
    if (extensionShape.matches(s) && mediumOfContainer(s) != MediumKind::none) return s;
    return {};
}

// Two forms are kept: the key without punctuation serves the lookup, and s, which has lost only
// its spaces, is the answer for an unknown tag. An unlisted "ab-c d" is looked up as "ABCD" and
// comes back as "AB-CD".
std::string platformValue(std::string_view text) {
    std::string s(text::trimmed(text));
    eraseCharacters(s, " ");
    std::string key = text::asciiUpper(s);
    eraseCharacters(key, "-.+_");
    if (const Row* row = findRow(generated::platformAliases, key)) return std::string(row->second);
    if (key == "IP") return "iP";
    return text::asciiUpper(s);
}

// The words may stand anywhere in the text, so 2xSRT gives srt. When several formats are named the
// earlier test wins: "SRT.ASS" gives srt.
SubtitleFormat subtitleFormatValue(std::string_view text) {
    const std::string c = text::asciiUpper(text);
    if (c.size() >= 6 && contains(c, "VOBSUB")) return SubtitleFormat::vobsub;
    if (c.size() >= 3 && contains(c, "IDX")) return SubtitleFormat::vobsub;
    if (c.size() >= 3 && contains(c, "PGS")) return SubtitleFormat::pgs;
    if (contains(c, "SUP")) return SubtitleFormat::pgs;
    if (contains(c, "SRT")) return SubtitleFormat::srt;
    if (contains(c, "VTT")) return SubtitleFormat::vtt;
    if (contains(c, "SMI")) return SubtitleFormat::smi;
    if (contains(c, "SSA") || contains(c, "ASS")) return SubtitleFormat::ass;
    return SubtitleFormat::none;
}

bool statesSubtitlesOnly(std::string_view text) {
    // Anchored at both ends, with room only for a count and non-word characters, so one further
    // word, as in "SRT.English", makes it fail.
    static const text::Regex subtitlesOnly(
        R"(^\W*(?:\d+[ ._-]?x[ ._-]?)?(?:ASS|SSA|SRT|SUP|PGS|IDX|VOB[ ._-]?SUB|DVD[ ._-]?SUB|D[ ._-]?SUB|CC|)"
        R"(SOFT[ ._-]?SUBS?|HARD[ ._-]?SUBS?|SOFT|SUBBED|SUBTITLES?|SUBS?|W[ ._-]?SUBS?|INC[ ._-]?SUBS?))"
        R"((?:[ ._-]?x?\d+)?\W*$)",
        true);
    return subtitlesOnly.matches(text::trimmed(text));
}

bool statesSeveralSubtitles(std::string_view text) {
    static const text::Regex severalWords(
        R"(\b(?:MULTI?[ ._-]?(?:SUBS?|SUBTITLES?|SUBBED)|MULTIPLE[ ._-]?SUBTITLES?|DUAL[ ._-]?SUBS?|)"
        R"(MORE[ ._-]?SUBTITLES?|MSUBS?|MULTI\d)\b)",
        true);
    // The count starts at 2, so SRTx3 states several tracks and SRTx1 does not.
    static const text::Regex formatTimes(R"(\b(?:ASS|SSA|SRT|SUP|SUB)[ ._-]?x[ ._-]?[2-9]\b)", true);
    return severalWords.matches(text) || formatTimes.matches(text);
}

bool statesSoftwareBitness(std::string_view text) {
    // The x must be followed directly by 86 or 64, which keeps the codec name x264 from matching.
    static const text::Regex bitness(R"(\b(?:32|64)[ ._-]?bits?\b|\bx(?:86|64)[ ._-]?(?:32|64)?\b)", true);
    return bitness.matches(text);
}

bool isChecksum(std::string_view text) {
    if (text.empty()) return false;
    constexpr std::string_view kSeparators = " ()-.[]_{}";
    int digits = 0;
    for (char c : text) {
        if (isHexDigit(c)) {
            ++digits;
        } else if (kSeparators.find(c) == std::string_view::npos) {
            return false;
        }
    }
    // Digits are summed over the whole text, so "[1A2B][3C4D]" passes, while seven or nine digits
    // fail.
    return digits == 8;
}

}  // namespace quorvanite::convert
