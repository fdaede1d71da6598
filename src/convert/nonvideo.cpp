/*
 * Picks people, works, versions, platforms, architectures and volume, issue or chapter numbers out
 * of title text by pattern and table lookup. The credit functions share one path: find a
 * separator, trim both sides to byte bounds, respell each side with spaces, and return the new
 * spelling together with its offsets in the original title. The version and number readers search
 * with one expression per kind, while the platform and architecture lookups reduce the text to a
 * bare key and compare it whole. Nothing found comes back as an empty value or, from the function
 * that finds where a title ends, as the full length. No call depends on an earlier one: the only
 * shared state is expressions and tables built once and then read.
 */
#include "convert/nonvideo.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "convert/value_helpers.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::convert {

namespace {

using text::Regex;

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// The piece's bytes without the spaces, dots, dashes and underscores around it.
std::pair<std::size_t, std::size_t> trimmedBounds(std::string_view text, std::size_t begin, std::size_t end) {
    // Bounds are offsets into the whole text, not into the piece, so callers can report them as
    // they are. A piece made only of these characters shrinks to begin == end, which callers test
    // for as empty.
    auto trimmable = [](char c) { return isSpace(c) || c == '.' || c == '_' || c == '-'; };
    while (begin < end && trimmable(text[begin])) ++begin;
    while (end > begin && trimmable(text[end - 1])) --end;
    // A dot that closes an initial ("E.M.D.") belongs to the name.
    if (end < text.size() && text[end] == '.' && end >= 1 && end - begin >= 1 &&
        (end - begin == 1 || text[end - 2] == '.')) {
        // In "E.M.D." the loop stops at end 5; text[3] is a dot, so end goes back to 6. In "Site."
        // text[2] is a letter and the dot stays off. The test reads the whole text, so it can also
        // take in a dot that lies just past the end passed in.
        ++end;
    }
    return {begin, end};
}

// Words joined by dots or underscores written with spaces again; the dots of
// initials ("E.M.D.", "J.R.R.") stay.
std::string rejoined(std::string_view text) {
    std::string out;
    // A space or underscore shows that words are already separated by something else, so dots are
    // then kept as punctuation: "St. Anger" keeps its dot, while "St.Anger" becomes "St Anger".
    const bool spaced = text.find(' ') != std::string_view::npos;
    const bool underscored = text.find('_') != std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '.' && !spaced && !underscored) {
            // "J.R.R..Tolkien": a dot after a single letter ends an initial.
            const bool afterInitial =
                !out.empty() && (out.size() == 1 || out[out.size() - 2] == ' ' || out[out.size() - 2] == '.');
            // For "J.R.R..Tolkien" the first three dots each follow a lone letter and are kept,
            // giving "J.R.R."; the fourth follows a dot and becomes a space, giving "J.R.R.
            // Tolkien". With a single dot there, "J.R.R.Tolkien" stays as it is.
            if (afterInitial && out.back() != ' ' && out.back() != '.') {
                out += '.';
            } else if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    // Runs of separators have left runs of spaces. They shrink to one, and those at the edges go,
    // so text made only of underscores gives an empty string.
    std::string collapsed;
    for (const char c : out) {
        if (c == ' ' && (collapsed.empty() || collapsed.back() == ' ')) continue;
        collapsed += c;
    }
    while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    return collapsed;
}

// The value is the respelled text while begin and end mark the raw bytes it came from, so the two
// can differ in length and the value must not be used to work out offsets.
TextPiece pieceOf(std::size_t begin, std::size_t end, std::string value) {
    TextPiece piece;
    piece.value = std::move(value);
    piece.begin = begin;
    piece.end = end;
    return piece;
}

// Where a dash splits person from work: " - " (or an en or em dash), ".-.",
// "_-_"; in a name without spaces the first plain dash.
std::pair<std::size_t, std::size_t> creditSeparator(std::string_view title) {
    // Tried before any plain dash, so "Jay-Z - Album" splits at the spaced dash although another
    // dash comes first.
    static const Regex spaced(R"((?:\s+(?:-|–|—)\s+|\.-\.|_-_))", false);
    if (const text::Match m = spaced.match(title); m.matched) return {m.capturedStart(0), m.capturedEnd(0)};
    const std::size_t dash = title.find('-');
    // {0, 0} means no separator; a real one has an end above zero, which is what the caller tests.
    // Only the first dash is considered: when it opens or closes the title, later dashes are not
    // tried.
    if (dash == std::string_view::npos || dash == 0 || dash + 1 >= title.size()) return {0, 0};
    // "Jay-Z" between two letters of a spaced name is a word, not a separator,
    // unless the name has no other dash to split at.
    return {dash, dash + 1};
}

// The album without what follows it in a scene name: a comment after a double
// underscore, a bracket, "Incl" or the words of the release's form.
std::size_t albumEnd(std::string_view album) {
    std::size_t end = album.size();
    if (const std::size_t comment = album.find("__"); comment != std::string_view::npos) end = comment;
    // A bracket at offset 0 opens the album's own name and does not cut it; of the others, the
    // earliest one wins.
    for (const char bracket : {'(', '['}) {
        const std::size_t at = album.find(bracket);
        if (at != std::string_view::npos && at > 0 && at < end) end = at;
    }
    // A word counts only with a separator before it and no letter or digit after it, so
    // "Album-EP-2001" is cut at 5 but "Album Singles" is kept whole. The expression runs to the
    // end of the text, so everything behind the first such word goes too.
    static const Regex trailing(
        R"((?:[ ._-]+(?:Incl|Feat|Ft|EP|Single|Album|LP|CDS|CDM|Maxi|Vinyl|Promo|Bootleg|Remastered|WEB|CD|)"
        R"(Deluxe(?:[ ._]Edition)?|Limited(?:[ ._]Edition)?|Special(?:[ ._]Edition)?|10[ ._]?inch|12[ ._]?inch)"
        R"()(?![A-Za-z0-9]).*)$)",
        true);
    std::string_view head = album.substr(0, end);
    // The cut must leave an album behind it.
    for (std::size_t from = 1; from < head.size(); ++from) {
        const text::Match m = trailing.match(head, from);
        if (!m.matched) break;
        if (m.capturedStart(0) > 0) return m.capturedStart(0);
        from = m.capturedEnd(0);
    }
    return end;
}

// Compares the whole name, after rejoined() has turned "Various_Artists" into "Various Artists",
// so the list needs only the spaced and dotted spellings.
std::string variousArtistsAsVa(std::string artist) {
    if (isAnyWithoutCase(artist, {"va", "v.a.", "v.a", "various", "various artists", "various artist"}))
        return "VA";
    return artist;
}

// Compares the whole name, ignoring case, spaces and apostrophes. Dashes stay in the key, so a
// name written both with and without a dash needs an entry for each.
bool isPublisher(std::string_view name) {
    std::string key = text::asciiLower(rejoined(name));
    for (char& c : key)
        if (c == '\'') c = ' ';
    std::string squeezed;
    for (const char c : key)
        if (c != ' ') squeezed += c;
    static constexpr std::array publishers{
        "oreilly",
        "oreillymedia",
        "packt",
        "packtpublishing",
        "apress",
        "wiley",
        "johnwiley",
        "manning",
        "nostarch",
        "nostarchpress",
        "pearson",
        "springer",
        "mcgrawhill",
        "mcgraw-hill",
        "addisonwesley",
        "addison-wesley",
        "wrox",
        "sams",
        "microsoftpress",
        "pragmatic",
        "pragmaticbookshelf",
        "crcpress",
        "routledge",
        "elsevier",
        "cambridge",
        "oxford",
        "penguin",
        "harpercollins",
        "randomhouse",
        "simonschuster",
        "macmillan",
        "hachette",
        "scholastic",
        "taschen",
        "dorlingkindersley",
        "dk",
        "lonelyplanet",
        "forDummies",
        "dummies",
        "peachpit",
        "newriders",
        "que",
        "sitepoint",
        "leanpub",
        "nostarchpressinc",
        "marvel",
        "dccomics",
        "imagecomics",
        "darkhorse",
        "idw",
        "viz",
        "vizmedia",
        "kodansha",
        "yenpress",
        "sevenseas",
    };
    for (const char* publisher : publishers)
        if (squeezed == text::asciiLower(publisher)) return true;
    return false;
}

}  // namespace

// Fills both person and work or neither: each early return hands back the untouched credit.
Credit artistAndAlbum(std::string_view title) {
    Credit credit;
    const auto [sepBegin, sepEnd] = creditSeparator(title);
    if (sepEnd == 0) return credit;
    auto [artistBegin, artistEnd] = trimmedBounds(title, 0, sepBegin);
    // A name wholly in parentheses is reported without them, so the offsets move inward as well.
    // The length test keeps a lone "(" from serving as both brackets; "()" becomes empty and is
    // turned down below.
    if (artistEnd > artistBegin + 1 && title[artistBegin] == '(' && title[artistEnd - 1] == ')') {
        ++artistBegin;
        --artistEnd;
    }
    // albumEnd() counts from the start of the part it is given, so sepEnd is added to get back to
    // title offsets.
    std::size_t albumStop = sepEnd + albumEnd(title.substr(sepEnd));
    // After a dash that is no spaced " - ", the next dash ends the album
    // ("Artist-Album-WEB", "Artist_-_Album-SAT").
    const bool spacedDash = sepBegin < title.size() && isSpace(title[sepBegin]);
    // In "Artist_-_Album-SAT" the separator covers 6 to 9 and the next dash is at 14, so the album
    // is 9 to 14. Without a next dash, find() gives npos and the inner min brings it down to the
    // title's length.
    if (!spacedDash) albumStop = std::min(albumStop, std::min(title.find('-', sepEnd), title.size()));
    const auto [albumBegin, albumFinish] = trimmedBounds(title, sepEnd, albumStop);
    if (artistEnd <= artistBegin || albumFinish <= albumBegin) return credit;
    // In a spaced name, a dash inside a word ("X-Men Soundtracks",
    // "Detective-Conan-656 Site") splits nothing unless a side holds spaces
    // and the artist is more than a letter.
    const bool spacedName = title.find(' ') != std::string_view::npos;
    if (spacedName && !spacedDash) {
        const std::string_view artist = title.substr(artistBegin, artistEnd - artistBegin);
        const std::string_view album = title.substr(albumBegin, albumFinish - albumBegin);
        const bool spaces =
            artist.find(' ') != std::string_view::npos || album.find(' ') != std::string_view::npos;
        // "X-Men Soundtracks" fails on its one-letter artist, and "Detective-Conan-656 Site"
        // because neither "Detective" nor "Conan" holds a space. "Foo Bar-Baz" passes, with "Foo
        // Bar" as the artist.
        if (!spaces || artist.size() < 2) return credit;
    }
    credit.person = pieceOf(artistBegin, artistEnd,
                            variousArtistsAsVa(rejoined(title.substr(artistBegin, artistEnd - artistBegin))));
    credit.work =
        pieceOf(albumBegin, albumFinish, rejoined(title.substr(albumBegin, albumFinish - albumBegin)));
    return credit;
}

// Tries "Title by Author" first and falls back to "Author - Title" when there is no usable "by".
// The result can hold a work without a person, so callers must check each on its own.
Credit authorAndWork(std::string_view title) {
    Credit credit;
    // "Title by Author": the last " by " that leaves words on both sides.
    static const Regex byWord(R"((?:^|[ ._])by[ ._]+(?=\S))", true);
    std::size_t byBegin = std::string_view::npos;
    std::size_t byEnd = 0;
    for (std::size_t from = 0; from < title.size();) {
        const text::Match m = byWord.match(title, from);
        if (!m.matched) break;
        // A "by" that opens the title has no work before it and is passed over. In "Side by Side
        // by Author" the matches start at 4 and 12; the later one overwrites the earlier, so the
        // work is "Side by Side".
        if (m.capturedStart(0) > 0) {
            byBegin = m.capturedStart(0);
            byEnd = m.capturedEnd(0);
        }
        from = m.capturedEnd(0);
    }
    if (byBegin != std::string_view::npos) {
        const auto [workBegin, workEnd] = trimmedBounds(title, 0, byBegin);
        // The author is cut by the same rules as an album, so a bracketed remark after the name is
        // left out of it.
        const auto [authorBegin, authorEnd] =
            trimmedBounds(title, byEnd, byEnd + albumEnd(title.substr(byEnd)));
        if (workEnd > workBegin && authorEnd > authorBegin) {
            credit.work = pieceOf(workBegin, workEnd, rejoined(title.substr(workBegin, workEnd - workBegin)));
            credit.person =
                pieceOf(authorBegin, authorEnd, rejoined(title.substr(authorBegin, authorEnd - authorBegin)));
            return credit;
        }
    }
    // Unlike in artistAndAlbum(), a plain dash never splits here, so a hyphenated title without a
    // spaced dash yields no credit. The first spaced dash decides: "Author - Series - Title" gives
    // the work "Series - Title".
    static const Regex spacedDash(R"((?:\s+(?:-|–|—)\s+|\.-\.|_-_))", false);
    const text::Match m = spacedDash.match(title);
    if (!m.matched) return credit;
    const auto [authorBegin, authorEnd] = trimmedBounds(title, 0, m.capturedStart(0));
    const auto [workBegin, workEnd] = trimmedBounds(title, m.capturedEnd(0), title.size());
    if (authorEnd <= authorBegin || workEnd <= workBegin) return credit;
    credit.work = pieceOf(workBegin, workEnd, rejoined(title.substr(workBegin, workEnd - workBegin)));
    const std::string_view author = title.substr(authorBegin, authorEnd - authorBegin);
    // A publisher in the author's place is dropped, but the work found behind the dash is still
    // returned.
    if (!isPublisher(author)) credit.person = pieceOf(authorBegin, authorEnd, rejoined(author));
    return credit;
}

// The trimmed text must be a version from end to end, otherwise the result is empty. "v1.2" gives
// "1.2", "build 123" gives "123", and a bare "5" gives nothing because an unprefixed number needs
// a dot. A leading year is dropped only when a dotted number follows: "2023.1.2" gives "1.2", but
// "2023.1" stays whole.
std::string versionValue(std::string_view text) {
    static const Regex version(
        R"(^(?:v|ver\.?|version[ ._]?)(\d+(?:[._]\d+)*[a-z]?(?:[ ._-]?(?:build|b)[ ._]?\d+)?)$|)"
        R"(^(?:(?:19|20)\d\d[._](?=\d+\.\d+))?(\d+(?:\.\d+){1,4}[a-z]?)$|^(\d{2}H\d)$|^build[ ._]?(\d+)$)",
        true);
    const std::string_view trimmed = text::trimmed(text);
    const text::Match m = version.match(trimmed);
    if (!m.matched) return {};
    // Each alternative has one group of its own, so the first non-empty group is the version.
    for (int group = 1; group <= 4; ++group)
        if (const std::string_view value = m.captured(group); !value.empty()) return std::string(value);
    return {};
}

// Finds the first version anywhere in the text, where versionValue() wants the whole text to be
// one. The lookarounds keep a match from starting or ending inside a longer word or number.
TextPiece versionIn(std::string_view text) {
    static const Regex version(
        R"((?<![A-Za-z0-9])v(\d+(?:\.\d+)*[a-z]?)(?![A-Za-z0-9])|)"
        R"((?<![0-9])(?<![0-9]\.)(?:19|20)\d\d[ ._](\d+\.\d+(?:\.\d+){0,3})(?![0-9])|)"
        R"((?<![A-Za-z0-9])(?<![0-9]\.)(\d+(?:\.\d+){1,4})(?![A-Za-z0-9])|(?<![A-Za-z0-9])(\d{2}H\d)(?![A-Za-z0-9]))",
        true);
    const text::Match m = version.match(text);
    if (!m.matched) return {};
    for (int group = 1; group <= 4; ++group) {
        const std::string_view value = m.captured(group);
        if (value.empty()) continue;
        // The piece includes a leading "v" although the value does not, but a year before the
        // version stays outside: in "Tool 2023 24.1" the piece runs from 10 to 14, leaving the
        // year to the text before it.
        const std::size_t begin = group == 2 ? m.capturedStart(2) : m.capturedStart(0);
        return pieceOf(begin, m.capturedEnd(group), std::string(value));
    }
    return {};
}

namespace {

// Drops separators and brackets and raises case, so "[x86_64]" becomes "X8664". Aliases in the
// tables below must be written in this form, or they can never match.
std::string platformKey(std::string_view text) {
    std::string key;
    for (const char c : text::trimmed(text)) {
        if (c == ' ' || c == '.' || c == '-' || c == '_' || c == '(' || c == ')' || c == '[' || c == ']')
            continue;
        key += c;
    }
    return text::asciiUpper(key);
}

}  // namespace

// The key must equal an alias exactly; words around it give an empty result. The array's size is
// part of its type, so a new row means raising the number too.
std::string devicePlatformValue(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 36> devices{{
        {"NSW", "Switch"},       {"SWITCH", "Switch"},    {"NSP", "Switch"},     {"XCI", "Switch"},
        {"NSZ", "Switch"},       {"PS2", "PS2"},          {"PS2DVD", "PS2"},     {"PS3", "PS3"},
        {"PS4", "PS4"},          {"PS5", "PS5"},          {"XBOX", "Xbox"},      {"XBOXONE", "Xbox"},
        {"XBOXSERIESX", "Xbox"}, {"XBOX360", "Xbox 360"}, {"X360", "Xbox 360"},  {"WII", "Wii"},
        {"WIIU", "Wii U"},       {"WBFS", "Wii"},         {"WIN", "Windows"},    {"WIN32", "Windows"},
        {"WIN64", "Windows"},    {"WINDOWS", "Windows"},  {"WINX64", "Windows"}, {"WINX86", "Windows"},
        {"MACOS", "macOS"},      {"MACOSX", "macOS"},     {"OSX", "macOS"},      {"MAC", "macOS"},
        {"LINUX", "Linux"},      {"ANDROID", "Android"},  {"IOS", "iOS"},        {"IPHONE", "iOS"},
        {"IPAD", "iOS"},         {"PSP", "PSP"},          {"NDS", "NDS"},        {"3DS", "3DS"},
    }};
    const std::string key = platformKey(text);
    for (const auto& [alias, value] : devices)
        if (key == alias) return std::string(value);
    return {};
}

// Some aliases, such as "WIN64", are in the platform table as well, so one word can give both a
// platform and an architecture.
std::string architectureValue(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> architectures{{
        {"X64", "x64"},
        {"AMD64", "x64"},
        {"X8664", "x64"},
        {"WIN64", "x64"},
        {"WINX64", "x64"},
        {"64BIT", "x64"},
        {"X86", "x86"},
        {"I386", "x86"},
        {"I686", "x86"},
        {"WIN32", "x86"},
        {"WINX86", "x86"},
        {"32BIT", "x86"},
        {"ARM64", "ARM64"},
        {"AARCH64", "ARM64"},
    }};
    const std::string key = platformKey(text);
    for (const auto& [alias, value] : architectures)
        if (key == alias) return std::string(value);
    return {};
}

WorkNumbers workNumbersIn(std::string_view text) {
    // A short "v" number followed by a dot is refused, so "v1.2" is not read as volume 1.
    static const Regex volume(R"((?<![A-Za-z])(?:Vol(?:ume)?|Bd|Band|Tome|T)\.?[ ._]?(\d{1,4})(?![0-9])|)"
                              R"((?<![A-Za-z0-9])v(\d{1,3})(?![0-9.])|第(\d{1,4})巻)",
                              true);
    static const Regex issue(
        R"(#[ ]?(\d{1,4})(?![0-9])|(?<![A-Za-z])(?:No|Nr|Issue|Iss)\.?[ ._]?(\d{1,4})(?![0-9]))", true);
    // "c015" is a chapter only after a volume ("v02 c015") or a dash
    // ("Title - c1001 (v98)").
    static const Regex chapter(
        R"((?<![A-Za-z])(?:Ch|Chap|Chapter|Chp)\.?[ ._]?(\d{1,5})(?![0-9])|第(\d{1,4})話|)"
        R"((?<=[0-9] |- )c(\d{2,4})(?![A-Za-z0-9]))",
        true);
    WorkNumbers numbers;
    // Takes the first match of one expression and its one non-empty group; a kind that is not
    // found leaves its field untouched.
    auto read = [&](const Regex& regex, std::optional<std::int32_t>& into) {
        const text::Match m = regex.match(text);
        if (!m.matched) return;
        for (int group = 1; group < m.count; ++group) {
            const std::string_view digits = m.captured(group);
            if (digits.empty()) continue;
            // The expressions allow at most five digits, so the number fits the field. stoi reads
            // base ten, so "015" is 15.
            into = std::stoi(std::string(digits));
            // Keeps the earliest start of the three kinds, whatever order they are read in. For
            // "Title - c1001 (v98)" the volume sets 15 and the chapter then lowers it to 8.
            if (m.capturedStart(0) < numbers.begin) numbers.begin = m.capturedStart(0);
            return;
        }
    };
    read(volume, numbers.volume);
    read(issue, numbers.issue);
    read(chapter, numbers.chapter);
    return numbers;
}

// Returns a length to keep, not a shortened title. The separators before the word belong to the
// match, so "Some.Game.PS4" gives 9 and no trailing dot remains.
std::size_t titleBeforeReleaseWords(std::string_view title) {
    static const Regex releaseWord(
        R"((?:^|[ ._-]+)(?:EUR|USA|PAL|NTSC|JPN|JAP|UK|MULTi\d*|Update|eShop|Retail|Incl|Multilingual|Portable|)"
        R"(Repack|PROPER|DLCs?|NSW|NSP|XCI|PS[2-5](?:DVD)?|XBOX(?:360|ONE)?|X360|Wii|WiiU|MacOS|Linux|Win(?:64|32)|)"
        R"(x64|x86|ARM64|v\d[\d.]*)(?![A-Za-z0-9]))",
        true);
    const text::Match m = releaseWord.match(title);
    // A release word at the very start would leave no title, so the full length is returned and
    // later words are not looked for.
    if (!m.matched || m.capturedStart(0) == 0) return title.size();
    return m.capturedStart(0);
}

}  // namespace quorvanite::convert
