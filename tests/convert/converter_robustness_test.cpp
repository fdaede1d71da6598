// The numbering, date, title and group converters accept any bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "convert/numbering/numbering.hpp"
#include "convert/valid_utf8.hpp"
#include "quorvanite/convert.hpp"

using namespace quorvanite::convert;

namespace {

// Deterministic texts drawn from bytes that the converters care about:
// digits, separators, brackets, marker letters and stray UTF-8 pieces.
std::string randomText(std::uint64_t& state) {
    // The array ends with a terminating NUL, which the `sizeof kAlphabet - 1` below keeps out of
    // the draw. The two-byte and three-byte characters are picked byte by byte, so most draws from
    // them leave a broken sequence.
    static const char kAlphabet[] = "0123456789 .-_x[]()SsEePpVv\xC3\x97\xE2\x80\x93\xFF\x80";
    // Unsigned arithmetic wraps modulo 2^64, so a given start state yields the same texts on any
    // platform.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The shift skips the low bits, which repeat with short periods in a generator of this kind.
    // Lengths run from 0 to 23, so the empty text can come up too.
    const std::size_t length = (state >> 33) % 24;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        text.push_back(kAlphabet[(state >> 33) % (sizeof kAlphabet - 1)]);
    }
    return text;
}

TEST(ConverterRobustness, AnyBytesGiveAResultAndInvalidUtf8TheEmptyOne) {
    std::uint64_t state = 42;
    int invalid = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::string text = randomText(state);
        SCOPED_TRACE(text);
        const MarkerNumbers numbers = markerNumbersIn(text);
        const EpisodeMarker episode = episodeMarkerIn(text);
        const EpisodeMarker combined = seasonEpisodeMarkerIn(text);
        const DateReading date = dateIn(text);
        // The excluded span is fixed at bytes 2 to 6 whatever the length, so for a text of three
        // bytes it reaches past the end.
        const SpellingMatch year = yearIn(text, 2, 6);
        const std::string title = titleText(text);
        const std::string group = groupText(text);
        const bool rejected = isNeverAGroup(text);
        if (!isValidUtf8(text)) {
            ++invalid;
            EXPECT_FALSE(numbers.found);
            EXPECT_FALSE(episode.found);
            EXPECT_FALSE(combined.found);
            EXPECT_EQ(date.start, -1);
            EXPECT_EQ(year.start, -1);
            EXPECT_TRUE(title.empty());
            EXPECT_TRUE(group.empty());
            EXPECT_FALSE(rejected);
        } else {
            // A converter that cut a text in the middle of a multi-byte character would fail here.
            EXPECT_TRUE(isValidUtf8(title));
            EXPECT_TRUE(isValidUtf8(group));
            if (date.start >= 0) {
                // The offsets count bytes and the end is exclusive, so the slice must reproduce
                // the matched text exactly.
                EXPECT_EQ(text.substr(date.start, date.end - date.start), date.text);
            }
        }
    }
    EXPECT_GT(invalid, 100);  // the draw exercised both kinds
}

TEST(ValidUtf8, AcceptsShortestFormsOnly) {
    EXPECT_TRUE(isValidUtf8(""));
    // One character of each encoded length, from one byte to four.
    EXPECT_TRUE(isValidUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    EXPECT_TRUE(isValidUtf8("\xF4\x8F\xBF\xBF"));   // U+10FFFF
    EXPECT_FALSE(isValidUtf8("\xC0\x80"));          // overlong
    // These bytes would decode to U+07FF, which fits in two bytes.
    EXPECT_FALSE(isValidUtf8("\xE0\x9F\xBF"));      // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(isValidUtf8("\xE2\x82"));          // truncated
    // A continuation byte without a lead byte before it.
    EXPECT_FALSE(isValidUtf8("\x80"));
    // The lead byte announces a continuation byte, but 0x41 is a plain letter.
    EXPECT_FALSE(isValidUtf8("\xC3\x41"));
}

}  // namespace
