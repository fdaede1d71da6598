#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "convert/numbering/numbering.hpp"
#include "quorvanite/convert.hpp"

using namespace quorvanite::convert;

namespace {

struct MarkerCase {
    std::string_view text;
    MarkerNumbers expected;
};

TEST(MarkerNumbersIn, ReadsDigitsWordsAndRomanNumerals) {
    const MarkerCase cases[] = {
        {"1-3", {1, 3, 2, true}},
        {"1 2 3", {1, 3, 3, true}},
        {"3 1", {3, 0, 1, true}},
        {"1 3 2", {1, 3, 2, true}},     // the run stops where the numbers stop rising
        {"12345", {1234, 0, 1, true}},  // four digits at most, then 5 does not rise
        {"Vol.07", {7, 0, 1, true}},
        {"SECOND", {2, 0, 1, true}},
        {"the third season", {3, 0, 1, true}},  // an ordinal word anywhere, any case
        {"Season IV", {4, 0, 1, true}},
        {"Part VIII", {8, 0, 1, true}},
        {"IX", {9, 0, 1, true}},
        {"Part Two Three", {}},
        {"X", {}},  // ten is not in the numeral table
        {"Season XI", {}},
        {"Season iv", {4, 0, 1, true}},  // upper-cased before the numeral test
        {"MIX", {}},                     // a numeral must stand as its own word
        {"第二季", {2, 0, 1, true}},      // CJK numerals and full-width digits
        {"第十二話", {12, 0, 1, true}},
        {"第二十三集", {23, 0, 1, true}},
        {"一百零五", {105, 0, 1, true}},
        {"二〇二四", {2024, 0, 1, true}},
        {"第２期", {2, 0, 1, true}},
        {"第１２話", {12, 0, 1, true}},
        {"全集", {}},
        {"", {}},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const MarkerNumbers n = markerNumbersIn(c.text);
        EXPECT_EQ(n.first, c.expected.first);
        EXPECT_EQ(n.last, c.expected.last);
        EXPECT_EQ(n.count, c.expected.count);
        EXPECT_EQ(n.found, c.expected.found);
    }
}

struct EpisodeCase {
    std::string_view text;
    EpisodeMarker expected;
};

void expectMarker(const EpisodeMarker& got, const EpisodeMarker& expected) {
    EXPECT_EQ(got.season, expected.season);
    EXPECT_EQ(got.first, expected.first);
    EXPECT_EQ(got.last, expected.last);
    EXPECT_EQ(got.count, expected.count);
    EXPECT_EQ(got.found, expected.found);
}

TEST(EpisodeMarkerIn, ReadsSeasonAndEpisodeForms) {
    const EpisodeCase cases[] = {
        {"2x05", {2, 5, 0, 1, true}},
        {"2\xC3\x97"
         "05",
         {2, 5, 0, 1, true}},  // the multiplication sign
        {"Ep 3x07", {3, 7, 0, 1, true}},
        {"01XE08", {1, 8, 0, 1, true}},  // the episode keeps its letter
        {"S01E05", {1, 5, 0, 1, true}},
        {"s01 x e05", {1, 5, 0, 1, true}},
        {"T02E10", {2, 10, 0, 1, true}},
        {"3 of 10", {0, 3, 0, 1, true}},
        {"E07", {0, 7, 0, 1, true}},
        {"01-12", {0, 1, 12, 2, true}},
        {"Episode 1 2 3", {0, 1, 3, 3, true}},
        {"S01E05 extra", {0, 1, 5, 2, true}},  // anchored forms only; the rest reads digits
        {"Special", {}},
        {"", {}},
    };
    for (const EpisodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        expectMarker(episodeMarkerIn(c.text), c.expected);
    }
}

// Forms of real names beyond the basic episode marker: a lettered marker with
// a run of episodes, long daily-show numbers, counts after a disc or part word
// and in Serbo-Croatian, a part counted in a word, a numbered "EP #".
TEST(EpisodeMarkerIn, ReadsRunsLongNumbersCountsAndParts) {
    const EpisodeCase cases[] = {
        {"S01E02-E03", {1, 2, 3, 2, true}},
        {"S01E01-S01E05", {1, 1, 5, 5, true}},
        {"S01E01E02", {1, 1, 2, 2, true}},
        {"S42 E10591", {42, 10591, 0, 1, true}},
        {"E10591", {0, 10591, 0, 1, true}},
        {"Ep10688 - Ep10692", {0, 10688, 10692, 5, true}},
        {"Cd2 Of 3", {0, 2, 0, 1, true}},
        {"3iz6", {0, 3, 0, 1, true}},
        {"14.of.21", {0, 14, 0, 1, true}},
        {"EP #1.2", {1, 2, 0, 1, true}},
        {"EP 1.2", {0, 1, 2, 2, true}},  // without the number sign: two numbers, as before
        {"Part.Two", {0, 2, 0, 1, true}},
        {"Pt One", {0, 1, 0, 1, true}},
        {"Part Two Three", {}},
        {"Part 2", {0, 2, 0, 1, true}},
        {"S01E05 extra", {0, 1, 5, 2, true}},  // only a whole marker reads its letters
    };
    for (const EpisodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        expectMarker(episodeMarkerIn(c.text), c.expected);
    }
}

TEST(SeasonEpisodeMarkerIn, ReadsFiveEpisodeDigitsOfDailyShows) {
    expectMarker(seasonEpisodeMarkerIn("S42 E10591"), {42, 10591, 0, 1, true});
    expectMarker(seasonEpisodeMarkerIn("S42E10688-E10692"), {42, 10688, 10692, 5, true});
    expectMarker(seasonEpisodeMarkerIn("S2016E231"), {2016, 231, 0, 1, true});
}

TEST(SeasonEpisodeMarkerIn, ReadsSeasonAndEpisodeFromDigits) {
    const EpisodeCase cases[] = {
        {"S01E05", {1, 5, 0, 1, true}},
        {"S01E01-S01E05", {1, 1, 5, 5, true}},
        {"S01E05-S01E03", {1, 5, 0, 1, true}},      // a falling range keeps the first episode
        {"S01E05-S02E06", {1, 5, 0, 1, true}},  // a range into the next season keeps its start
        {"S1E2", {1, 2, 0, 1, true}},
        {"S01E1", {1, 1, 0, 1, true}},
        {"S01E01-E03", {1, 1, 3, 3, true}},
        {"S01E01E02E03", {1, 1, 3, 3, true}},
        {"s03 e10 - e12", {3, 10, 12, 3, true}},
        {"1x02-1x03", {1, 2, 3, 2, true}},
        {"S01E01-S01E05 1080p", {1, 1, 5, 5, true}},  // trailing text is left unread
        {"1x05", {1, 5, 0, 1, true}},
        {"105", {1, 5, 0, 1, true}},
        {"S2019E101", {2019, 101, 0, 1, true}},
        {"102", {1, 2, 0, 1, true}},
        {"S02", {0, 2, 0, 1, true}},
        {"E1-2", {0, 1, 2, 2, true}},
        {"Special", {}},
        {"", {}},
    };
    for (const EpisodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        expectMarker(seasonEpisodeMarkerIn(c.text), c.expected);
    }
}

// A season and an episode written with words, in many languages, either as
// one combined marker or as an episode marker that also names the season.
TEST(SeasonAndEpisodeWords, BothReadersReadTheSeasonAndTheEpisode) {
    const EpisodeCase cases[] = {
        {"Season 2 Episode 3", {2, 3, 0, 1, true}},  // once read as the range 2 to 3
        {"Season 1 Episode 1-10", {1, 1, 10, 10, true}},
        {"Temporada 1 Episodio 12", {1, 12, 0, 1, true}},
        {"3\u00aa Temporada Capitulo 5", {3, 5, 0, 1, true}},
        {"Temporada 4 HDTV Cap.408", {4, 8, 0, 1, true}},  // the chapter restates the season
        {"Temporada 15 Cap.1503_1506", {15, 3, 6, 4, true}},
        {"Temporada 1 Capitulo 105", {1, 5, 0, 1, true}},
        {"Stagione 3 Episodio 4", {3, 4, 0, 1, true}},
        {"Se.3 afl.3", {3, 3, 0, 1, true}},  // Dutch short forms
        {"S\u00e4song 7 Avsnitt 1", {7, 1, 0, 1, true}},
        {"Kausi 2 Jakso 4", {2, 4, 0, 1, true}},
        {"Series 3 Episode 4", {3, 4, 0, 1, true}},  // British; the digits alone would give 3 to 4
        {"Saison 2 \u00c9pisode 3", {2, 3, 0, 1, true}},
        {"Staffel 2 Folge 5", {2, 5, 0, 1, true}},
        {"sezon 2 odcinek 5", {2, 5, 0, 1, true}},
        {"2.Sezon 7.B\u00f6l\u00fcm", {2, 7, 0, 1, true}},
        {"Seizoen 1 Aflevering 2", {1, 2, 0, 1, true}},
        {"2 \u0441\u0435\u0437\u043e\u043d 5 \u0441\u0435\u0440\u0438\u044f", {2, 5, 0, 1, true}},
        {"\uc2dc\uc98c2 3\ud654", {2, 3, 0, 1, true}},             // 시즌2 3화
        {"\u7b2c2\u5b63 \u7b2c05\u96c6", {2, 5, 0, 1, true}},     // 第2季 第05集
        {"\u7b2c10\u5b63\u7b2c5\u96c6", {10, 5, 0, 1, true}},     // digits alone would give 1 and 5
        {"\u7b2c\u4e8c\u5b63 \u7b2c\u5341\u4e8c\u96c6", {2, 12, 0, 1, true}},  // 第二季 第十二集
        // Capitals, every separator and the shortest words, in plain ASCII names.
        {"STAFFEL_2_FOLGE_5", {2, 5, 0, 1, true}},
        {"SEASON:-2 EPISODE 3", {2, 3, 0, 1, true}},
        {"Sn 2 Ep 3", {2, 3, 0, 1, true}},
        {"TEMPORADAS 2 CAPITULO 3", {2, 3, 0, 1, true}},
        {"8.sez.21.ser", {8, 21, 0, 1, true}},  // Russian in Latin letters, the word after its number
        {"3.SEZON.22.SERIA", {3, 22, 0, 1, true}},
    };
    for (const EpisodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        expectMarker(seasonEpisodeMarkerIn(c.text), c.expected);
        expectMarker(episodeMarkerIn(c.text), c.expected);
    }
}

// The Chinese, Japanese and Korean episode words follow their number, and a
// number counted with 全 ("all 26 episodes") is a pack's size, not an episode.
TEST(SeasonAndEpisodeWords, EastAsianEpisodeWordsOnlyFollowTheirNumber) {
    EXPECT_FALSE(wordedSeasonEpisodeIn("\u7b2c\u4e00\u5b63 \u51688\u96c6 1080").has_value());  // 第一季 全8集 1080
    EXPECT_FALSE(wordedSeasonEpisodeIn("\u7b2c2\u5b63 \u96c6 5").has_value());                  // 第2季 集 5
    const auto found = wordedSeasonEpisodeIn("\u7b2c2\u5b63 5\u96c6");                           // 第2季 5集
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->marker.first, 5);
}

// Forms outside English S01E02 that each reader already gave right, or now
// gives: they must keep reading so.
TEST(SeasonAndEpisodeWords, OtherNumberingFormsOfManyLanguages) {
    const MarkerCase seasons[] = {
        {"Temporada 3", {3, 0, 1, true}},  {"3\u00aa Temporada", {3, 0, 1, true}},
        {"12\u00ba Temporada", {12, 0, 1, true}}, {"\u7b2c2\u671f", {2, 0, 1, true}},
        {"2nd Season", {2, 0, 1, true}},   {"Season 2 Part 2", {2, 0, 1, true}},
        {"1\u00aa a 8\u00aa Temporada", {1, 8, 2, true}},  // seasons 1 to 8
        {"\u0422\u0412-3", {3, 0, 1, true}},  {"\uc2dc\uc98c3", {3, 0, 1, true}},
    };
    for (const MarkerCase& c : seasons) {
        SCOPED_TRACE(std::string(c.text));
        const MarkerNumbers n = markerNumbersIn(c.text);
        EXPECT_EQ(n.first, c.expected.first);
        EXPECT_EQ(n.last, c.expected.last);
        EXPECT_EQ(n.found, c.expected.found);
    }
    const EpisodeCase episodes[] = {
        {"Capitulo 5", {0, 5, 0, 1, true}},
        {"Episodio 5", {0, 5, 0, 1, true}},
        {"T02E05", {2, 5, 0, 1, true}},
        {"S2019E05", {2019, 5, 0, 1, true}},  // a year as the season
        {"06 \u0438\u0437 13", {0, 6, 0, 1, true}},  // "06 of 13", once the range 6 to 13
        {"3 de 10", {0, 3, 0, 1, true}},
        {"\u7b2c3\u8a71", {0, 3, 0, 1, true}},
        {"#05", {0, 5, 0, 1, true}},
        {"Part03", {0, 3, 0, 1, true}},
        {"Pt.2", {0, 2, 0, 1, true}},
        {"215a", {0, 215, 0, 1, true}},
        {"1024", {0, 1024, 0, 1, true}},
        {"TV 24", {0, 24, 0, 1, true}},
        {"TV 01-12", {0, 1, 12, 2, true}},
        {"3\ud654", {0, 3, 0, 1, true}},
        {"E112", {0, 112, 0, 1, true}},
        {"Cap.05", {0, 5, 0, 1, true}},
        {"Episode 7", {0, 7, 0, 1, true}},  // a word for the episode alone names no season
    };
    for (const EpisodeCase& c : episodes) {
        SCOPED_TRACE(std::string(c.text));
        expectMarker(episodeMarkerIn(c.text), c.expected);
    }
    const EpisodeCase combined[] = {
        {"Cap.201", {2, 1, 0, 1, true}},  {"T02E05", {2, 5, 0, 1, true}}, {"S2019E05", {2019, 5, 0, 1, true}},
        {"2.14", {2, 14, 0, 1, true}},    {"3.07", {3, 7, 0, 1, true}},   {"3-09", {3, 9, 0, 1, true}},
    };
    for (const EpisodeCase& c : combined) {
        SCOPED_TRACE(std::string(c.text));
        expectMarker(seasonEpisodeMarkerIn(c.text), c.expected);
    }
}

TEST(NumberingConverters, InvalidUtf8GivesTheEmptyResult) {
    // Every form below would be read if its bytes were valid.
    const std::string_view texts[] = {"S01E05\xFF", "Second\xC3", "1-3\x80", "2x05\xED\xA0\x80", "\xF8",
                                      "Staffel 2 Folge 5\xFF"};
    for (std::string_view text : texts) {
        SCOPED_TRACE(std::string(text));
        EXPECT_FALSE(markerNumbersIn(text).found);
        expectMarker(episodeMarkerIn(text), {});
        expectMarker(seasonEpisodeMarkerIn(text), {});
    }
}

}  // namespace
