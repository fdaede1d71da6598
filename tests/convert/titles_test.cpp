#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "quorvanite/convert.hpp"

using namespace quorvanite::convert;

namespace {

struct TextCase {
    std::string_view text;
    std::string_view expected;
};

TEST(TitleText, CleansTitleTexts) {
    const TextCase cases[] = {
        {"The.Matrix_Reloaded", "The Matrix Reloaded"},
        {"  Spaced \t  Out  ", "Spaced Out"},
        {"A B A B", "A B"},  // a title written twice keeps one copy
        {"A.B.A.B", "A B"},
        {"A A", "A A"},  // two words are not a doubled title
        {"A B C A B C", "A B C"},
        {"A B C A B D", "A B C A B D"},
        {"Title - (", "Title"},
        {"Title: [", "Title"},
        {"Title | / ;", "Title"},
        {"Title.", "Title"},  // the dot became a space
        {"\xE9\x80\xB2\xE6\x92\x83\xE3\x81\xAE\xE5\xB7\xA8\xE4\xBA\xBA Attack.on.Titan", "Attack on Titan"},
        {"...", ""},
        {"", ""},
        {"Caf\xE9", ""},  // Latin-1 bytes are not UTF-8
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(titleText(c.text), c.expected);
    }
}

struct OwnedCase {
    std::string text;
    std::string expected;
};

TEST(PreferLatinTitle, KeepsTheLatinPartOfMixedTitles) {
    const std::string kanji =
        "\xE9\x80\xB2\xE6\x92\x83\xE3\x81\xAE\xE5\xB7\xA8\xE4\xBA\xBA";  // a Japanese title
    const OwnedCase cases[] = {
        {kanji + " Attack on Titan", "Attack on Titan"},
        {kanji, kanji},                            // foreign script only
        {"Attack  on Titan ", "Attack on Titan"},  // Latin only: simplified
        {kanji + " A", kanji + " A"},              // no two Latin letters in a row
        {kanji + " - Attack", "Attack"},           // a piece of punctuation only is dropped
        {kanji + "2 Attack", "2 Attack"},          // a piece of digits only is kept
        {kanji + "Attack", "Attack"},              // foreign and Latin in one word
        {"\xD0\x9C\xD0\xB8\xD1\x80-Mir", "Mir"},   // Cyrillic joined by a hyphen
        // Latin words inside the native title are part of it
        {kanji + " Lv1 " + kanji, kanji + " Lv1 " + kanji},
        {kanji + " Attack on Titan " + kanji + "2", kanji + " Attack on Titan " + kanji + "2"},
        // a broadcast or medium tag beside the native title is no Latin title
        {kanji + " TV", kanji + " TV"},
        {kanji + " OVA Attack", "OVA Attack"},
        // nor is a part or season number alone
        {kanji + " Part 2", kanji + " Part 2"},
        // nor a subtitle between wave dashes right after it
        {kanji + "\xEF\xBD\x9E" + "Another Story" + "\xEF\xBD\x9E",
         kanji + "\xEF\xBD\x9E" + "Another Story" + "\xEF\xBD\x9E"},
        {"\xEF\xBD\x9E" + std::string("Another Story") + "\xEF\xBD\x9E " + kanji, "Another Story"},
        {"", ""},
        {"ab\xFF", ""},
    };
    for (const OwnedCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(preferLatinTitle(c.text), c.expected);
    }
}

TEST(GroupText, CleansGroupTexts) {
    const TextCase cases[] = {
        {"[GROUP]", "GROUP"},
        {"-GROUP.mkv", "GROUP"},
        {"--GROUP.MKV", "GROUP"},
        {"GROUP.mkv.nfo", "GROUP.mkv.nfo"},  // only a trailing video or audio extension
        {"2020", ""},
        {"( (GRP) )", "GRP"},
        {"{ GRP }", "GRP"},
        {" GRP ", "GRP"},
        {"[]", ""},
        {"-", ""},
        {"", ""},
        {"GR\xC3P", ""},
        // Groups with pluses, ampersands, digits and inner dashes stay whole.
        {"Group+", "Group+"},
        {"4-8", "4-8"},
        {"0DAY", "0DAY"},
        {"A&B\u5b57\u5e55\u7ec4", "A&B\u5b57\u5e55\u7ec4"},
        // A reposter's or tracker's suffix comes off, never the whole text.
        {"NTb-Rakuv", "NTb"},
        {"SiNNERS-Rakuvfinhel", "SiNNERS"},
        {"aAF-RakuvUS-Obfuscated", "aAF"},
        {"-EVO-postbot.mkv", "EVO"},
        {"ENTiTLED-xpost", "ENTiTLED"},
        {"GROUP-BUYMORE", "GROUP"},
        {"GRP [eztv]", "GRP"},
        {"(GRP)[TGx]", "GRP"},
        {"Rakuv", "Rakuv"},
        {"Obfuscated", "Obfuscated"},
        // Junk and a site's domain ending glued after the group.
        {"GROUP=={{TRASH}}==", "GROUP"},
        {"NF69-={TRASH}=-", "NF69"},
        {"KatmovieHD.nu", "KatmovieHD"},
        {"eztv.re", "eztv"},
        {"=x", "=x"},
        {"D.Z0N3", "D.Z0N3"},
        // Digits alone, in any script, are no group.
        {"1234", ""},
        {"[1234]", ""},
        {"\xD9\xA1\xD9\xA2", ""},  // Arabic-Indic digits
        {"1234a", "1234a"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(groupText(c.text), c.expected);
    }
}

TEST(IsNeverAGroup, RejectsTechnicalWordsAndBareMarkers) {
    for (std::string_view text :
         {"x264", "X264", "the", "S01", "s12", "S01E02", "s1e2", "E12", "EP12", "ep123"}) {
        EXPECT_TRUE(isNeverAGroup(text)) << text;
    }
    for (std::string_view text : {"EP1234", "S123", "S01E12345", "GROUP", "x264 ", "", "x264\xFF"}) {
        EXPECT_FALSE(isNeverAGroup(text)) << text;
    }
}

TEST(RejectedGroups, IsLowerCaseAndSortedForBisection) {
    const auto& words = generated::rejectedGroups;
    EXPECT_EQ(words.size(), 131u);
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
    EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());
    for (std::string_view word : words) {
        EXPECT_TRUE(std::none_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    }
    EXPECT_EQ(words.front(), "10bit");
    EXPECT_EQ(words.back(), "xvid");
}

}  // namespace
