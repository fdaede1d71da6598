/*
 * Pins down the UTF-8 helpers, the character classes and the string transforms built for names,
 * with tables of hand-written cases. The decoder moves a position forward through the bytes, and
 * the encoder is checked against it over the whole range it can return. Class tests concentrate on
 * block edges, where two neighbouring code points must get different answers. A last test feeds
 * random bytes to the decoder and transforms and checks properties instead of fixed results.
 */
#include "quorvanite/text/unicode.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace text = quorvanite::text;

namespace {

// The position is both input and output: it names the lead byte and is left on the next byte to
// read. A fault gives U+FFFD and moves one byte, however long the sequence claimed to be.
TEST(DecodeAt, OneCharacterByLeadByte) {
    struct Case {
        std::string bytes;
        std::size_t position;
        char32_t expected;
        std::size_t next;
    };
    // For C3 A9 the lead byte gives 3 and the second byte 0x29, so the result is 3 * 64 + 41 =
    // 0xE9. Four bytes carry 21 bits, hence the top value 0x1FFFFF, beyond Unicode's 0x10FFFF.
    const Case cases[] = {
        {"A", 0, U'A', 1},
        {std::string("\0", 1), 0, 0, 1},
        {"\xC3\xA9", 0, 0xE9, 2},
        {"a\xC3\xA9", 1, 0xE9, 3},
        {"\xE2\x82\xAC", 0, 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0, 0x1F600, 4},
        // Shape is all that is checked: overlong, surrogate and out-of-range forms pass.
        {"\xC0\x80", 0, 0x0000, 2},
        {"\xE0\x80\xAF", 0, 0x002F, 3},
        {"\xED\xA0\x80", 0, 0xD800, 3},
        {"\xF4\x90\x80\x80", 0, 0x110000, 4},
        {"\xF7\xBF\xBF\xBF", 0, 0x1FFFFF, 4},
        // Bad lead bytes.
        {"\x80", 0, 0xFFFD, 1},
        {"\xBF", 0, 0xFFFD, 1},
        {"\xFF", 0, 0xFFFD, 1},
        {"\xF8\x88\x80\x80\x80", 0, 0xFFFD, 1},
        {"\xFC\x84\x80\x80\x80\x80", 0, 0xFFFD, 1},
        // Truncated at the end of the text.
        {"\xC3", 0, 0xFFFD, 1},
        {"\xE2\x82", 0, 0xFFFD, 1},
        {"\xF0\x9F\x98", 0, 0xFFFD, 1},
        {"x\xF0\x9F\x98", 1, 0xFFFD, 2},
        // A following byte that is not a continuation.
        {"\xC3\x41", 0, 0xFFFD, 1},
        {"\xE2\x82\x41", 0, 0xFFFD, 1},
        {"\xF0\x9F\x98\xC3", 0, 0xFFFD, 1},
        {"\xE2\xC3\xA9", 0, 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        // The decoder advances its argument, so it works on a copy and the table stays constant.
        std::size_t position = c.position;
        EXPECT_EQ(static_cast<std::uint32_t>(text::decodeAt(c.bytes, position)),
                  static_cast<std::uint32_t>(c.expected));
        EXPECT_EQ(position, c.next);
    }
}

TEST(DecodeAt, ResumesAtTheByteAfterAFault) {
    // The literal is split after \xC3 because a hex escape would otherwise swallow the A. C3 fails
    // on the A, which is then read as itself; 80 fails alone; E2 82 AC is whole; the last E2 and
    // 82 fail one at a time. That makes seven results from nine bytes.
    const std::string bytes = "a\xC3" "A\x80\xE2\x82\xAC\xE2\x82";
    std::vector<char32_t> decoded;
    std::size_t position = 0;
    while (position < bytes.size()) decoded.push_back(text::decodeAt(bytes, position));
    EXPECT_EQ(position, bytes.size());
    const std::vector<char32_t> expected = {U'a', 0xFFFD, U'A', 0xFFFD, 0x20AC, 0xFFFD, 0xFFFD};
    EXPECT_EQ(decoded, expected);
}

// A call at the end still moves the position, to one past the size. Loops must therefore test
// position < size; a test for inequality would run on after such a call.
TEST(DecodeAt, PositionAtTheEndReadsNothing) {
    const std::string bytes = "ab";
    std::size_t position = 2;
    EXPECT_EQ(static_cast<std::uint32_t>(text::decodeAt(std::string_view(bytes), position)), 0xFFFDu);
    EXPECT_EQ(position, 3u);
}

TEST(AppendUtf8, LengthBoundaries) {
    struct Case {
        char32_t codePoint;
        std::string bytes;
    };
    // The pairs straddle the points where the length grows: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
    // and 0x10000. They also hold the encoder to the shortest form, which the round trip below
    // cannot do, as the decoder accepts overlong bytes.
    const Case cases[] = {
        {0x00, std::string("\0", 1)}, {0x41, "A"},
        {0x7F, "\x7F"},               {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},          {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},     {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"}, {0x1F600, "\xF0\x9F\x98\x80"},
        {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.codePoint));
        // The text already there must survive, which shows that the function appends and does not
        // overwrite.
        std::string out = "x";
        text::appendUtf8(out, c.codePoint);
        EXPECT_EQ(out, "x" + c.bytes);
    }
}

TEST(AppendUtf8, RoundTripsEverythingDecodeAtReturns) {
    std::string buffer;
    // Covers everything 21 bits can hold, surrogates and values above 0x10FFFF included, since the
    // decoder returns those too.
    for (char32_t c = 0; c <= 0x1FFFFF; ++c) {
        buffer.clear();
        text::appendUtf8(buffer, c);
        std::size_t position = 0;
        const char32_t back = text::decodeAt(buffer, position);
        // The position check catches an encoder that writes extra bytes after a correct character.
        // A plain comparison reports just the first bad code point and ends the test.
        if (back != c || position != buffer.size()) {
            FAIL() << "code point " << static_cast<std::uint32_t>(c);
        }
    }
}

TEST(CharacterClasses, Boundaries) {
    struct Case {
        char32_t c;
        // The columns are separate questions. In these rows letter is true exactly where latin or
        // foreign is, so it goes by block: the ideographic space 0x3000 is a letter here but not a
        // runLetter. The reverse holds for 0x580, and no row is both digit and runLetter.
        bool latin, foreign, letter, digit, runLetter;
    };
    // Rows come in neighbours around an edge, such as 0x24F and 0x250 or 0x2A6DF and 0x2A6E0. The
    // last two lie above Unicode's range, where a lookup must answer false and not run off its
    // table.
    const Case cases[] = {
        {U'0', false, false, false, true, false},
        {U'9', false, false, false, true, false},
        {U'@', false, false, false, false, false},
        {U'A', true, false, true, false, true},
        {U'Z', true, false, true, false, true},
        {U'[', false, false, false, false, false},
        {U'`', false, false, false, false, false},
        {U'z', true, false, true, false, true},
        {0x7F, false, false, false, false, false},
        {0xAA, false, false, false, false, true},   // feminine ordinal, Lo
        {0xB2, false, false, false, false, true},   // superscript two, No
        {0xBD, false, false, false, false, true},   // one half, No
        {0xBF, false, false, false, false, false},  // inverted question mark
        {0xC0, true, false, true, false, true},
        {0xD7, false, false, false, false, false},  // multiplication sign
        {0xF7, false, false, false, false, false},  // division sign
        {0xFF, true, false, true, false, true},
        {0x24F, true, false, true, false, true},
        {0x250, false, false, false, false, true},  // IPA, beyond Latin Extended-B
        {0x36F, false, false, false, false, false},
        {0x370, false, true, true, false, true},
        {0x3FF, false, true, true, false, true},
        {0x52F, false, true, true, false, true},
        {0x530, false, false, false, false, false},
        {0x580, false, false, false, false, true},  // Armenian: a letter, not a foreign block
        {0x660, false, true, true, true, false},    // Arabic-Indic zero
        {0x966, false, true, true, true, false},    // Devanagari zero
        {0x980, false, false, false, false, true},
        {0x2000, false, false, false, false, false},
        {0x3000, false, true, true, false, false},  // ideographic space
        {0x3007, false, true, true, false, true},   // ideographic zero, Nl
        {0x303F, false, true, true, false, false},
        {0x3041, false, true, true, false, true},
        {0x4E00, false, true, true, false, true},
        {0x9FFF, false, true, true, false, true},
        {0xA000, false, false, false, false, true},
        {0xD7FB, false, true, true, false, true},
        {0xD7FF, false, true, true, false, false},
        {0xD800, false, false, false, false, false},
        {0xFF01, false, true, true, false, false},
        {0xFF10, false, true, true, true, false},   // full-width zero
        {0xFF20, false, true, true, false, false},
        {0xFF21, false, true, true, false, true},   // full-width A
        {0xFF9F, false, true, true, false, true},
        {0xFFA0, false, false, false, false, true},
        {0xFFFD, false, false, false, false, false},
        {0x1D7CE, false, false, false, true, false},
        {0x1FBF9, false, false, false, true, false},
        {0x1FBFA, false, false, false, false, false},
        {0x20000, false, true, true, false, true},
        {0x2A6DF, false, true, true, false, true},
        {0x2A6E0, false, false, false, false, false},
        {0x2EBF0, false, false, false, false, true},  // first assigned in 15.1
        {0x2EE5D, false, false, false, false, true},
        {0x2EE5E, false, false, false, false, false},
        {0x323AF, false, false, false, false, true},
        {0x323B0, false, false, false, false, false},
        {0x110000, false, false, false, false, false},
        {0xFFFFFFFF, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(c.c));
        EXPECT_EQ(text::isLatinLetter(c.c), c.latin);
        EXPECT_EQ(text::isForeignScript(c.c), c.foreign);
        EXPECT_EQ(text::isLetter(c.c), c.letter);
        EXPECT_EQ(text::isDecimalDigit(c.c), c.digit);
        EXPECT_EQ(text::isRunLetterCategory(c.c), c.runLetter);
        // Worked out from the bounds because the digit column is also true for digits of other
        // scripts, such as 0x660.
        const bool asciiDigit = c.c >= U'0' && c.c <= U'9';
        EXPECT_EQ(text::isAsciiDigit(c.c), asciiDigit);
        // The latin column also covers letters like 0xC0, so the ASCII limit has to be added.
        EXPECT_EQ(text::isAsciiLetter(c.c), c.c < 0x80 && c.latin);
    }
}

TEST(CharacterClasses, EveryForeignBlockEdge) {
    // Some blocks touch, such as 0x3FF and 0x400, so stepping one past each end would not do as a
    // negative test; the gaps are listed by hand below.
    const std::pair<char32_t, char32_t> blocks[] = {
        {0x0370, 0x03FF}, {0x0400, 0x04FF}, {0x0500, 0x052F}, {0x0590, 0x05FF}, {0x0600, 0x06FF},
        {0x0750, 0x077F}, {0x0900, 0x097F}, {0x0E00, 0x0E7F}, {0x1100, 0x11FF}, {0x3000, 0x303F},
        {0x3040, 0x309F}, {0x30A0, 0x30FF}, {0x3130, 0x318F}, {0x31F0, 0x31FF}, {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF}, {0xA960, 0xA97F}, {0xAC00, 0xD7FF}, {0xF900, 0xFAFF}, {0xFF01, 0xFF60},
        {0xFF61, 0xFF9F}, {0x20000, 0x2A6DF},
    };
    for (const auto& [first, last] : blocks) {
        SCOPED_TRACE(::testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(first));
        EXPECT_TRUE(text::isForeignScript(first));
        EXPECT_TRUE(text::isForeignScript(last));
        EXPECT_TRUE(text::isLetter(first));
    }
    // Gaps between blocks (and past the last one) are not foreign.
    for (char32_t c : {0x36Fu, 0x530u, 0x58Fu, 0x700u, 0x74Fu, 0x780u, 0x8FFu, 0x980u, 0xE80u, 0x10FFu,
                       0x1200u, 0x3100u, 0x3190u, 0x3200u, 0x4DC0u, 0xA000u, 0xA980u, 0xD800u, 0xF8FFu,
                       0xFB00u, 0xFF00u, 0xFFA0u, 0x1FFFFu, 0x2A6E0u, 0x10FFFFu}) {
        SCOPED_TRACE(::testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(c));
        // Apart from 0x10FFFF, each probe lies one step outside a block: 0x36F is just before
        // 0x370 and 0x530 just after 0x52F.
        EXPECT_FALSE(text::isForeignScript(c));
    }
}

TEST(StringTransforms, CaseChangesOnlyAsciiLetters) {
    // Holds the ASCII characters next to the letter ranges, where a wrong bound would show, then
    // two-byte letters, a euro sign and a stray byte. Bytes from 0x80 up must pass through
    // unchanged, or multi-byte characters would break.
    const std::string mixed = "abcXYZ@[`{ 09\xC3\xA0\xC3\x80\xE2\x82\xAC\xFF";
    EXPECT_EQ(text::asciiUpper(mixed), "ABCXYZ@[`{ 09\xC3\xA0\xC3\x80\xE2\x82\xAC\xFF");
    EXPECT_EQ(text::asciiLower(mixed), "abcxyz@[`{ 09\xC3\xA0\xC3\x80\xE2\x82\xAC\xFF");
    EXPECT_EQ(text::asciiLower("\xC3\x80" "B"), "\xC3\x80" "b");
    // The explicit length keeps the NUL and what follows it; a plain C string would end at the a.
    EXPECT_EQ(text::asciiUpper(std::string_view("a\0b", 3)), std::string("A\0B", 3));
    EXPECT_EQ(text::asciiUpper(""), "");
}

TEST(StringTransforms, TrimmedAndSimplified) {
    struct Case {
        std::string input;
        std::string trimmed;
        std::string simplified;
    };
    // Trimming touches the ends alone, while simplifying also turns each inner run into one space:
    // "  a \t\n b  " gives "a \t\n b" and then "a b". Text of whitespace alone becomes empty in
    // both. NUL is not whitespace and stays.
    const Case cases[] = {
        {"\t a b\r\n", "a b", "a b"},
        {"  a \t\n b  ", "a \t\n b", "a b"},
        {"   ", "", ""},
        {"", "", ""},
        {"\t\n\x0B\x0C\r ", "", ""},
        {"x\t\n\x0B\x0C\r y", "x\t\n\x0B\x0C\r y", "x y"},
        {"\x0B" "a" "\x0C", "a", "a"},
        // Only the six ASCII bytes are whitespace: not 0x1F, 0x0E, NBSP or the ideographic space.
        {"\x1F" "a" "\x0E", "\x1F" "a" "\x0E", "\x1F" "a" "\x0E"},
        {"\xC2\xA0" "a  b" "\xC2\xA0", "\xC2\xA0" "a  b" "\xC2\xA0", "\xC2\xA0" "a b" "\xC2\xA0"},
        {"\xE3\x80\x80" "a", "\xE3\x80\x80" "a", "\xE3\x80\x80" "a"},
        {std::string(" \0 ", 3), std::string("\0", 1), std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        const std::string_view view = text::trimmed(c.input);
        EXPECT_EQ(view, c.trimmed);
        // The trimmed result must be a view into the input, not a copy, so it is valid only while
        // the input lives. An empty result is exempt, as its pointer carries no meaning.
        if (!view.empty()) {
            EXPECT_GE(view.data(), c.input.data());
            EXPECT_LE(view.data() + view.size(), c.input.data() + c.input.size());
        }
        EXPECT_EQ(text::simplified(c.input), c.simplified);
    }
}

TEST(StringTransforms, FoldKey) {
    struct Case {
        std::string input;
        std::string key;
    };
    // Folding lowers A to Z and the Latin-1 capitals, adding 0x20: U+00C0 becomes U+00E0, or C3 80
    // becomes C3 A0. The multiplication sign lies among those capitals and must stay. Faulty bytes
    // turn into U+FFFD, so a key can be longer than its input, and the overlong C0 80 shrinks to
    // one NUL.
    const Case cases[] = {
        {"\xC3\x80" "B" "\xC3\x97", "\xC3\xA0" "b" "\xC3\x97"},  // À B × -> à b ×
        {"\xC3\x9E\xC3\x9F\xC3\xBF", "\xC3\xBE\xC3\x9F\xC3\xBF"},  // Þ ß ÿ -> þ ß ÿ
        {"AZaz@[\xC3\xBE", "azaz@[\xC3\xBE"},
        {"\xC4\x80\xD0\x96", "\xC4\x80\xD0\x96"},  // Ā Ж are left alone
        {"\xC3", "\xEF\xBF\xBD"},
        {"a\xFF" "B", "a\xEF\xBF\xBD" "b"},
        {"\xC3" "A", "\xEF\xBF\xBD" "a"},
        {"\xC0\x80", std::string("\0", 1)},
        {"\xED\xA0\x80", "\xED\xA0\x80"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        EXPECT_EQ(text::foldKey(c.input), c.key);
    }
}

// Tab to carriage return is five bytes and the space is the sixth. Bytes from 0x80 up fail both
// tests whether char is signed or not.
bool isSixWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Arbitrary bytes never crash a helper and keep each helper's promises.
TEST(StringTransforms, ArbitraryBytes) {
    // A fixed seed gives the same byte strings on every run, so a failure can be repeated.
    std::mt19937 random(20240515);
    // Lead bytes of every length, continuation bytes and whitespace, which purely random bytes
    // would seldom bring together. Filled from single characters, the array has no closing NUL, so
    // its sizeof is the number of choices.
    const char interesting[] = {' ',    '\t',   '\r',   'a',    'Z',    '\x80',
                                '\xBF', '\xC3', '\xE2', '\xF0', '\xF8', '\xFF'};
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 0 to 12, so the empty string is tested too.
        std::string bytes(random() % 13, '\0');
        for (char& b : bytes) {
            b = random() % 2 ? interesting[random() % sizeof interesting] : static_cast<char>(random());
        }
        std::size_t position = 0;
        while (position < bytes.size()) {
            const std::size_t before = position;
            text::decodeAt(bytes, position);
            // Without progress on every call a scanning loop would never end; more than four bytes
            // would skip text.
            ASSERT_GT(position, before);
            ASSERT_LE(position, before + 4);
        }
        ASSERT_EQ(position, bytes.size());

        const std::string simple = text::simplified(bytes);
        ASSERT_TRUE(simple.empty() || (!isSixWhitespace(simple.front()) && !isSixWhitespace(simple.back())));
        for (std::size_t i = 0; i < simple.size(); ++i) {
            if (isSixWhitespace(simple[i])) {
                ASSERT_EQ(simple[i], ' ');
                // Reading i + 1 stays in range, because the check above has shown that the last
                // character is not whitespace.
                ASSERT_NE(simple[i + 1], ' ');
            }
        }
        ASSERT_EQ(text::asciiUpper(bytes).size(), bytes.size());
        // Raising the case first must not change the lowered result, which fails if either
        // function touches a byte the other does not map back.
        ASSERT_EQ(text::asciiLower(text::asciiUpper(bytes)), text::asciiLower(bytes));
        // Folding a key again must leave it as it is. This relies on the U+FFFD written for a
        // fault being a valid sequence that folds to itself.
        ASSERT_EQ(text::foldKey(text::foldKey(bytes)), text::foldKey(bytes));
        ASSERT_LE(text::trimmed(bytes).size(), bytes.size());
    }
}

}  // namespace
