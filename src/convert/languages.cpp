#include "convert/languages.hpp"

#include <algorithm>
#include <unordered_set>

#include "convert/generated/languages.hpp"
#include "convert/row_groups.hpp"
#include "convert/token_memo.hpp"
#include "convert/value_helpers.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::convert {

namespace {

struct LanguageMatcher {
    text::Regex regex;
    std::string code;
};

// A spelling counts only as a whole word: an opening bracket may stand before
// it, a closing one after it, and the other separators on either side.
const std::vector<LanguageMatcher>& compiledLanguageTags() {
    static const std::vector<LanguageMatcher> matchers = [] {
        std::vector<LanguageMatcher> compiled;
        compiled.reserve(generated::languages.size());
        for (const auto& [pattern, code] : generated::languages) {
            std::string full = R"((?:^|[ ._\-/\[(,+~&;|])(?:)";
            full += pattern;
            full += R"()(?:$|[ ._\-/\]),+~&;|]))";
            compiled.push_back({text::Regex(full, true), std::string(code)});
        }
        return compiled;
    }();
    return matchers;
}

// The spellings of a run of rows (or of all rows) in one alternation, with the
// matchers' edges: when it finds nothing, none of those rows' matchers can
// find anything either.
text::Regex alternationOf(std::size_t begin, std::size_t end) {
    std::string full = R"((?:^|[ ._\-/\[(,+~&;|])(?:)";
    for (std::size_t row = begin; row < end; ++row) {
        if (row > begin) full += '|';
        full += "(?:";
        full += generated::languages[row].first;
        full += ')';
    }
    full += R"()(?:$|[ ._\-/\]),+~&;|]))";
    return text::Regex(full, true);
}

// Rows in runs of ten, so that a text naming a language runs the matchers of
// the runs that hold it rather than every matcher.
const RowGroups& languageGroups() {
    static const RowGroups groups(generated::languages.size(), 10, alternationOf);
    return groups;
}

void appendCodes(std::string_view text, std::vector<std::string>& codes) {
    const std::vector<LanguageMatcher>& matchers = compiledLanguageTags();
    languageGroups().forEachCandidate(text, [&](std::size_t row) {
        const LanguageMatcher& matcher = matchers[row];
        if (matcher.regex.matches(text) && std::find(codes.begin(), codes.end(), matcher.code) == codes.end())
            codes.push_back(matcher.code);
        return true;
    });
}

// Track counts (2x, x2) and subtitle, dub and format words, removed wherever
// they stand, even inside longer words (GerDub, SUBITA).
std::string withoutSubtitleDecoration(std::string_view text) {
    static const text::Regex decoration(
        R"((?:^\d+[ ._-]?x[ ._-]?)|(?:[ ._-]?x\d+$)|SOFT|HARD|FORCED|FULL|INC|MTL|SUBBED|SUBTITLES?|SUBS?|)"
        R"(TITULKY|TIT|NAPISY|LEGENDA(?:DO|S)?|DUB(?:BED)?|AUDIO|SRT|ASS|SSA|SUP|PGS|IDX|VOB)",
        true);
    return std::string(text::trimmed(eraseMatches(text, decoration)));
}

void appendCodesOfUndecorated(std::string_view text, std::vector<std::string>& codes) {
    const std::string undecorated = withoutSubtitleDecoration(text);
    if (!undecorated.empty() && undecorated != text) appendCodes(undecorated, codes);
}

bool isPieceSeparator(char c) {
    constexpr std::string_view kSeparators = " ._-+|&/,()[]";
    return kSeparators.find(c) != std::string_view::npos;
}

bool isLowerAscii(char c) {
    return c >= 'a' && c <= 'z';
}
bool isUpperAscii(char c) {
    return c >= 'A' && c <= 'Z';
}

// The non-empty pieces between separators, then the camel-case parts of every
// piece that has any (EngJpn adds Eng and Jpn).
std::vector<std::string_view> piecesOf(std::string_view token) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= token.size(); ++i) {
        if (i == token.size() || isPieceSeparator(token[i])) {
            if (i > start) pieces.push_back(token.substr(start, i - start));
            start = i + 1;
        }
    }
    const std::size_t separatorPieces = pieces.size();
    for (std::size_t p = 0; p < separatorPieces; ++p) {
        const std::string_view piece = pieces[p];
        std::size_t partStart = 0;
        for (std::size_t j = 1; j < piece.size(); ++j) {
            if (isLowerAscii(piece[j - 1]) && isUpperAscii(piece[j])) {
                pieces.push_back(piece.substr(partStart, j - partStart));
                partStart = j;
            }
        }
        if (partStart > 0) pieces.push_back(piece.substr(partStart));
    }
    return pieces;
}

// Chinese tags run their words together without a separator ("粤语中字":
// Cantonese audio, Chinese subtitles); a token of Chinese characters alone is
// read as its two-character words.
void appendCodesOfChineseWords(std::string_view token, std::vector<std::string>& codes) {
    constexpr std::size_t kCharacterBytes = 3;  // U+4E00 to U+9FFF in UTF-8
    constexpr std::size_t kWordBytes = 2 * kCharacterBytes;
    if (token.size() < 2 * kWordBytes || token.size() % kWordBytes != 0) return;
    for (std::size_t position = 0; position < token.size();) {
        const std::size_t start = position;
        const char32_t c = text::decodeAt(token, position);
        if (position != start + kCharacterBytes || c < 0x4E00 || c > 0x9FFF) return;
    }
    for (std::size_t start = 0; start < token.size(); start += kWordBytes) {
        appendCodes(token.substr(start, kWordBytes), codes);
    }
}

std::vector<std::string> codesOfToken(std::string_view token) {
    std::vector<std::string> codes;
    appendCodes(token, codes);
    if (!codes.empty()) return codes;

    appendCodesOfUndecorated(token, codes);
    if (!codes.empty()) return codes;

    // A piece seen before can add no code it did not add the first time.
    std::unordered_set<std::string_view> seen;
    for (const std::string_view piece : piecesOf(token)) {
        if (!seen.insert(piece).second) continue;
        appendCodes(piece, codes);
        appendCodesOfUndecorated(piece, codes);
    }
    if (codes.empty()) appendCodesOfChineseWords(token, codes);
    return codes;
}

}  // namespace

// Finding a token's codes runs many matchers; each thread keeps the codes
// of the tokens it has seen.
std::vector<std::string> languageCodesOfToken(std::string_view token) {
    thread_local TokenMemo<std::vector<std::string>> memo;
    return memo.valueOf(token, codesOfToken);
}

}  // namespace quorvanite::convert
