// The generated Unicode 15.1 tables: their size, their ends, their order, and
// the binary search at every range edge.
#include <gtest/gtest.h>

#include <cstdint>

#include "quorvanite/text/unicode.hpp"
#include "text/generated/unicode_ranges.hpp"

namespace text = quorvanite::text;
using text::CodePointRange;

namespace {

// Checks the range tables in two stages: their shape first, by size, end values and order, then
// the library's lookups against a plain scan of the same tables. The order check matters to the
// second stage, because a binary search is right only on sorted, disjoint ranges.
template <std::size_t N>
void expectSortedDisjointMerged(const std::array<CodePointRange, N>& ranges) {
    for (std::size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(ranges[i].first, ranges[i].last);
        EXPECT_LE(ranges[i].last, 0x10FFFFu);
        // Merged: neighbours neither overlap nor touch.
        if (i > 0) {
            // The + 1 demands a gap of at least one code point: after a range ending at 0x39, one
            // starting at 0x3A fails and should have been merged.
            EXPECT_GT(ranges[i].first, ranges[i - 1].last + 1);
        }
    }
}

// Scans without relying on order, so it can serve as the yardstick for the binary search.
template <std::size_t N>
bool linearMember(const std::array<CodePointRange, N>& ranges, std::uint32_t c) {
    for (const CodePointRange& range : ranges) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

TEST(UnicodeRanges, DecimalDigits) {
    // Stops the test on a wrong size, before the ends are read.
    ASSERT_EQ(text::kDecimalDigitRanges.size(), 64u);
    EXPECT_EQ(text::kDecimalDigitRanges.front().first, 0x30u);
    EXPECT_EQ(text::kDecimalDigitRanges.front().last, 0x39u);
    EXPECT_EQ(text::kDecimalDigitRanges.back().first, 0x1FBF0u);
    EXPECT_EQ(text::kDecimalDigitRanges.back().last, 0x1FBF9u);
    expectSortedDisjointMerged(text::kDecimalDigitRanges);
}

TEST(UnicodeRanges, RunLetters) {
    ASSERT_EQ(text::kRunLetterRanges.size(), 710u);
    const std::pair<std::uint32_t, std::uint32_t> head[] = {
        {0x41, 0x5A}, {0x61, 0x7A}, {0xAA, 0xAA}, {0xB2, 0xB3},
        {0xB5, 0xB5}, {0xB9, 0xBA}, {0xBC, 0xBE}, {0xC0, 0xD6},
    };
    for (std::size_t i = 0; i < std::size(head); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text::kRunLetterRanges[i].first, head[i].first);
        EXPECT_EQ(text::kRunLetterRanges[i].last, head[i].second);
    }
    EXPECT_EQ(text::kRunLetterRanges.back().first, 0x31350u);
    EXPECT_EQ(text::kRunLetterRanges.back().last, 0x323AFu);
    expectSortedDisjointMerged(text::kRunLetterRanges);
    // CJK Extension I, the one letter block new in 15.1.
    EXPECT_TRUE(linearMember(text::kRunLetterRanges, 0x2EBF0));
    EXPECT_TRUE(linearMember(text::kRunLetterRanges, 0x2EE5D));
}

// Above ASCII the class tests agree with the tables at every range edge.
TEST(UnicodeRanges, BinarySearchAgreesAtEveryEdge) {
    for (const CodePointRange& range : text::kDecimalDigitRanges) {
        // Probes both sides of both edges, where an off-by-one shows. For the single-point range
        // 0xAA these are 0xA9, 0xAA, 0xAA and 0xAB.
        for (std::uint32_t c : {range.first - 1, range.first, range.last, range.last + 1}) {
            // The digits 0x30 to 0x39 are skipped here with both their neighbours; the class
            // tables in the Unicode tests cover ASCII.
            if (c <= 0x7F) continue;
            EXPECT_EQ(text::isDecimalDigit(c), linearMember(text::kDecimalDigitRanges, c)) << std::hex << c;
        }
    }
    for (const CodePointRange& range : text::kRunLetterRanges) {
        for (std::uint32_t c : {range.first - 1, range.first, range.last, range.last + 1}) {
            if (c <= 0x7F) continue;
            EXPECT_EQ(text::isRunLetterCategory(c), linearMember(text::kRunLetterRanges, c)) << std::hex << c;
        }
    }
}

}  // namespace
