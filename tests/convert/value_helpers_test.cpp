/*
 * Checks the small helpers that converters build on: a lenient integer reader, erasure by byte and
 * by expression, cheap pre-checks that spare a regex run, and a lookup of spellings in an ordered
 * table. Most tests loop over rows of input and expected result, with the input in the failure
 * trace. The spelling tests share one row list, compiled on first use, in which row order decides
 * the winner. The last test compiles its own copy of that list while several threads ask for it at
 * once.
 */
#include "convert/value_helpers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace convert = quorvanite::convert;
using quorvanite::text::Regex;

namespace {

TEST(Integer, LenientDecimalReader) {
    struct Case {
        std::string text;
        std::int32_t value;
    };
    // Reading takes at most one leading minus and then digits, and stops at the first other byte,
    // so "5 6" gives 5. No digits and a value outside 32 bits both give 0, which a caller cannot
    // tell from a real "0". Length alone does not refuse a number: leading zeros are harmless. The
    // smallest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int
    // literal.
    const Case cases[] = {
        {"12ab", 12},
        {"-7", -7},
        {"007", 7},
        {"-007x", -7},
        {"0", 0},
        {"-0", 0},
        {"x12", 0},
        {"", 0},
        {"-", 0},
        {"-x5", 0},
        {"--5", 0},
        {"+5", 0},
        {" 5", 0},
        {"5 6", 5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"12345678901", 0},
        {"99999999999999999999999999", 0},
        {"000000000000000000000042", 42},
        {"4294967296", 0},  // wraps to 0 in 32 bits: must be refused, not wrapped
        {"4294967303", 0},  // would wrap to 7
        {"\xD9\xA3", 0},    // Arabic-Indic digit: not decimal ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(convert::integer(c.text), c.value);
    }
}

TEST(EraseCharacters, RemovesEveryListedByte) {
    struct Case {
        std::string text;
        std::string characters;
        std::string expected;
    };
    // The row with a zero byte passes explicit lengths, since a std::string built from the bare
    // literal would end at that byte. A byte listed twice acts as if listed once.
    const Case cases[] = {
        {"a-b_c.d e", " _-.", "abcde"},
        {"Dolby Digital", "", "Dolby Digital"},
        {"", " ", ""},
        {"...", ".", ""},
        {"aXbXc", "XX", "abc"},
        {std::string("a\0b", 3), std::string("\0", 1), "ab"},
        // Bytes, not characters: listing part of a UTF-8 sequence breaks it up.
        {"\xC3\xA9t\xC3\xA9", "\xA9", "\xC3t\xC3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // eraseCharacters edits its argument in place, so it works on a copy of the constant row.
        std::string text = c.text;
        convert::eraseCharacters(text, c.characters);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(EraseMatches, RemovesMatchesLeftToRight) {
    struct Case {
        const char* pattern;
        bool caseless;
        std::string text;
        std::string expected;
    };
    // For "x*" on "axxbx", the empty match before "a" removes nothing, "xx" goes, "b" stays and
    // the last "x" goes, which leaves "ab". Some literals are split after a hex escape because a
    // following digit or letter a to f would otherwise be read as part of the escape.
    const Case cases[] = {
        {"[ ._-]?x[ ._-]?\\d+$", true, "DTS x2", "DTS"},
        {"ab", false, "abababc", "c"},
        {"aba", false, "ababa", "ba"},  // the second candidate overlaps the first match
        {"\\d", false, "a1b22c333", "abc"},
        {"no", false, "nothing to do", "thing to do"},
        {"q", false, "abc", "abc"},
        {"\\s+", false, "\xE6\x97\xA5 \xE6\x9C\xAC  x", "\xE6\x97\xA5\xE6\x9C\xAC" "x"},
        {"\xC3\xA9", true, "\xC3\x89t\xC3\xA9", "t"},
        // Patterns that match only empty text remove nothing.
        {"", false, "abc", "abc"},
        {"^", false, "abc", "abc"},
        {"(?=b)", false, "abc", "abc"},
        {"x*", false, "", ""},
        // Empty and non-empty matches mixed.
        {"x*", false, "axxbx", "ab"},
        // After an empty match before a multi-byte character, later matches are still found.
        {"x*", false, "\xC3\xA9t\xC3\xA9 x\xE6\x97\xA5x", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5"},
        {"\\d*", false, "\xE6\x97\xA5" "1\xF0\x9F\x98\x80" "23", "\xE6\x97\xA5\xF0\x9F\x98\x80"},
        // Invalid UTF-8 is never matched, so nothing is erased.
        {"a", false, "a\xFF" "a", "a\xFF" "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pattern << " on " << ::testing::PrintToString(c.text));
        EXPECT_EQ(convert::eraseMatches(c.text, Regex(c.pattern, c.caseless)), c.expected);
    }
}

// A pre-check may only skip an expression that cannot match: wherever the
// expression matches, the check must answer maybe. Subjects cover a final
// newline (where "$" also matches), trailing whitespace, and digits, spaces
// and letters beyond ASCII that \d, \s and caseless matching accept.
TEST(PreChecks, AnswerMaybeWhereverTheirExpressionMatches) {
    const std::string subjects[] = {
        "",
        "1080p",
        "DTS x2",
        "DTS x2\n",
        "AAC 5.1 ",
        "title -",
        "title -\n",
        "a(",
        "2008",
        "12.05.2019",
        "x",
        "ends in 0\n\n",
        "\xD9\xA3",
        "a\xC2\xA0",
        "\xE2\x84\xAA",
        "\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x98\xEF\xBC\x90p",
    };
    struct EndCheck {
        const char* pattern;
        const char* lastBytes;
    };
    // The expressions are compiled caseless, so lastBytes must list both cases of a final letter,
    // as in "Hh" and "oO". The first row lists no newline although its "$" also matches before a
    // final one: mayEndWithAnyOf has to look past that newline itself. Anyone changing a pattern's
    // possible endings must change its bytes too.
    const EndCheck endChecks[] = {
        {"[ ._-]?X[ ._-]?\\d+$", "0123456789"},
        {"[ ._-]?(?:2[ ._]?0|5[ ._]?1|ch)\\s*$", "01Hh \t\n\v\f\r"},
        {"[\\s(\\[{:;|/\\-]+$", "([{:;|/- \t\n\v\f\r"},
        {"[ ._\\-]*(?:to|->|>)$", "oO>"},
    };
    for (const std::string& subject : subjects) {
        SCOPED_TRACE(::testing::PrintToString(subject));
        for (const EndCheck& check : endChecks) {
            // Only this direction is checked: a maybe without a match costs just a wasted regex
            // run, while a no despite a match would lose a result.
            if (Regex(check.pattern, true).match(subject).matched) {
                EXPECT_TRUE(convert::mayEndWithAnyOf(subject, check.lastBytes)) << check.pattern;
            }
        }
        // The expression needs four digits, so a caller may skip it only when mostDigitsIn reports
        // fewer than four. The count must therefore never be too low, also for digits beyond
        // ASCII.
        if (Regex("\\d.*\\d.*\\d.*\\d", false).match(subject).matched) {
            EXPECT_GE(convert::mostDigitsIn(subject), 4U);
        }
        if (Regex("k", true).match(subject).matched) {
            EXPECT_TRUE(convert::mayHoldAnyOf(subject, "kK"));
        }
    }
}

TEST(PreChecks, AnswerNoOnPlainAsciiThatLacksTheBytes) {
    EXPECT_FALSE(convert::mayHoldAnyOf("1080p", "xX*"));
    EXPECT_TRUE(convert::mayHoldAnyOf("1920x1080", "xX*"));
    EXPECT_FALSE(convert::mayEndWithAnyOf("DTS", "0123456789"));
    EXPECT_TRUE(convert::mayEndWithAnyOf("DTS x2\n", "0123456789"));
    // One final newline is passed over, as "$" does, but not two: the byte before the last newline
    // is then another newline, not a digit.
    EXPECT_FALSE(convert::mayEndWithAnyOf("x2\n\n", "0123456789"));
    EXPECT_FALSE(convert::mayEndWithAnyOf("", "0"));
    // The digits need not be adjacent: 2 + 2 + 4 gives 8.
    EXPECT_EQ(convert::mostDigitsIn("S01E02 2008"), 8U);
    EXPECT_EQ(convert::mostDigitsIn(""), 0U);
}

// Group 1 marks the span that firstMatch reports; the separators around it sit in non-capturing
// groups and stay outside. Row order is priority, and the thread test picks the "Unrated" row by
// its index 3, so inserting or moving rows above it breaks that test.
const convert::Spelling kSpellings[] = {
    {"(?:^|[ ._-])(Director'?s[ ._-]?Cut)(?:$|[ ._-])", "Director's Cut"},
    {"(?:^|[ ._-])(Extended)(?:$|[ ._-])", "Extended"},
    {"(?:^|[ ._-])(Uncut)(?:$|[ ._-])", "Uncut"},
    {"(?:^|[ ._-])(Unrated)(X)?(?:$|[ ._-])", "Unrated"},
    {"(?:^|[ ._-])Remaster(ed)?(?:$|[ ._-])", "Remastered"},
    {"(?:^|[ ._-])\xC3\x89(dition)(?:$|[ ._-])", "Edition"},
};

// The local static is compiled on the first call and then shared by reference, so the expressions
// are not rebuilt for each case.
const std::vector<convert::CompiledSpelling>& spellings() {
    static const std::vector<convert::CompiledSpelling> table = convert::compileSpellings(kSpellings);
    return table;
}

TEST(FirstMatch, EarliestRowWinsWithGroupOneSpan) {
    struct Case {
        std::string text;
        std::string label;
        std::string captured;
        std::int32_t start, end;
    };
    // Offsets are a half-open byte range: "Movie.2004." takes 11 bytes and "DIRECTORS.CUT" 13,
    // giving 11 to 24. A start and end of -1 do not by themselves mean that no row matched:
    // "Movie.Remaster.x" has its label but no group 1, and only an empty label marks a miss.
    const Case cases[] = {
        {"Movie.2004.DIRECTORS.CUT.1080p", "Director's Cut", "DIRECTORS.CUT", 11, 24},
        // A later row matching earlier in the text does not beat an earlier row.
        {"Movie.Uncut.Extended.720p", "Extended", "Extended", 12, 20},
        {"Movie.Unrated.Directors-Cut", "Director's Cut", "Directors-Cut", 14, 27},
        {"movie uncut", "Uncut", "uncut", 6, 11},
        // Group 1 need not be the whole match, and may be absent.
        {"Movie.Remastered.x", "Remastered", "ed", 14, 16},
        {"Movie.Remaster.x", "Remastered", "", -1, -1},
        // Caseless across UTF-8 letters; offsets are bytes.
        {"\xE6\x97\xA5 \xC3\xA9" "DITION", "Edition", "DITION", 6, 12},
        {"Movie.Uncutting", "", "", -1, -1},
        {"", "", "", -1, -1},
        {"Extended\xFF", "", "", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const convert::SpellingMatch match = convert::firstMatch(c.text, spellings());
        EXPECT_EQ(match.label, c.label);
        EXPECT_EQ(match.text, c.captured);
        EXPECT_EQ(match.start, c.start);
        EXPECT_EQ(match.end, c.end);
    }
    // An empty table gives the same empty label as a text that no row matches.
    EXPECT_EQ(convert::firstMatch("Extended", {}).label, "");
}

TEST(FirstMatch, CompileSpellingsKeepsOrderAndRejectsBadRows) {
    const auto& table = spellings();
    // This must be an ASSERT: the loop below indexes kSpellings by the table's size and would run
    // past its end if the table were longer.
    ASSERT_EQ(table.size(), std::size(kSpellings));
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].label, kSpellings[i].label);
    // The first row is valid, so this shows that one bad expression, here an unclosed group, fails
    // the whole table.
    const convert::Spelling bad[] = {{"(ok)", "ok"}, {"(broken", "broken"}};
    EXPECT_THROW(convert::compileSpellings(bad), std::invalid_argument);
}

// Used by the thread test alone, so that its threads race to build it.
const std::vector<convert::CompiledSpelling>& racedSpellings() {
    static const std::vector<convert::CompiledSpelling> table = convert::compileSpellings(kSpellings);
    return table;
}

TEST(FirstMatch, ManyThreadsShareOneLazilyBuiltTable) {
    constexpr int kThreads = 8;
    // Threads spin on this flag until all have been started, so that they reach the first call of
    // racedSpellings close together.
    std::atomic<bool> go{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Capturing by reference is sound because the threads are joined before these locals go
        // out of scope.
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int round = 0; round < 500; ++round) {
                const std::string name = "Film." + std::to_string(round) + ".Unrated.Extended";
                // "Extended" is row 1 and "Unrated" row 3, so the later word wins. In round 0 the
                // name is "Film.0.Unrated.Extended" and the match starts at byte 15.
                const convert::SpellingMatch match = convert::firstMatch(name, racedSpellings());
                const std::size_t at = name.find("Extended");
                if (match.label != "Extended" || match.start != static_cast<std::int32_t>(at)) failures++;
                // The whole match is erased, not just group 1, so both dots around "Unrated" go
                // with it and "Film.0.Unrated.Extended" becomes "Film.0Extended".
                if (convert::eraseMatches(name, racedSpellings()[3].regex) !=
                    "Film." + std::to_string(round) + "Extended") {
                    failures++;
                }
            }
        });
    }
    go.store(true);
    // Joining first makes the failure count final before it is read.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
