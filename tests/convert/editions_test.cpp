/*
 * Checks how edition words in a release name become edition values. One table pins exact results:
 * the single edition that is reported first, and the full list. Its texts run through the separate
 * readers and through the combined one, which must agree. The separate readers also get the same
 * texts behind a long title, because length decides which search path is taken. A second test runs
 * a wide list of edition words and asks only that some edition comes out.
 */
#include "convert/editions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace convert = quorvanite::convert;
using quorvanite::EditionKind;
using Kinds = std::vector<EditionKind>;

namespace {

// The expected values are written as plain numbers and cast here, so renumbering the enumeration
// breaks the expectations below even when the matching itself has not changed.
Kinds kinds(std::initializer_list<int> values) {
    Kinds result;
    for (int value : values) result.push_back(static_cast<EditionKind>(value));
    return result;
}

// The two orders differ: "Unrated.Directors.Cut" gives 12 as its first edition, because that row
// comes earlier in the table, while the full list is sorted by value and reads 5, 12.
TEST(Editions, FirstInTableOrderAndAllInValueOrder) {
    struct Case {
        std::string text;
        // A 0 goes with an empty list and means that no edition was found.
        int first;
        // An initializer_list only views its elements. They live as long as the array of cases, so
        // a Case copied out of it must not outlive that array.
        std::initializer_list<int> all;
    };
    const Case cases[] = {
        {"Directors.Cut", 12, {12}},
        {"DC", 12, {12}},
        {"dc", 12, {12}},
        {"Director's Cut", 12, {12}},
        {"Unrated.Directors.Cut", 12, {5, 12}},
        {"Extended.Remastered", 11, {4, 11}},
        // The Final row refuses a following Cut.
        {"Final.Cut", 13, {13}},
        {"FINAL", 32, {32}},
        // Enhanced is a remaster, but not after AI.
        {"Enhanced", 4, {4}},
        {"AI.Enhanced", 0, {}},
        {"IMAX.Enhanced", 1, {1, 4}},
        // A digit may follow the words, a letter may not.
        {"Remastered2", 4, {4}},
        {"Remasters", 0, {}},
        {"Limited.Internal", 23, {23, 24}},
        {"2in1", 21, {21}},
        {"2 in 1", 21, {21}},
        {"3.Discs", 48, {48}},
        {"NCOP1", 55, {55}},
        {"ProperFix", 34, {34}},
        {"PROPER", 0, {}},
        {"REPACK", 0, {}},
        {"\xE5\x88\x9D\xE5\x9B\x9E\xE9\x99\x90\xE5\xAE\x9A\xE7\x89\x88", 24, {24}},  // 初回限定版
        {"[DL\xE7\x89\x88]", 29, {29}},                                              // [DL版]
        {"\xE5\xAF\xBC\xE6\xBC\x94\xE5\x89\xAA\xE8\xBE\x91\xE7\x89\x88", 12, {12}},  // 导演剪辑版
        {"Criterion.Collection", 2, {2}},
        {"Open.Matte", 3, {3}},
        {"Colorized", 52, {52}},
        {"Restored", 61, {61}},
        {"", 0, {}},
    };
    // A long text skips the shared alternations and tries every row: the
    // same words behind a long title give the same editions.
    std::string longTitle;
    while (longTitle.size() <= 128) longTitle += "Name.";
    // The prefix is "Name." repeated 26 times, 130 bytes, just over the limit of the loop above.
    // It ends in a dot, so the words behind it still start after a separator. The empty case shows
    // that the prefix names no edition by itself.
    for (const Case& c : cases) {
        EXPECT_EQ(convert::editionIn(c.text), static_cast<EditionKind>(c.first)) << c.text;
        EXPECT_EQ(convert::editionsIn(c.text), kinds(c.all)) << c.text;
        EXPECT_EQ(convert::editionIn(longTitle + c.text), static_cast<EditionKind>(c.first)) << c.text;
        EXPECT_EQ(convert::editionsIn(longTitle + c.text), kinds(c.all)) << c.text;
        // The combined reader must give the same first edition and the same list as the two
        // separate calls, so a change to one path has to be carried over to the other.
        const convert::EditionsFound found = convert::editionsFoundIn(c.text);
        EXPECT_EQ(found.first, static_cast<EditionKind>(c.first)) << c.text;
        EXPECT_EQ(found.all, kinds(c.all)) << c.text;
    }
}

// Every row's label must be one of the enumeration's labels, or the row could
// never give an edition: each known edition word is found.
TEST(Editions, EveryLabelNamesAnEdition) {
    // A new edition row needs a word here that matches it, otherwise a misspelt label in that row
    // would go unnoticed by this test.
    const char* words[] = {"Director's Cut",
                           "Final.Cut",
                           "Extended",
                           "IMAX",
                           "Redux",
                           "Theatrical",
                           "Uncut",
                           "Unrated",
                           "Remastered",
                           "Criterion",
                           "Open.Matte",
                           "Censored",
                           "Uncensored",
                           "INTERNAL",
                           "LIMITED",
                           "UNTOUCHED",
                           "DIRFIX",
                           "CUSTOM",
                           "WS",
                           "RETAIL",
                           "Collectors",
                           "Special.Edition",
                           "Deluxe",
                           "Despecialized",
                           "Assembly.Cut",
                           "25th.Anniversary.Edition",
                           "Signature.Edition",
                           "Imperial.Edition",
                           "Diamond.Edition",
                           "PreAir",
                           "Original",
                           "Fixed",
                           "Complete.Edition",
                           "Unabridged",
                           "ReEncode",
                           "2nd.Edition",
                           "UK.Version",
                           "HiRes",
                           "Ultimate",
                           "Fan.Edit",
                           "Bootleg",
                           "Unofficial",
                           "Bonus",
                           "Festival",
                           "Alternate.Cut",
                           "Shortened",
                           "Leaked",
                           "Standard.Edition",
                           "Creditless",
                           "ReRecorded",
                           "Commentary",
                           "Explicit",
                           "Reissue",
                           "OAR",
                           "Colourised",
                           "FullScreen",
                           "Multi-Disc"};
    for (const char* word : words) {
        // This asks only that the word gives some edition. Which one it gives is pinned in the
        // table of the test above, for the words that appear there.
        EXPECT_NE(convert::editionIn(word), EditionKind::none) << word;
    }
}

}  // namespace
