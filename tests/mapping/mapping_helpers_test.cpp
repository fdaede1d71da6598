/*
 * Pins down the small text helpers of the mapper at their edges: gaps between spans, joining,
 * matching without case, lists without repeats and lenient number reading. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapping/helpers.hpp"

using namespace quorvanite::model;

namespace {

TEST(AdjacentAfter, AllowsUpToThreeSeparators) {
    struct Case {
        std::string_view name;
        int previousEnd;
        int nextBegin;
        bool adjacent;
    };
    // The gap is the text from previousEnd up to nextBegin. For "A - B" with 1 and 4 that is three
    // separators, which still count as adjacent; "A -- B" has four and fails.
    const Case cases[] = {
        {"AB", 1, 1, true},                               // touching
        {"A B", 1, 2, true},                              // a space
        {"A - B", 1, 4, true},                            // space, hyphen, space
        {"A._B", 1, 3, true},   {"A -- B", 1, 5, false},  // four separators
        {"A x B", 1, 4, false},                           // a letter in the gap
        {"A,B", 1, 2, false},                             // a comma is no separator
        {"A B", -1, 2, false},                            // nothing ended yet
        {"A B", 2, 1, false},                             // the next span starts first
        {"AB", 1, 9, false},                              // far past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.previousEnd) + "->" +
                     std::to_string(c.nextBegin));
        EXPECT_EQ(adjacentAfter(c.name, c.previousEnd, c.nextBegin), c.adjacent);
    }
}

// What counts is whether the result already has text, not whether the item does. A leading empty
// item therefore leaves no separator, while an empty one in the middle gives "a//b".
TEST(Join, PutsTheSeparatorOnlyAfterText) {
    EXPECT_EQ(join({"", "a", "b"}, "/"), "a/b");
    EXPECT_EQ(join({"a", "", "b"}, "/"), "a//b");
    EXPECT_EQ(join({"a", "b", ""}, "+"), "a+b+");
    EXPECT_EQ(join({}, "/"), "");
    EXPECT_EQ(join({"", ""}, "/"), "");
}

TEST(ContainsInsensitive, ComparesFoldedKeys) {
    EXPECT_TRUE(containsInsensitive("The COMPLETE Series", "complete"));
    EXPECT_TRUE(containsInsensitive("\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"));  // ÉTÉ holds été
    EXPECT_TRUE(containsInsensitive("anything", ""));
    EXPECT_TRUE(containsInsensitive("", ""));
    EXPECT_FALSE(containsInsensitive("Compl", "complete"));
}

// One matching needle is enough, and it must occur unbroken, so "S.B.S" doesn't hold "sbs". An
// empty needle matches any text, but an empty list of needles matches none.
TEST(AsciiChecks, AsciiTextAndNeedlesWithoutCase) {
    EXPECT_TRUE(isAsciiText(""));
    EXPECT_TRUE(isAsciiText("Movie.2019.1080p\x7f"));
    EXPECT_FALSE(
        isAsciiText("Movie.\xC5\xBF"
                    "01"));  // the long s
    EXPECT_TRUE(containsAsciiWithoutCase("Movie.Half-SBS", {"3d", "sbs"}));
    EXPECT_TRUE(containsAsciiWithoutCase("x3D", {"ou", "3d"}));
    EXPECT_TRUE(containsAsciiWithoutCase("ou", {"ou"}));
    EXPECT_TRUE(containsAsciiWithoutCase("anything", {""}));
    EXPECT_TRUE(containsAsciiWithoutCase("", {""}));
    EXPECT_FALSE(containsAsciiWithoutCase("o", {"ou", "3d"}));
    EXPECT_FALSE(containsAsciiWithoutCase("S.B.S", {"sbs"}));
    EXPECT_FALSE(containsAsciiWithoutCase("Movie", {}));
    EXPECT_FALSE(containsAsciiWithoutCase("[{]", {"{|}"}));  // '{' is not the lower-case '['
}

// The first spelling is kept, so "ENG" is dropped after "eng". The empty string is an ordinary
// item and is added once.
TEST(AppendUnique, SkipsItemsWithTheSameFoldedKey) {
    std::vector<std::string> items;
    appendUnique(items, "eng");
    appendUnique(items, "ENG");
    appendUnique(items, "jpn");
    appendUnique(items, "");
    appendUnique(items, "");
    EXPECT_EQ(items, (std::vector<std::string>{"eng", "jpn", ""}));
}

// Reading stops at the first character that is no digit, so "12ab" gives 12, and text without a
// leading number gives 0. 2147483648 is one more than a 32-bit int holds and also gives 0, not the
// largest value.
TEST(Integer, ReadsLikeTheConverters) {
    EXPECT_EQ(integer("007"), 7);
    EXPECT_EQ(integer("12ab"), 12);
    EXPECT_EQ(integer("-7"), -7);
    EXPECT_EQ(integer("x12"), 0);
    EXPECT_EQ(integer("2147483648"), 0);
}

}  // namespace
