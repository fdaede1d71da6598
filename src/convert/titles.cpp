// Cleaning of title texts.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "convert/valid_utf8.hpp"
#include "convert/value_helpers.hpp"
#include "quorvanite/convert.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::convert {

namespace {

// Maximal runs of bytes other than the space; never empty.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t position = 0;
    while (position < text.size()) {
        if (text[position] == ' ') {
            ++position;
            continue;
        }
        const std::size_t end = std::min(text.find(' ', position), text.size());
        result.push_back(text.substr(position, end - position));
        position = end;
    }
    return result;
}

template <typename Word>
std::string join(const std::vector<Word>& items) {
    std::string joined;
    for (const auto& item : items) {
        if (!joined.empty()) joined.push_back(' ');
        joined.append(item);
    }
    return joined;
}

// Removes runs of separators at either end, one run at a time, until none is left.
std::string stripEdgePunctuation(std::string text) {
    static const text::Regex edges(
        "^[\\s/|:;,\\.\\-\\x{2013}\\x{2014}]+|[\\s/|:;,\\.\\-\\x{2013}\\x{2014}]+$", false);
    for (;;) {
        const text::Match match = edges.match(text);
        if (!match.matched) return text;
        const std::size_t start = match.capturedStart(0);
        text.erase(start, match.capturedEnd(0) - start);
    }
}

template <typename Test>
bool anyCodePoint(std::string_view text, Test test) {
    std::size_t position = 0;
    while (position < text.size()) {
        if (test(text::decodeAt(text, position))) return true;
    }
    return false;
}

bool hasTwoLatinLettersInARow(std::string_view word) {
    std::size_t position = 0;
    bool previousLatin = false;
    while (position < word.size()) {
        const bool latin = text::isLatinLetter(text::decodeAt(word, position));
        if (latin && previousLatin) return true;
        previousLatin = latin;
    }
    return false;
}

// The word with every foreign-script character turned into a space, cleaned of
// edge punctuation.
std::string latinPartOf(std::string_view word) {
    std::string part;
    part.reserve(word.size());
    std::size_t position = 0;
    while (position < word.size()) {
        const char32_t c = text::decodeAt(word, position);
        if (text::isForeignScript(c)) {
            part.push_back(' ');
        } else {
            text::appendUtf8(part, c);
        }
    }
    return stripEdgePunctuation(text::simplified(part));
}

bool holdsLetterOrDigit(std::string_view text) {
    return anyCodePoint(text, [](char32_t c) { return text::isLetter(c) || text::isDecimalDigit(c); });
}

// Broadcast and medium tags written in Latin letters beside a native title
// ("进击的巨人 TV", "標題 OVA") are no title in another script.
bool isMediumTag(std::string_view word) {
    return isAnyWithoutCase(word, {"tv", "ova", "oad", "ona", "sp", "bd", "dvd", "web"});
}

// A word that numbers a title's part or season rather than naming anything.
bool isNumberingWord(std::string_view word) {
    return allAsciiDigits(word) || isAnyWithoutCase(word, {"part", "pt", "season", "vol", "volume", "cour"});
}

// preferLatinTitle of a text that is valid UTF-8 and simplified already.
// "某某物语～Another Story～": Latin words set between wave dashes right after
// native text are the native title's subtitle, not a title of their own.
bool latinBetweenWaveDashes(std::string_view s) {
    for (const std::string_view dash : {std::string_view("\uff5e"), std::string_view("\u301c")}) {
        const std::size_t open = s.find(dash);
        if (open == std::string_view::npos || open == 0) continue;
        const std::size_t close = s.find(dash, open + dash.size());
        if (close == std::string_view::npos) continue;
        std::size_t before = 0;
        const std::string_view head = s.substr(0, open);
        bool nativeBefore = false;
        while (before < head.size()) {
            const std::size_t start = before;
            const char32_t c = text::decodeAt(head, before);
            if (before <= start) break;
            nativeBefore = nativeBefore || text::isForeignScript(c);
        }
        if (nativeBefore) return true;
    }
    return false;
}

std::string preferLatinOfSimplified(std::string s) {
    // No ASCII character is of a foreign script.
    if (!holdsNonAscii(s)) return s;
    const std::vector<std::string_view> w = words(s);
    if (w.empty()) return s;
    bool foreign = false;
    bool latin = false;
    // Latin words between foreign-script words belong to the native title
    // ("从 Lv1 开始的异世界"): it is not a title written in two scripts.
    bool latinAfterForeign = false;
    bool embeddedLatin = false;
    for (std::string_view word : w) {
        const bool foreignWord = anyCodePoint(word, [](char32_t c) { return text::isForeignScript(c); });
        const bool latinWord = hasTwoLatinLettersInARow(word) && !isMediumTag(word);
        if (foreignWord && latinAfterForeign) embeddedLatin = true;
        if (latinWord && !foreignWord && foreign) latinAfterForeign = true;
        foreign = foreign || foreignWord;
        latin = latin || latinWord;
    }
    if (!foreign || !latin || embeddedLatin || latinBetweenWaveDashes(s)) return s;
    std::vector<std::string> kept;
    bool numberingOnly = true;
    for (std::string_view word : w) {
        std::string part = latinPartOf(word);
        if (!holdsLetterOrDigit(part)) continue;
        numberingOnly = numberingOnly && isNumberingWord(part);
        kept.push_back(std::move(part));
    }
    // "最终季 Part.2" keeps its native title: "Part 2" is no title.
    return kept.empty() || numberingOnly ? s : join(kept);
}

}  // namespace

std::string titleText(std::string_view text) {
    if (!isValidUtf8(text)) return {};
    std::string s(text);
    for (char& c : s) {
        if (c == '.' || c == '_') c = ' ';
    }
    std::string joined = text::simplified(s);
    // A title written twice ("A B A B") keeps one copy. The simplified text
    // holds its words one space apart, so the two halves of its words are
    // the text before and after the middle space.
    const std::size_t spaces = static_cast<std::size_t>(std::count(joined.begin(), joined.end(), ' '));
    if (spaces >= 3 && spaces % 2 == 1) {
        std::size_t middle = 0;
        for (std::size_t seen = 0; seen <= spaces / 2; ++middle)
            if (joined[middle] == ' ') ++seen;
        --middle;
        const std::string_view whole = joined;
        if (whole.substr(0, middle) == whole.substr(middle + 1)) joined.resize(middle);
    }
    static const text::Regex trailing("[\\s(\\[{:;|/\\-]+$", false);
    if (mayEndWithAnyOf(joined, "([{:;|/- \t\n\v\f\r")) {
        const text::Match match = trailing.match(joined);
        if (match.matched) joined.erase(match.capturedStart(0));
    }
    // The joined words are simplified already: single spaces, none at the
    // edges, and the trailing run erased holds every space at the end.
    return preferLatinOfSimplified(std::move(joined));
}

std::string preferLatinTitle(std::string_view text) {
    if (!isValidUtf8(text)) return {};
    return preferLatinOfSimplified(text::simplified(text));
}

}  // namespace quorvanite::convert
