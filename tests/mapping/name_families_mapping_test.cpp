// The mapping of name forms that release names write beyond English S01E02,
// one table per family: numbering words, titles with years and editions,
// dates, languages, groups, Chinese/Japanese/Korean names, and the whole-name
// scan that reads markers the segmenter left without a span.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/mapping_fixture.hpp"
#include "quorvanite/text/unicode.hpp"

using namespace quorvanite;
using namespace mapping_fixture;

namespace {

std::string isoOf(const ReleaseDate& date) {
    if (date.year == 0) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

struct NumberingCase {
    std::string_view name;
    Piece marker;
    std::optional<std::int32_t> season;
    std::optional<std::int32_t> episode;
    std::optional<std::int32_t> episodeEnd;
};

TEST(NameFamilies, SeasonAndEpisodeWordsOfManyLanguages) {
    const NumberingCase cases[] = {
        {"Show Temporada 3 720p", {SpanType::seasonMarker, "Temporada 3"}, 3, {}, {}},
        {"Show 3\u00aa Temporada 720p", {SpanType::seasonMarker, "3\u00aa Temporada"}, 3, {}, {}},
        {"Show 12\u00ba Temporada", {SpanType::seasonMarker, "12\u00ba Temporada"}, 12, {}, {}},
        {"Show Cap.201 HDTV", {SpanType::seasonEpisodeMarker, "Cap.201"}, 2, 1, {}},
        {"Show Capitulo 5", {SpanType::episodeMarker, "Capitulo 5"}, {}, 5, {}},
        {"Show T02E05", {SpanType::seasonEpisodeMarker, "T02E05"}, 2, 5, {}},
        {"Show Stagione 3 Episodio 4", {SpanType::seasonEpisodeMarker, "Stagione 3 Episodio 4"}, 3, 4, {}},
        {"Show Saison 2 \u00c9pisode 3",
         {SpanType::seasonEpisodeMarker, "Saison 2 \u00c9pisode 3"},
         2,
         3,
         {}},
        {"Show Staffel 2 Folge 5", {SpanType::seasonEpisodeMarker, "Staffel 2 Folge 5"}, 2, 5, {}},
        {"Show sezon 2 odcinek 5", {SpanType::episodeMarker, "sezon 2 odcinek 5"}, 2, 5, {}},
        {"Show 2.Sezon 7.B\u00f6l\u00fcm",
         {SpanType::seasonEpisodeMarker, "2.Sezon 7.B\u00f6l\u00fcm"},
         2,
         7,
         {}},
        {"Show Seizoen 1 Aflevering 2", {SpanType::seasonEpisodeMarker, "Seizoen 1 Aflevering 2"}, 1, 2, {}},
        {"\u0428\u043e\u0443 2 \u0441\u0435\u0437\u043e\u043d 5 \u0441\u0435\u0440\u0438\u044f",
         {SpanType::seasonEpisodeMarker, "2 \u0441\u0435\u0437\u043e\u043d 5 \u0441\u0435\u0440\u0438\u044f"},
         2,
         5,
         {}},
        // Bracketed, the count of episodes out so far: 1 to 6.
        {"Show [06 \u0438\u0437 13]", {SpanType::episodeMarker, "06 \u0438\u0437 13"}, {}, 1, 6},
        {"Show 06 \u0438\u0437 13", {SpanType::episodeMarker, "06 \u0438\u0437 13"}, {}, 6, {}},
        {"Show \u0422\u0412-3", {SpanType::seasonMarker, "\u0422\u0412-3"}, 3, {}, {}},
        {"\uc1fc \uc2dc\uc98c2 3\ud654", {SpanType::seasonEpisodeMarker, "\uc2dc\uc98c2 3\ud654"}, 2, 3, {}},
        {"[G] Show \u7b2c3\u8a71", {SpanType::episodeMarker, "\u7b2c3\u8a71"}, {}, 3, {}},
        {"[G] Show #05", {SpanType::episodeMarker, "#05"}, {}, 5, {}},
        {"[G] Show \u7b2c2\u671f", {SpanType::seasonMarker, "\u7b2c2\u671f"}, 2, {}, {}},
        {"Show 2nd Season", {SpanType::seasonMarker, "2nd Season"}, 2, {}, {}},
        {"Show Season 2 Part 2", {SpanType::seasonMarker, "Season 2 Part 2"}, 2, {}, {}},
        {"Show 2.14 HDTV", {SpanType::seasonEpisodeMarker, "2.14"}, 2, 14, {}},
        {"Show [3.07]", {SpanType::seasonEpisodeMarker, "3.07"}, 3, 7, {}},
        {"Show 3-09", {SpanType::seasonEpisodeMarker, "3-09"}, 3, 9, {}},
        {"Show 3-09 HDTV", {SpanType::episodeMarker, "3-09"}, 3, 9, {}},
        {"Show 03-09 HDTV", {SpanType::episodeMarker, "03-09"}, {}, 3, 9},
        {"Show 1-10 HDTV", {SpanType::episodeMarker, "1-10"}, {}, 1, 10},
        {"Show Season 11 01.mp4", {SpanType::seasonEpisodeMarker, "Season 11 01"}, 11, 1, {}},
        {"MotoGP.2016x03.USA.Race", {SpanType::episodeMarker, "2016x03"}, 2016, 3, {}},
        {"Adventure Time 10 th season", {SpanType::episodeMarker, "10"}, 10, {}, {}},
        {"[G] Show 87 (S4-24) [1080p]", {SpanType::seasonMarker, "S4-24"}, 4, 24, {}},
        {"Show S1-3 Complete", {SpanType::seasonMarker, "S1-3"}, 1, {}, {}},
        {"[G].Show-09.x265.1080p", {SpanType::seasonMarker, "09"}, {}, 9, {}},
        {"Show.09.x265.1080p", {SpanType::seasonMarker, "09"}, 9, {}, {}},
        {"Show S2019E05", {SpanType::seasonEpisodeMarker, "S2019E05"}, 2019, 5, {}},
        {"Show Part03", {SpanType::episodeMarker, "Part03"}, {}, 3, {}},
        {"Show Pt.2", {SpanType::episodeMarker, "Pt.2"}, {}, 2, {}},
        {"[G] Show - 215a", {SpanType::episodeMarker, "215a"}, {}, 215, {}},
        {"[G]_Show_-_01b_[4D5EC315]", {SpanType::episodeTitle, "01b"}, {}, 1, {}},
        {"[G] Show - 1024 [1080p]", {SpanType::episodeMarker, "1024"}, {}, 1024, {}},
        {"Show Season 1 Episode 1-10", {SpanType::episodeMarker, "Season 1 Episode 1-10"}, 1, 1, 10},
    };
    for (const NumberingCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info = mapped(c.name, {c.marker});
        EXPECT_EQ(info.season, c.season);
        EXPECT_EQ(info.episode, c.episode);
        EXPECT_EQ(info.episodeEnd, c.episodeEnd);
    }
}

TEST(NameFamilies, ACrossedSeasonThatIsAYearIsAlsoTheYear) {
    EXPECT_EQ(mapped("MotoGP.2016x03.USA.Race", {{SpanType::episodeMarker, "2016x03"}}).year, 2016);
    EXPECT_EQ(mapped("Show.4x05.720p", {{SpanType::episodeMarker, "4x05"}}).year, std::nullopt);
}

TEST(NameFamilies, CombinedMarkersInARowGrowIntoARun) {
    const ReleaseInfo run = mapped("Show Name - S01E02 - S01E03 - S01E04 Episode Name",
                                   {{SpanType::seasonEpisodeMarker, "S01E02"},
                                    {SpanType::seasonEpisodeMarker, "S01E03"},
                                    {SpanType::seasonEpisodeMarker, "S01E04"}});
    EXPECT_EQ(run.season, 1);
    EXPECT_EQ(run.episode, 2);
    EXPECT_EQ(run.episodeEnd, 4);
    EXPECT_EQ(run.episodeCount, 3);
    EXPECT_TRUE(run.pack);
    // A gap, or another season, does not.
    const ReleaseInfo gap = mapped(
        "Show 1x02 1x04", {{SpanType::seasonEpisodeMarker, "1x02"}, {SpanType::seasonEpisodeMarker, "1x04"}});
    EXPECT_FALSE(gap.episodeEnd.has_value());
    const ReleaseInfo other = mapped("Show S01E02 S02E03", {{SpanType::seasonEpisodeMarker, "S01E02"},
                                                            {SpanType::seasonEpisodeMarker, "S02E03"}});
    EXPECT_FALSE(other.episodeEnd.has_value());
    // A crossed pair typed as a season marker is still season and episode.
    const ReleaseInfo crossed = mapped("Show.Name.1x02.1x03.HDTV",
                                       {{SpanType::seasonMarker, "1x02"}, {SpanType::episodeMarker, "1x03"}});
    EXPECT_EQ(crossed.season, 1);
    EXPECT_FALSE(crossed.seasonEnd.has_value());
    EXPECT_EQ(crossed.episode, 2);
    EXPECT_EQ(crossed.episodeEnd, 3);
}

TEST(NameFamilies, CrossedMarkersTypedAsOneKindReadBothNumbers) {
    struct Case {
        std::string name;
        Piece marker;
        std::int32_t season;
        std::int32_t episode;
        std::optional<std::int32_t> episodeEnd;
    };
    const Case cases[] = {
        {"Something.4x05-06", {SpanType::episodeMarker, "4x05-06"}, 4, 5, 6},
        {"Show - 1x02-03-04 - Title", {SpanType::episodeMarker, "1x02-03-04"}, 1, 2, 4},
        {"Friends - [7x23-24] - Title", {SpanType::episodeMarker, "7x23-24"}, 7, 23, 24},
        {"24 - S01xE03.mp4", {SpanType::seasonMarker, "S01xE03"}, 1, 3, std::nullopt},
        // Spanish chapters: the run goes on after an underscore within the season.
        {"Show - Temporada 4 [Cap.408_409]", {SpanType::seasonEpisodeMarker, "Cap.408"}, 4, 8, 9},
        {"Show [Cap.1503_1506]", {SpanType::seasonEpisodeMarker, "Cap.1503"}, 15, 3, 6},
        {"Show [Cap.408_512]", {SpanType::seasonEpisodeMarker, "Cap.408"}, 4, 8, std::nullopt},
    };
    for (const Case& c : cases) {
        const ReleaseInfo info = mapped(c.name, {c.marker});
        EXPECT_EQ(info.season, c.season) << c.name;
        EXPECT_EQ(info.episode, c.episode) << c.name;
        EXPECT_EQ(info.episodeEnd, c.episodeEnd) << c.name;
    }
    // Markers cut in two, or a worded season typed as an episode or a combined marker.
    struct SplitCase {
        std::string name;
        std::vector<Piece> pieces;
        std::optional<std::int32_t> season;
        std::optional<std::int32_t> episode;
    };
    const SplitCase splits[] = {
        {"Show T02E05", {{SpanType::seasonEpisodeMarker, "T02"}, {SpanType::seasonEpisodeMarker, "E05"}}, 2, 5},
        {"Show 2.14 HDTV", {{SpanType::seasonEpisodeMarker, "2"}, {SpanType::episodeMarker, "14"}}, 2, 14},
        {"Show Stagione 3 Episodio 4",
         {{SpanType::seasonEpisodeMarker, "Stagione 3"}, {SpanType::episodeMarker, "Episodio 4"}}, 3, 4},
        {"\u756a\u7d44 \u7b2c2\u671f", {{SpanType::episodeMarker, "\u7b2c2\u671f"}}, 2, std::nullopt},
        // The Russian trackers' season tag, in the title or taken for a codec.
        {"\u0421\u0435\u0440\u0438\u0430\u043b \u0422\u0412-3 / TV-3",
         {{SpanType::main, "\u0421\u0435\u0440\u0438\u0430\u043b \u0422\u0412-3"}, {SpanType::codec, "TV-3"}},
         3, std::nullopt},
    };
    for (const SplitCase& c : splits) {
        const ReleaseInfo info = mapped(c.name, c.pieces);
        EXPECT_EQ(info.season, c.season) << c.name;
        EXPECT_EQ(info.episode, c.episode) << c.name;
    }
    EXPECT_EQ(mapped("\u0421\u0435\u0440\u0438\u0430\u043b \u0422\u0412-3",
                     {{SpanType::main, "\u0421\u0435\u0440\u0438\u0430\u043b \u0422\u0412-3"}})
                  .title,
              "\u0421\u0435\u0440\u0438\u0430\u043b");
    // A plain episode run stays one.
    const ReleaseInfo plain = mapped("Show - 05-06", {{SpanType::main, "Show"}, {SpanType::episodeMarker, "05-06"}});
    EXPECT_FALSE(plain.season.has_value());
    EXPECT_EQ(plain.episode, 5);
    EXPECT_EQ(plain.episodeEnd, 6);
}

TEST(NameFamilies, EpisodesJoinedByATildeOrARangeWordAreOneRun) {
    for (const std::string_view tilde : {"~", "\uFF5E", "\u301C"}) {
        const std::string name = "[G] Show 2nd Season - 01 " + std::string(tilde) + " 12 [720p]";
        const ReleaseInfo run =
            mapped(name, {{SpanType::episodeMarker, "01"}, {SpanType::episodeMarker, "12"}});
        EXPECT_EQ(run.episode, 1) << name;
        EXPECT_EQ(run.episodeEnd, 12) << name;
        EXPECT_TRUE(run.pack) << name;
    }
    // So are episodes joined by a word for "to".
    for (const std::string_view word : {"ao", "\u00e0", "to", "bis", "A"}) {
        const std::string name = "Bleach - 215 " + std::string(word) + " 220 - [DB]";
        const ReleaseInfo run =
            mapped(name, {{SpanType::episodeMarker, "215"}, {SpanType::episodeMarker, "220"}});
        EXPECT_EQ(run.episode, 215) << name;
        EXPECT_EQ(run.episodeEnd, 220) << name;
    }
    // The network may type the word as an episode title: it is still the run's.
    const ReleaseInfo typed = mapped("Show - S02 - E01 \u00e0 E12 - [WEB-DL]",
                                     {{SpanType::seasonMarker, "S02"},
                                      {SpanType::episodeMarker, "E01"},
                                      {SpanType::episodeTitle, "\u00e0"},
                                      {SpanType::episodeMarker, "E12"}});
    EXPECT_EQ(typed.episodeEnd, 12);
    EXPECT_TRUE(typed.episodeTitle.empty());
    // ... or take it into the next episode's span.
    const ReleaseInfo inside = mapped("Show - S02 - E01 \u00e0 E12 - [WEB-DL]",
                                      {{SpanType::seasonMarker, "S02"},
                                       {SpanType::episodeMarker, "E01"},
                                       {SpanType::episodeMarker, "\u00e0 E12"}});
    EXPECT_EQ(inside.episodeEnd, 12);
    // Any other word between them, or an episode before the first, keeps one episode.
    const ReleaseInfo words =
        mapped("[G] Show - 01 and 12", {{SpanType::episodeMarker, "01"}, {SpanType::episodeMarker, "12"}});
    EXPECT_FALSE(words.episodeEnd.has_value());
    const ReleaseInfo backwards =
        mapped("[G] Show - 12 ~ 01", {{SpanType::episodeMarker, "12"}, {SpanType::episodeMarker, "01"}});
    EXPECT_FALSE(backwards.episodeEnd.has_value());
}

TEST(NameFamilies, ATitleRunIntoAWordedSeasonMarkerIsTheTitle) {
    const ReleaseInfo russian = mapped("\u0421\u0435\u0440\u0438\u0430\u043b 2 \u0441\u0435\u0437\u043e\u043d 5",
                                       {{SpanType::seasonMarker, "\u0421\u0435\u0440\u0438\u0430\u043b 2 \u0441\u0435\u0437\u043e\u043d"},
                                        {SpanType::episodeMarker, "5"}});
    EXPECT_EQ(russian.title, "\u0421\u0435\u0440\u0438\u0430\u043b");
    EXPECT_EQ(russian.season, 2);
    const ReleaseInfo japanese = mapped("[G] Title \u7b2c2\u671f - 05", {{SpanType::seasonMarker, "Title \u7b2c2\u671f"}});
    EXPECT_EQ(japanese.title, "Title");
    EXPECT_EQ(japanese.season, 2);
    // Not when a title was read already, nor when the words before hold a number.
    const ReleaseInfo titled = mapped("Show Part Season 2", {{SpanType::main, "Show"}, {SpanType::seasonMarker, "Part Season 2"}});
    EXPECT_EQ(titled.title, "Show");
    const ReleaseInfo lettered = mapped("S01 Season 1", {{SpanType::seasonMarker, "S01 Season 1"}});
    EXPECT_EQ(lettered.title, "");
}

TEST(NameFamilies, ALaterTitlePieceThatIsOnlyASeasonIsTheSeason) {
    for (const std::string_view piece : {"Season 2 Part 2", "2nd Season", "season.2", "\u0422\u0412-2"}) {
        const std::string name = "[G] Title " + std::string(piece) + " - 13";
        const ReleaseInfo info = mapped(name, {{SpanType::main, "Title"}, {SpanType::main, piece}});
        EXPECT_EQ(info.title, "Title") << name;
        EXPECT_EQ(info.season, 2) << name;
        EXPECT_TRUE(info.alternativeTitles.empty()) << name;
    }
    // With the episode after a dash in the same piece, both numbers.
    const ReleaseInfo both = mapped("[G] Title Season 2 Part 2 - 03 [1080p]",
                                    {{SpanType::main, "Title"}, {SpanType::main, "Season 2 Part 2 - 03"}});
    EXPECT_EQ(both.season, 2);
    EXPECT_EQ(both.episode, 3);
    EXPECT_TRUE(both.alternativeTitles.empty());
    // After a lettered season, a part and the episode after a dash.
    const ReleaseInfo part = mapped("[G] Title - S03 - Part 1 - 13 [1080p]", {{SpanType::main, "Title"},
                                                                             {SpanType::seasonMarker, "S03"},
                                                                             {SpanType::episodeTitle, "Part 1 - 13"}});
    EXPECT_EQ(part.season, 3);
    EXPECT_EQ(part.episode, 13);
    EXPECT_TRUE(part.episodeTitle.empty());
    // A title that starts with the word stays a title.
    const ReleaseInfo titled = mapped("Title - Season of the Witch",
                                      {{SpanType::main, "Title"}, {SpanType::main, "Season of the Witch"}});
    EXPECT_EQ(titled.alternativeTitles.size(), 1U);
}

TEST(NameFamilies, AnAlternativeCutOffAtASmallWordGoesOnWithTheTitle) {
    const ReleaseInfo cut = mapped("Spider-Man.Across.the.Spider-Verse.2023",
                                   {{SpanType::main, "Spider-Man.Across"}, {SpanType::alt, "the.Spider-Verse"}});
    EXPECT_EQ(cut.title, "Spider-Man Across the Spider-Verse");
    EXPECT_TRUE(cut.alternativeTitles.empty());
    // A capital, or a dash between, starts another title.
    EXPECT_EQ(mapped("Title.The.Other.2023", {{SpanType::main, "Title"}, {SpanType::alt, "The.Other"}})
                  .alternativeTitles.size(),
              1U);
    EXPECT_EQ(mapped("Title - the other 2023", {{SpanType::main, "Title"}, {SpanType::alt, "the other"}})
                  .alternativeTitles.size(),
              1U);
}

TEST(NameFamilies, ANumberRightAfterTheTitleIsOneOfItsWords) {
    EXPECT_EQ(mapped("[G].Mobile.Suit.Gundam.Unicorn.RE.0096.-.14",
                     {{SpanType::main, "Mobile.Suit.Gundam.Unicorn.RE"}, {SpanType::main, "0096"}})
                  .title,
              "Mobile Suit Gundam Unicorn RE 0096");
    // Not the first number of a version.
    const ReleaseInfo version = mapped("App Pro 17.5.0 Build 22583795",
                                       {{SpanType::main, "App Pro"}, {SpanType::main, "17"}});
    EXPECT_EQ(version.title, "App Pro");
}

TEST(NameFamilies, ALaterTitlePieceThatIsOnlyAnEpisodeIsTheEpisode) {
    for (const std::string_view piece : {"08.seriya", "8 \u0441\u0435\u0440\u0438\u044f", "Episode 8"}) {
        const std::string name = "MosGaz.(" + std::string(piece) + ").2012";
        const ReleaseInfo info = mapped(name, {{SpanType::main, "MosGaz"}, {SpanType::main, piece}});
        EXPECT_EQ(info.episode, 8) << name;
        EXPECT_TRUE(info.alternativeTitles.empty()) << name;
    }
    // Not when a marker gave the episode already.
    const ReleaseInfo marked = mapped("Show - 03 - Episode 8", {{SpanType::main, "Show"},
                                                                {SpanType::episodeMarker, "03"},
                                                                {SpanType::main, "Episode 8"}});
    EXPECT_EQ(marked.episode, 3);
    // An episode word as a piece of its own, its number typed as a year.
    const ReleaseInfo worded = mapped("Show Episode 366v2 VOSTFR", {{SpanType::main, "Show"},
                                                                    {SpanType::main, "Episode"},
                                                                    {SpanType::year, "366"}});
    EXPECT_EQ(worded.episode, 366);
    EXPECT_TRUE(worded.alternativeTitles.empty());
}

TEST(NameFamilies, ATitleEndsBeforeTheWordedSeasonTheScanFinds) {
    const ReleaseInfo dutch = mapped("13 Series Se.1 afl.2 [VTM]", {{SpanType::main, "13 Series Se.1 afl.2"}});
    EXPECT_EQ(dutch.title, "13 Series");
    EXPECT_EQ(dutch.season, 1);
    const ReleaseInfo russian = mapped("Voina.Klonov.3.sezon.22.seria.XviD",
                                       {{SpanType::main, "Voina.Klonov.3.sezon.22.seria"}});
    EXPECT_EQ(russian.title, "Voina Klonov");
    EXPECT_EQ(russian.episode, 22);
    // A season counted in English words ends the title piece.
    struct Ordinal {
        std::string_view piece;
        std::string_view title;
        int season;
    };
    for (const Ordinal& c : {Ordinal{"Diamond no Ace Second Season", "Diamond no Ace", 2},
                             Ordinal{"Title.Third.Season", "Title", 3}, Ordinal{"Title tenth season", "Title", 10}}) {
        const ReleaseInfo ordinal = mapped(std::string(c.piece) + " - 01", {{SpanType::main, c.piece}});
        EXPECT_EQ(ordinal.season, c.season) << c.piece;
        EXPECT_EQ(ordinal.title, c.title) << c.piece;
    }
    EXPECT_EQ(mapped("Title Season - 01", {{SpanType::main, "Title Season"}}).season, std::nullopt);
}

TEST(NameFamilies, FoldersBeforeANameAreNoTitle) {
    const ReleaseInfo rooted =
        mapped("/somefolder/12.monkeys.Season.1", {{SpanType::main, "somefolder/12.monkeys"}});
    EXPECT_EQ(rooted.title, "12 monkeys");
    // Without a root the slash is the title's own.
    EXPECT_EQ(mapped("Fate/Zero - 01", {{SpanType::main, "Fate/Zero"}}).title, "Fate/Zero");

    // Title pieces in folders give way to the file's own title, unless the file
    // has none, its title is the folder's cut short, or the folder above it is
    // a release name itself.
    struct Case {
        std::string name;
        std::vector<Piece> pieces;
        std::string title;
    };
    const Case cases[] = {
        {"/media/Season 09/The.X-Flies.S09E06.mkv",
         {{SpanType::main, "media"}, {SpanType::seasonMarker, "Season 09"}, {SpanType::main, "The.X-Flies"}},
         "The X-Flies"},
        {"/Comedy 23/Funny.Show.S4E19.mkv", {{SpanType::main, "Comedy 23"}, {SpanType::main, "Funny.Show"}},
         "Funny Show"},
        {"/Show Name/Season 1/S01E02.mkv", {{SpanType::main, "Show Name"}, {SpanType::seasonEpisodeMarker, "S01E02"}},
         "Show Name"},
        {"/12 Monkeys/12.monkeys.Season.1",
         {{SpanType::main, "12 Monkeys"}, {SpanType::episodeMarker, "12"}, {SpanType::main, "monkeys"}},
         "12 Monkeys"},
        {"C:\\Test\\Movie.2018.1080p.BluRay\\Backup_7.mkv",
         {{SpanType::main, "Movie"}, {SpanType::year, "2018"}, {SpanType::main, "Backup"}},
         "Movie"},
        // Not rooted: the first piece is the title.
        {"Comedy 23/Funny.Show.S4E19.mkv", {{SpanType::main, "Comedy 23"}, {SpanType::main, "Funny.Show"}},
         "Comedy 23"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mapped(c.name, c.pieces).title, c.title) << c.name;
    }
}

TEST(NameFamilies, AnArticleBeforeAPackOrEditionPhraseIsThePhrases) {
    EXPECT_EQ(mapped("Breaking Bad - The Complete Series (2008-2013)",
                     {{SpanType::main, "Breaking Bad"}, {SpanType::subtitlePart, "The"}, {SpanType::packMarker, "Complete Series"}})
                  .title,
              "Breaking Bad");
    EXPECT_EQ(mapped("Scarface.The.Uncut.Version.1983",
                     {{SpanType::main, "Scarface"}, {SpanType::main, "The"}, {SpanType::edition, "Uncut.Version"}})
                  .title,
              "Scarface");
    // An article that starts the title, or comes before other words, stays.
    EXPECT_EQ(mapped("The Complete Guide 2004", {{SpanType::main, "The"}, {SpanType::main, "Complete Guide"}}).title,
              "The");
    EXPECT_EQ(mapped("Show - The Return", {{SpanType::main, "Show"}, {SpanType::subtitlePart, "The"}}).title,
              "Show The");
}

TEST(NameFamilies, SiteAddressTailsAndSeasonWordsAreNoTitle) {
    // The address's last label, cut from its banner at the dot.
    const ReleaseInfo site =
        mapped("www.Tamilblasters.party - The Wheel of Time (2021)",
               {{SpanType::siteBanner, "www.Tamilblasters"}, {SpanType::main, "party"}, {SpanType::main, "The Wheel of Time"}});
    EXPECT_EQ(site.title, "The Wheel of Time");
    EXPECT_TRUE(site.alternativeTitles.empty());
    // A title word after a banner's space stays a title.
    EXPECT_EQ(mapped("[www.site.com] party - 01", {{SpanType::siteBanner, "www.site.com"}, {SpanType::main, "party"}})
                  .title,
              "party");
    // A bare season word before the season marker.
    EXPECT_EQ(mapped("Skins Season S01-S07 COMPLETE", {{SpanType::main, "Skins Season"}}).title, "Skins");
    EXPECT_EQ(mapped("The Season 2019 S01", {{SpanType::main, "The Season"}}).title, "The Season");
}

TEST(NameFamilies, ASeasonDashNumberBeforeAPackWordIsASeasonRun) {
    const ReleaseInfo pack = mapped("[REQ] Reno 911! S01 - 06 Complete DVDRip",
                                    {{SpanType::seasonMarker, "S01"}, {SpanType::episodeMarker, "06"},
                                     {SpanType::packMarker, "Complete"}});
    EXPECT_EQ(pack.season, 1);
    EXPECT_EQ(pack.seasonEnd, 6);
    EXPECT_FALSE(pack.episode.has_value());
    // Without the pack word it is season 1, episode 6.
    const ReleaseInfo episode =
        mapped("[G] Show S01 - 06 [720p]", {{SpanType::seasonMarker, "S01"}, {SpanType::episodeMarker, "06"}});
    EXPECT_EQ(episode.episode, 6);
    EXPECT_FALSE(episode.seasonEnd.has_value());
}

TEST(NameFamilies, LastWordsAfterASpacedDashAfterAMarkerAreTheEpisodeTitle) {
    const ReleaseInfo titled = mapped("Some Show - S02E05 - Title.mkv", {{SpanType::main, "Some Show"},
                                                                        {SpanType::seasonEpisodeMarker, "S02E05"},
                                                                        {SpanType::releaseGroup, "Title"}});
    EXPECT_EQ(titled.episodeTitle, "Title");
    EXPECT_EQ(titled.releaseGroup, "");
    // A group joined without spaces stays the group.
    const ReleaseInfo group = mapped("Show.S02E05-GRP.mkv", {{SpanType::seasonEpisodeMarker, "S02E05"},
                                                             {SpanType::releaseGroup, "GRP"}});
    EXPECT_EQ(group.releaseGroup, "GRP");
}

TEST(NameFamilies, ANativeTitleTypedAsALanguageBeforeAnyTitleIsTheTitle) {
    const ReleaseInfo site = mapped("\u9633\u5149\u7535\u5f71www.ygdy8.com.\u72c2\u98d9.\u7b2c01\u96c6.mp4",
                                    {{SpanType::siteBanner, "\u9633\u5149\u7535\u5f71www.ygdy8.com"},
                                     {SpanType::subtitleLanguage, "\u72c2\u98d9"},
                                     {SpanType::episodeMarker, "\u7b2c01\u96c6"}});
    EXPECT_EQ(site.title, "\u72c2\u98d9");  // 狂飙
    EXPECT_TRUE(site.subtitleLanguages.empty());
    // A language word, a fansub group's name or a subtitle note stays what it was.
    const ReleaseInfo language = mapped("Title.\u4e2d\u6587", {{SpanType::subtitleLanguage, "\u4e2d\u6587"}});
    EXPECT_EQ(language.subtitleLanguages, (std::vector<std::string>{"zho"}));
    EXPECT_EQ(language.title, "");
    const ReleaseInfo group = mapped("\u60a0\u54c8\u7483\u7fbd\u5b57\u5e55\u793e Title",
                                     {{SpanType::subtitleLanguage, "\u60a0\u54c8\u7483\u7fbd\u5b57\u5e55\u793e"}});
    EXPECT_EQ(group.title, "");
}

TEST(NameFamilies, AKoreanEpisodeWithItsAirDateInOneSpan) {
    const ReleaseInfo info = mapped("Moving.E01.230809.1080p", {{SpanType::main, "Moving"},
                                                                {SpanType::episodeMarker, "E01.230809"}});
    EXPECT_EQ(info.episode, 1);
    EXPECT_FALSE(info.episodeEnd.has_value());
    EXPECT_EQ(isoOf(info.airDate), "2023-08-09");
    // Six digits that are no date stay with the marker.
    EXPECT_EQ(mapped("Show.E01.239999", {{SpanType::episodeMarker, "E01.239999"}}).episode, 1);
    // A recording's leading air date typed as an episode.
    const ReleaseInfo recording =
        mapped("221206 Show ep08.ts", {{SpanType::episodeMarker, "221206"}, {SpanType::main, "Show"},
                                        {SpanType::episodeMarker, "ep08"}});
    EXPECT_EQ(isoOf(recording.airDate), "2022-12-06");
    EXPECT_FALSE(recording.absoluteEpisode.has_value() && *recording.absoluteEpisode == 221206);
    EXPECT_EQ(recording.title, "Show");
    EXPECT_EQ(mapped("Show 221206", {{SpanType::episodeMarker, "221206"}}).airDate.year, 0);
}

TEST(NameFamilies, ASeasonGluedToTheTitleIsCutFromIt) {
    const ReleaseInfo glued = mapped("ShowS2.E45.720p", {{SpanType::main, "ShowS2"}, {SpanType::episodeMarker, "E45"}});
    EXPECT_EQ(glued.title, "Show");
    EXPECT_EQ(glued.season, 2);
    EXPECT_EQ(glued.episode, 45);
}

TEST(NameFamilies, ATwoWordEditionPhraseEndingTheTitleIsTheEdition) {
    struct Case {
        std::string_view name;
        std::string_view span;
        std::string_view title;
        bool edition;
    };
    const Case cases[] = {
        {"Lord of the Rings THEATRICAL EDITION (2001)", "Lord of the Rings THEATRICAL EDITION", "Lord of the Rings",
         true},
        {"Brazil_Criterion_Edition_(1985)", "Brazil_Criterion_Edition", "Brazil", true},
        {"Alien.Director.Cut.Ita", "Alien.Director.Cut", "Alien", true},
        {"Movie Title 50th Anniversary Edition 2012", "Movie Title 50th Anniversary Edition", "Movie Title", true},
        // Titles made of edition words, or an edition phrase alone, stay whole.
        {"Final.Cut.2012", "Final.Cut", "Final Cut", false},
        {"Special Edition 1977", "Special Edition", "Special Edition", false},
        {"The.Final.Edition.2012", "The.Final.Edition", "The Final Edition", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info = mapped(c.name, {{SpanType::main, c.span}});
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(!info.editions.empty(), c.edition);
    }
}

TEST(NameFamilies, AYearBeforeAnEditionAndAVolumeAfterAnAnimeTitle) {
    const ReleaseInfo edition =
        mapped("Title.1984.Collectors.Edition.1080p", {{SpanType::main, "Title"},
                                                       {SpanType::year, "1984"},
                                                       {SpanType::edition, "Collectors.Edition"},
                                                       {SpanType::resolution, "1080p"}});
    EXPECT_EQ(edition.title, "Title");
    EXPECT_EQ(edition.year, 1984);
    EXPECT_EQ(edition.edition, EditionKind::collector);
    // A bare year before another in brackets is the title's.
    const ReleaseInfo live = mapped("Artist - Live Tour 2016 (2017) MP3", {{SpanType::main, "Artist - Live Tour"},
                                                                          {SpanType::year, "2016"},
                                                                          {SpanType::year, "2017"}});
    EXPECT_EQ(live.title, "Artist - Live Tour 2016");
    EXPECT_EQ(live.year, 2017);
    const ReleaseInfo twice =
        mapped("Movie 2019 (2019)", {{SpanType::main, "Movie"}, {SpanType::year, "2019"}, {SpanType::year, "2019"}});
    EXPECT_EQ(twice.title, "Movie");

    const ReleaseInfo volume = mapped("[G] Anime Title Vol.2 [1080p]", {{SpanType::releaseGroup, "G"},
                                                                        {SpanType::main, "Anime Title"},
                                                                        {SpanType::volumeMarker, "Vol.2"},
                                                                        {SpanType::resolution, "1080p"}});
    EXPECT_EQ(volume.title, "Anime Title");
    EXPECT_TRUE(volume.pack);

    // Read into the title before an anime episode, the volume is cut; a
    // movie's volume without an episode after it stays.
    EXPECT_EQ(mapped("[G] Anime Title Vol.2 - 05 [1080p]",
                     {{SpanType::main, "Anime Title Vol.2"}, {SpanType::episodeMarker, "05"}})
                  .title,
              "Anime Title");
    EXPECT_EQ(mapped("Kill Bill Vol. 1 (2003)", {{SpanType::main, "Kill Bill Vol. 1"}, {SpanType::year, "2003"}})
                  .title,
              "Kill Bill Vol 1");
}

struct DateCase {
    std::string_view name;
    std::string_view yearSpan;
    std::string_view iso;
    std::string_view dateText;  // the text of the air-date origin
};

TEST(NameFamilies, DatesWithMonthNamesDayFirstAndAroundAYear) {
    const DateCase cases[] = {
        // The whole date as the span.
        {"Show Tuesday March 4 2025 720p", "March 4 2025", "2025-03-04", "March 4 2025"},
        {"Show 5 January 2019", "5 January 2019", "2019-01-05", "5 January 2019"},
        {"Show 14.03.2024 1080p", "14.03.2024", "2024-03-14", "14.03.2024"},
        // A bare year span that ends a date written before it.
        {"WWE RAW 9th Dec 2019 WEBRip", "2019", "2019-12-09", "9th Dec 2019"},
        {"Something (18th july 2013)", "2013", "2013-07-18", "18th july 2013"},
        {"Series Title - 30-04-2024 HDTV", "2024", "2024-04-30", "30-04-2024"},
        {"Something 10/25/2010", "2010", "2010-10-25", "10/25/2010"},
        {"Series.Title.13.02.2025.1080i", "2025", "2025-02-13", "13.02.2025"},
        // ... after numbers that would read as another date first
        {"Show.27x88.14.03.2024.HDTV", "2024", "2024-03-14", "14.03.2024"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info = mapped(c.name, {{SpanType::year, c.yearSpan}});
        EXPECT_EQ(isoOf(info.airDate), c.iso);
        const std::int32_t year = static_cast<std::int32_t>(std::stoi(std::string(c.iso.substr(0, 4))));
        EXPECT_EQ(info.year, year);
        const FieldOrigin* origin = nullptr;
        for (const FieldOrigin& o : info.origins) {
            if (o.field == Field::airDate) origin = &o;
        }
        ASSERT_NE(origin, nullptr);
        EXPECT_EQ(origin->text, c.dateText);
        EXPECT_EQ(std::string_view(c.name).substr(static_cast<std::size_t>(origin->begin),
                                                  static_cast<std::size_t>(origin->end - origin->begin)),
                  c.dateText);
    }

    // A broadcast recording's leading yymmdd read into the title is its air date.
    const ReleaseInfo recording =
        mapped("221206 Series Title! ep08.ts",
               {{SpanType::main, "221206 Series Title!"}, {SpanType::episodeMarker, "ep08"}});
    EXPECT_EQ(recording.title, "Series Title!");
    EXPECT_EQ(isoOf(recording.airDate), "2022-12-06");
    EXPECT_EQ(recording.episode, 8);
    // Six leading digits that make no date stay in the title.
    EXPECT_EQ(mapped("999999 Lights", {{SpanType::main, "999999 Lights"}}).title, "999999 Lights");

    // A date cut into a title piece of its year and two episode numbers.
    const ReleaseInfo recorded = mapped("[TVRip] \u756a\u7d44 2023.05.10 (1920x1080 x264 AAC).mp4",
                                        {{SpanType::main, "\u756a\u7d44"}, {SpanType::main, "2023"},
                                         {SpanType::episodeMarker, "05"}, {SpanType::episodeMarker, "10"}});
    EXPECT_EQ(recorded.title, "\u756a\u7d44");
    EXPECT_EQ(isoOf(recorded.airDate), "2023-05-10");
    EXPECT_FALSE(recorded.episode.has_value() || recorded.absoluteEpisode.has_value());

    // A month name read into the title before a day and year span leaves it.
    const ReleaseInfo issue = mapped("The Economist - March 9th 2024.pdf",
                                     {{SpanType::main, "The Economist - March"}, {SpanType::year, "9th 2024"}});
    EXPECT_EQ(issue.title, "The Economist");
    EXPECT_EQ(isoOf(issue.airDate), "2024-03-09");

    // A year alone, or a year after numbers that make no date, stays a year.
    const ReleaseInfo movie = mapped("Movie.Title.2019.1080p", {{SpanType::year, "2019"}});
    EXPECT_EQ(movie.year, 2019);
    EXPECT_EQ(movie.airDate.year, 0);
    const ReleaseInfo numbered = mapped("Movie.5.2019.1080p", {{SpanType::year, "2019"}});
    EXPECT_EQ(numbered.airDate.year, 0);
    const ReleaseInfo otherYear = mapped("Show 3rd Feb 2020 2021", {{SpanType::year, "2021"}});
    EXPECT_EQ(otherYear.year, 2021);
    EXPECT_EQ(otherYear.airDate.year, 0);

    // A date after a combined marker, and after a crossed one.
    const ReleaseInfo afterMarker =
        mapped("Show.S01E05.2020.03.14.720p",
               {{SpanType::seasonEpisodeMarker, "S01E05"}, {SpanType::year, "2020.03.14"}});
    EXPECT_EQ(afterMarker.season, 1);
    EXPECT_EQ(afterMarker.episode, 5);
    EXPECT_EQ(isoOf(afterMarker.airDate), "2020-03-14");
    const ReleaseInfo afterCrossed = mapped(
        "Show 27x88 3rd Feb 2020", {{SpanType::episodeMarker, "27x88"}, {SpanType::year, "3rd Feb 2020"}});
    EXPECT_EQ(afterCrossed.season, 27);
    EXPECT_EQ(afterCrossed.episode, 88);
    EXPECT_EQ(isoOf(afterCrossed.airDate), "2020-02-03");
}

struct LanguageCase {
    std::string_view name;
    std::vector<Piece> spans;
    std::vector<std::string> audio;
};

TEST(NameFamilies, LanguageBracketsAfterASeveralSubtitlesBracketAreSubtitles) {
    const ReleaseInfo listed = mapped("[Erai-raws] Show - 24 [1080p][Multiple Subtitle] [ENG][POR-BR][SPA-LA]",
                                      {{SpanType::releaseGroup, "Erai-raws"},
                                       {SpanType::subtitleLanguage, "Multiple Subtitle"},
                                       {SpanType::audioLanguage, "ENG"},
                                       {SpanType::audioLanguage, "POR-BR"},
                                       {SpanType::releaseGroup, "SPA-LA"}});
    EXPECT_EQ(listed.subtitleLanguages, (std::vector<std::string>{"eng", "por", "spa"}));
    EXPECT_TRUE(listed.audioLanguages.empty());
    EXPECT_EQ(listed.releaseGroup, "Erai-raws");
    // A bracket set apart by other words is no part of the list.
    const ReleaseInfo apart = mapped("[G] Show - 24 [Multiple Subtitle] 1080p [ENG]",
                                     {{SpanType::subtitleLanguage, "Multiple Subtitle"},
                                      {SpanType::audioLanguage, "ENG"}});
    EXPECT_EQ(apart.audioLanguages, (std::vector<std::string>{"eng"}));
}

TEST(NameFamilies, LanguageTagsListsAndWords) {
    const LanguageCase cases[] = {
        {"Film.2020.MULTi.VFF.1080p",
         {{SpanType::audioLanguage, "MULTi"}, {SpanType::audioLanguage, "VFF"}},
         {"fra"}},
        {"Film.2020.TRUEFRENCH.1080p", {{SpanType::audioLanguage, "TRUEFRENCH"}}, {"fra"}},
        // A language's name typed as the episode's title; a code is left as a title.
        {"Castle.S01E14.Cantonese.HDTV", {{SpanType::episodeTitle, "Cantonese"}}, {"zho", "yue"}},
        {"Show.S01E14.Ita.HDTV", {{SpanType::episodeTitle, "Ita"}}, {}},
        {"Film.2020.ITA-ENG.1080p", {{SpanType::audioLanguage, "ITA-ENG"}}, {"eng", "ita"}},
        {"Film 2020 Ukr-Eng", {{SpanType::audioLanguage, "Ukr-Eng"}}, {"eng", "ukr"}},
        {"Film 2020 ENG+JPN", {{SpanType::audioLanguage, "ENG+JPN"}}, {"eng", "jpn"}},
        {"Film 2020 Pol/Eng", {{SpanType::audioLanguage, "Pol/Eng"}}, {"eng", "pol"}},
        {"Film 2020 EngDub", {{SpanType::audioLanguage, "EngDub"}}, {"eng"}},
        {"Film 2020 Dublado", {{SpanType::audioLanguage, "Dublado"}}, {"por"}},
        {"Filme 2020 ingl\u00eas portugu\u00eas",
         {{SpanType::audioLanguage, "ingl\u00eas portugu\u00eas"}},
         {"eng", "por"}},
        {"Pelicula 2020 Lat", {{SpanType::audioLanguage, "Lat"}}, {"spa"}},
        {"\u7535\u5f71 \u56fd\u8bed \u7ca4\u8bed",
         {{SpanType::audioLanguage, "\u56fd\u8bed"}, {SpanType::audioLanguage, "\u7ca4\u8bed"}},
         {"zho", "cmn", "yue"}},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info = mapped(c.name, c.spans);
        EXPECT_EQ(info.audioLanguages, c.audio);
    }
    const ReleaseInfo subtitles = mapped("Film 2020 FreEngSub", {{SpanType::subtitleLanguage, "FreEngSub"}});
    EXPECT_EQ(subtitles.subtitleLanguages, (std::vector<std::string>{"fra", "eng"}));
    const ReleaseInfo chinese =
        mapped("\u7535\u5f71 \u4e2d\u5b57", {{SpanType::subtitleLanguage, "\u4e2d\u5b57"}});
    EXPECT_EQ(chinese.subtitleLanguages, (std::vector<std::string>{"zho"}));
}

struct GroupCase {
    std::string_view name;
    Piece group;
    std::string_view expected;
};

TEST(NameFamilies, ReleaseGroupsWithSignsAndWithoutReposterSuffixes) {
    const GroupCase cases[] = {
        {"Show.S01E02.720p-Group+", {SpanType::releaseGroup, "Group+"}, "Group+"},
        // closing pluses just outside the span
        {"Movie.2019.1080p-Group+", {SpanType::releaseGroup, "Group"}, "Group+"},
        {"[Grp++] Show - 01", {SpanType::releaseGroup, "Grp"}, "Grp++"},
        {"Movie.2019.1080p-Group+.mkv", {SpanType::releaseGroup, "Group"}, "Group+"},
        {"[Grp]+[Other] Show", {SpanType::releaseGroup, "Grp"}, "Grp"},
        {"Movie.2019.1080p.WEB-4-8", {SpanType::releaseGroup, "4-8"}, "4-8"},
        {"App.v1.2-0DAY", {SpanType::releaseGroup, "0DAY"}, "0DAY"},
        {"[A&B\u5b57\u5e55\u7ec4] \u756a\u7ec4 01",
         {SpanType::releaseGroup, "A&B\u5b57\u5e55\u7ec4"},
         "A&B\u5b57\u5e55\u7ec4"},
        {"Movie.2019.1080p.WEB-DL.H.264-NTb-Rakuv", {SpanType::releaseGroup, "NTb-Rakuv"}, "NTb"},
        {"Show.S06E05.720p.HDTV.x264-GROUP-BUYMORE", {SpanType::releaseGroup, "GROUP-BUYMORE"}, "GROUP"},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(mapped(c.name, {c.group}).releaseGroup, c.expected);
    }
    // A tracker tag after the real group leaves the group alone.
    const ReleaseInfo tracked = mapped("Show.S01E02.720p.HDTV.x264-GRP[eztv]",
                                       {{SpanType::releaseGroup, "GRP"}, {SpanType::trackerTag, "eztv"}});
    EXPECT_EQ(tracked.releaseGroup, "GRP");
    EXPECT_EQ(tracked.releaseGroups, (std::vector<std::string>{"GRP"}));
    // A tag typed as a tracker that signs the name after a dash is the group.
    EXPECT_EQ(mapped("Movie.2023.2160p.WEB-DL.DDP5.1-ADWeb", {{SpanType::trackerTag, "ADWeb"}}).releaseGroup,
              "ADWeb");

    // A leading bracket of Chinese text gives way to the group that signs the
    // name after a dash; a Latin leading group, or a later group not closing
    // the name, does not.
    const ReleaseInfo titled = mapped("[\u4e2d\u6587\u7247\u540d] Movie.Name.2019.1080p.WEB-DL-GRP.mkv",
                                      {{SpanType::releaseGroup, "\u4e2d\u6587\u7247\u540d"},
                                       {SpanType::main, "Movie.Name"},
                                       {SpanType::releaseGroup, "GRP"}});
    EXPECT_EQ(titled.releaseGroup, "GRP");
    const ReleaseInfo fansub =
        mapped("[SubGroup] Title - 01 [1080p]-GRP",
               {{SpanType::releaseGroup, "SubGroup"}, {SpanType::releaseGroup, "GRP"}});
    EXPECT_EQ(fansub.releaseGroup, "SubGroup");
    const ReleaseInfo inner =
        mapped("[\u5b57\u5e55\u7ec4] Title - 01 [GRP][1080p]",
               {{SpanType::releaseGroup, "\u5b57\u5e55\u7ec4"}, {SpanType::releaseGroup, "GRP"}});
    EXPECT_EQ(inner.releaseGroup, "\u5b57\u5e55\u7ec4");

    // So does a request or site tag before a scene name written without
    // spaces, the signing group followed by a tracker's bracket or not.
    for (const std::string_view name : {"[REQ].The.Show.S02E02.HDTV.h265-ABC[rartv]",
                                        "[ Site.cz ] The.Show.S01E10.HDTV.XviD-ABC.avi"}) {
        const std::string_view tag = name.substr(0, name.find(']'));
        const ReleaseInfo scene = mapped(name, {{SpanType::releaseGroup, text::trimmed(tag.substr(1))},
                                                {SpanType::releaseGroup, "ABC"}});
        EXPECT_EQ(scene.releaseGroup, "ABC") << name;
    }
}

TEST(NameFamilies, ChineseJapaneseAndKoreanNames) {
    const ReleaseInfo tv = mapped("[G] \u756a\u7ec4 TV 24 [1080p]", {{SpanType::episodeMarker, "TV 24"}});
    EXPECT_EQ(tv.episode, 24);
    const ReleaseInfo batch = mapped("[G] \u756a\u7ec4 [TV 01-12]", {{SpanType::episodeMarker, "TV 01-12"}});
    EXPECT_EQ(batch.episode, 1);
    EXPECT_EQ(batch.episodeEnd, 12);
    EXPECT_TRUE(batch.complete);  // a bracketed run to two digits
    const ReleaseInfo size = mapped("[G] \u756a\u7ec4 01 [720]", {{SpanType::resolution, "720"}});
    EXPECT_EQ(size.screenSize, ResolutionTier::p720);
    const ReleaseInfo daily = mapped("230115 \u756a\u7d44\u540d ep12",
                                     {{SpanType::year, "230115"}, {SpanType::episodeMarker, "ep12"}});
    EXPECT_EQ(isoOf(daily.airDate), "2023-01-15");
    EXPECT_EQ(daily.episode, 12);
    const ReleaseInfo korean =
        mapped("\ud504\ub85c \uc2dc\uc98c3", {{SpanType::seasonMarker, "\uc2dc\uc98c3"}});
    EXPECT_EQ(korean.season, 3);
    const ReleaseInfo aired = mapped("\ud504\ub85c.E112.190503.720p",
                                     {{SpanType::episodeMarker, "E112"}, {SpanType::year, "190503"}});
    EXPECT_EQ(aired.episode, 112);
    EXPECT_EQ(isoOf(aired.airDate), "2019-05-03");
    const ReleaseInfo apart = mapped("\ud504\ub85c.E519.231103.720p-NEXT",
                                     {{SpanType::episodeMarker, "E519"}, {SpanType::other, "231103"}});
    EXPECT_EQ(apart.episode, 519);
    EXPECT_EQ(isoOf(apart.airDate), "2023-11-03");
    // A quality word glued to the front of a Chinese language tag.
    EXPECT_EQ(mapped("\u7247\u540d-2024_HD\u56fd\u8bed\u4e2d\u5b57.mp4",
                     {{SpanType::subtitleLanguage, "HD\u56fd\u8bed\u4e2d\u5b57"}})
                  .subtitleLanguages,
              (std::vector<std::string>{"zho"}));
    // The spoken language's word, then a subtitle note that is no language of
    // its own ("国语内封字幕", Mandarin with embedded subtitles), typed as
    // subtitles or as a group: once mapped back and forth without end.
    for (const SpanType type : {SpanType::subtitleLanguage, SpanType::releaseGroup}) {
        const ReleaseInfo embedded = mapped("[\u56fd\u8bed\u5185\u5c01\u5b57\u5e55]",
                                            {{type, "\u56fd\u8bed\u5185\u5c01\u5b57\u5e55"}});
        ASSERT_FALSE(embedded.subtitleLanguages.empty()) << spanTypeName(type);
        EXPECT_EQ(embedded.subtitleLanguages.front(), "zho") << spanTypeName(type);
    }
    // The Chinese subtitle scripts in brackets, typed as a group or a spoken language.
    for (const Piece& script : {Piece{SpanType::releaseGroup, "CHS"}, Piece{SpanType::audioLanguage, "CHT"}}) {
        const std::string name = "[G] Title - 05 [1080p][" + std::string(script.text) + "]";
        const ReleaseInfo subtitled = mapped(name, {{SpanType::releaseGroup, "G"}, script});
        EXPECT_EQ(subtitled.subtitleLanguages, (std::vector<std::string>{"zho"})) << name;
        EXPECT_TRUE(subtitled.audioLanguages.empty()) << name;
        EXPECT_EQ(subtitled.releaseGroup, "G") << name;
    }

    // A site's name and address glued to the front of the first piece are its banner.
    const ReleaseInfo glued = mapped("\u9633\u5149\u7535\u5f71dygod.org.\u98de\u9a70\u4eba\u751f2.2024.HD1080P",
                                     {{SpanType::main, "\u9633\u5149\u7535\u5f71dygod.org.\u98de\u9a70\u4eba\u751f2"}});
    EXPECT_EQ(glued.title, "\u98de\u9a70\u4eba\u751f2");
    std::string banner;
    for (const FieldOrigin& origin : glued.origins)
        if (origin.field == Field::siteBanner) banner = origin.value;
    EXPECT_EQ(banner, "\u9633\u5149\u7535\u5f71dygod.org");
    // A leading air date that is a title piece of its own is the air date.
    const ReleaseInfo recorded = mapped("221205 \u756a\u7d44\u540d #17.ts",
                                        {{SpanType::main, "221205"}, {SpanType::main, "\u756a\u7d44\u540d"}});
    EXPECT_EQ(isoOf(recorded.airDate), "2022-12-05");
    EXPECT_EQ(recorded.title, "\u756a\u7d44\u540d");
    // Pieces of a title that mixes scripts, one space apart, make one title;
    // a Latin title set apart by a dash stays another title.
    const ReleaseInfo pieces = mapped("\u4ece Lv1 \u5f00\u59cb\u7684\u5f02\u4e16\u754c - 02",
                                      {{SpanType::main, "\u4ece"},
                                       {SpanType::main, "Lv1"},
                                       {SpanType::main, "\u5f00\u59cb\u7684\u5f02\u4e16\u754c"}});
    EXPECT_EQ(pieces.title, "\u4ece Lv1 \u5f00\u59cb\u7684\u5f02\u4e16\u754c");
    EXPECT_TRUE(pieces.alternativeTitles.empty());
    // Cut after the Latin word, the first piece alone would keep only "Lv1".
    const ReleaseInfo latinLast = mapped("[ANi] \u4ece Lv1 \u5f00\u59cb\u7684\u9b54\u738b - 03",
                                         {{SpanType::main, "\u4ece Lv1"},
                                          {SpanType::main, "\u5f00\u59cb\u7684\u9b54\u738b"}});
    EXPECT_EQ(latinLast.title, "\u4ece Lv1 \u5f00\u59cb\u7684\u9b54\u738b");
    // Full-width parentheses right after a native title belong to it (葬送のフリーレン（上）).
    const ReleaseInfo volume =
        mapped("[G] \u846c\u9001\u306e\u30d5\u30ea\u30fc\u30ec\u30f3\uff08\u4e0a\uff09 [1080p]",
               {{SpanType::main, "\u846c\u9001\u306e\u30d5\u30ea\u30fc\u30ec\u30f3"},
                {SpanType::main, "\u4e0a"}});
    EXPECT_EQ(volume.title, "\u846c\u9001\u306e\u30d5\u30ea\u30fc\u30ec\u30f3\uff08\u4e0a\uff09");
    EXPECT_TRUE(volume.alternativeTitles.empty());
    // In one piece that stops before the closing parenthesis, the title still closes it.
    EXPECT_EQ(mapped("[G] \u6807\u9898\uff08\u4e0a\uff09 [1080p]", {{SpanType::main, "\u6807\u9898\uff08\u4e0a"}})
                  .title,
              "\u6807\u9898\uff08\u4e0a\uff09");
    // A language word after a native title is the language (电影 国语, 粤语 中字).
    const ReleaseInfo spoken = mapped("\u7535\u5f71 \u7ca4\u8bed \u4e2d\u5b57 1080p",
                                      {{SpanType::main, "\u7535\u5f71"}, {SpanType::main, "\u7ca4\u8bed"},
                                       {SpanType::main, "\u4e2d\u5b57"}});
    EXPECT_EQ(spoken.title, "\u7535\u5f71");
    EXPECT_EQ(spoken.audioLanguages, (std::vector<std::string>{"yue"}));
    EXPECT_EQ(spoken.subtitleLanguages, (std::vector<std::string>{"zho"}));
    // Latin words of the native title, then a Latin title after a slash: the latter is the title.
    const ReleaseInfo bilingual =
        mapped("[G] \u5200\u5251\u795e\u57df: Alicization / Sword Art Online - 17",
               {{SpanType::alt, "\u5200\u5251\u795e\u57df"}, {SpanType::main, "Alicization"},
                {SpanType::main, "Sword Art Online"}});
    EXPECT_EQ(bilingual.title, "Sword Art Online");
    EXPECT_EQ(bilingual.alternativeTitles, (std::vector<std::string>{"\u5200\u5251\u795e\u57df", "Alicization"}));
    // Without the native piece right before it, the first Latin title stays.
    EXPECT_EQ(mapped("Alicization / Sword Art Online - 17",
                     {{SpanType::main, "Alicization"}, {SpanType::main, "Sword Art Online"}})
                  .title,
              "Alicization");
    // A broadcast tag before the episode number marks the TV series (進撃の巨人 TV 24);
    // without a number after it, or in a Latin title, it stays.
    struct TagCase {
        std::string name;
        std::string main;
        std::string title;
    };
    const TagCase tags[] = {
        {"[M] \u9032\u6483\u306e\u5de8\u4eba TV 24 [BD]", "\u9032\u6483\u306e\u5de8\u4eba TV",
         "\u9032\u6483\u306e\u5de8\u4eba"},
        {"[M] \u9032\u6483\u306e\u5de8\u4eba TV [BD]", "\u9032\u6483\u306e\u5de8\u4eba TV",
         "\u9032\u6483\u306e\u5de8\u4eba TV"},
        {"[M] Sky Sports TV 24 [BD]", "Sky Sports TV", "Sky Sports TV"},
    };
    for (const TagCase& c : tags) {
        EXPECT_EQ(mapped(c.name, {{SpanType::main, c.main}}).title, c.title) << c.name;
    }
    const ReleaseInfo twoTitles =
        mapped("\u9032\u6483\u306e\u5de8\u4eba - Attack on Titan",
               {{SpanType::main, "\u9032\u6483\u306e\u5de8\u4eba"}, {SpanType::main, "Attack on Titan"}});
    EXPECT_EQ(twoTitles.alternativeTitles, (std::vector<std::string>{"Attack on Titan"}));
    // A leading bracket with a web address is a site banner, words and all; a
    // Chinese language tag in a group's bracket is the language.
    const std::string_view bannered =
        "\u3010\u9ad8\u6e05\u53d1\u5e03 www.HDBTHD.com\u3011\u6d41\u6d6a\u5730\u7403"
        "[\u56fd\u8bed\u97f3\u8f68+\u4e2d\u6587\u5b57\u5e55].The.Wandering.Earth.2019.1080p-GRP";
    const ReleaseInfo site = mapped(bannered, {{SpanType::main, "\u9ad8\u6e05\u53d1\u5e03"},
                                               {SpanType::siteBanner, "www.HDBTHD.com"},
                                               {SpanType::alt, "\u6d41\u6d6a\u5730\u7403"},
                                               {SpanType::releaseGroup, "\u56fd\u8bed\u97f3\u8f68"},
                                               {SpanType::releaseGroup, "\u4e2d\u6587\u5b57\u5e55"},
                                               {SpanType::main, "The.Wandering.Earth"},
                                               {SpanType::releaseGroup, "GRP"}});
    EXPECT_EQ(site.title, "The Wandering Earth");
    EXPECT_EQ(site.releaseGroup, "GRP");
    EXPECT_EQ(site.releaseGroups, (std::vector<std::string>{"GRP"}));
    EXPECT_EQ(site.audioLanguages, (std::vector<std::string>{"zho", "cmn"}));
    EXPECT_EQ(site.subtitleLanguages, (std::vector<std::string>{"zho"}));
    // A leading bracket without an address keeps its title.
    EXPECT_EQ(mapped("[\u756a\u7ec4] 01", {{SpanType::main, "\u756a\u7ec4"}}).title, "\u756a\u7ec4");

    const ReleaseInfo latinPieces =
        mapped("City of Bones by Cassandra Clare",
               {{SpanType::main, "City of Bones"}, {SpanType::main, "by Cassandra Clare"}});
    EXPECT_EQ(latinPieces.title, "City of Bones");
}

struct ScanCase {
    std::string_view name;
    std::int32_t season;
    std::int32_t episode;
    std::string_view seasonText;
    std::string_view episodeText;
};

// Names whose marker the segmenter left without a span: the whole-name scan
// reads it, with the origin's text taken from the name.
TEST(NameFamilies, TheWholeNameScanReadsMoreMarkerForms) {
    const ScanCase cases[] = {
        {"ShowS2.E45.720p", 2, 45, "S2", "E45"},  // glued to the title, in capitals
        {"Yu-Gi-Oh 3x089 - Awakening", 3, 89, "3", "089"},
        {"Series_Title_-_1x1_-_Live", 1, 1, "1", "1"},
        {"Series - 2016x231", 2016, 231, "2016", "231"},
        {"Klonov.3.sezon.22.seria.iz.22.XviD", 3, 22, "3.sezon", "22.seria"},
        {"Show Temporada 2 Capitulo 5 HDTV", 2, 5, "Temporada 2", "Capitulo 5"},
        {"Sons of Anarchy Sn4 Ep14 HD-TV", 4, 14, "Sn4", "Ep14"},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info = mapped(c.name, {{SpanType::main, c.name.substr(0, 4)}});
        EXPECT_EQ(info.season, c.season);
        EXPECT_EQ(info.episode, c.episode);
        const FieldOrigin* season = nullptr;
        const FieldOrigin* episode = nullptr;
        for (const FieldOrigin& o : info.origins) {
            if (o.field == Field::season) season = &o;
            if (o.field == Field::episode) episode = &o;
        }
        ASSERT_NE(season, nullptr);
        ASSERT_NE(episode, nullptr);
        EXPECT_EQ(season->text, c.seasonText);
        EXPECT_EQ(episode->text, c.episodeText);
        EXPECT_FLOAT_EQ(season->confidence, 1.0f);
    }
    // The scan skips its patterns when an ASCII name has no "s" before a digit
    // and no digit, "x", digit; any case of those letters still reads, and a
    // name with other characters is always matched in full (the long s
    // matches "s" without case).
    const ScanCase skippedOnlyWhenAbsent[] = {
        {"Show.s01e02.720p", 1, 2, "s01", "e02"},
        {"Show 2X05 Title", 2, 5, "2", "05"},
        {"Show.\xC5\xBF"
         "03e04",
         3, 4,
         "\xC5\xBF"
         "03",
         "e04"},
    };
    for (const ScanCase& c : skippedOnlyWhenAbsent) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info = mapped(c.name, {{SpanType::main, c.name.substr(0, 4)}});
        EXPECT_EQ(info.season, c.season);
        EXPECT_EQ(info.episode, c.episode);
    }
    // A worded run of episodes is read whole.
    const std::string_view russian =
        "\u0421\u0435\u0440\u0438\u0430\u043b (2 \u0441\u0435\u0437\u043e\u043d: 1-10 "
        "\u0441\u0435\u0440\u0438\u0438 \u0438\u0437 10) WEB-DL";
    const ReleaseInfo run = mapped(russian, {{SpanType::main, russian.substr(0, 12)}});
    EXPECT_EQ(run.season, 2);
    EXPECT_EQ(run.episode, 1);
    EXPECT_EQ(run.episodeEnd, 10);
    EXPECT_EQ(run.episodeCount, 10);
    // Frame sizes, lower-case glued letters and a lone season word read nothing.
    for (std::string_view name :
         {"Movie 1920x1080 x264", "Movie 720x480", "Movie 2048x858", "Shows01e02", "Show Season 2 720p"}) {
        SCOPED_TRACE(std::string(name));
        const ReleaseInfo info = mapped(name, {{SpanType::main, name.substr(0, 4)}});
        EXPECT_FALSE(info.episode.has_value());
    }
}

// Real names the labels could not read before: the spans are those the corpus
// aligner now places, and the values those the names' test suites state.
struct RealNameNumberingCase {
    std::string_view name;
    std::vector<Piece> spans;
    std::optional<std::int32_t> season;
    std::optional<std::int32_t> episode;
    std::optional<std::int32_t> episodeEnd;
};

TEST(NameFamilies, EpisodesWrittenWithPartsCountsAndLongNumbers) {
    const RealNameNumberingCase cases[] = {
        {"Show.S01E02-E03.720p",
         {{SpanType::main, "Show"}, {SpanType::episodeMarker, "S01E02-E03"}},
         1,
         2,
         3},
        {"The Series And the Show - S42 E10591 - 2015-01-27",
         {{SpanType::main, "The Series And the Show"}, {SpanType::episodeMarker, "S42 E10591"}},
         42,
         10591,
         {}},
        {"The Series And The Code - S42 Ep10688 - Ep10692",
         {{SpanType::main, "The Series And The Code"},
          {SpanType::seasonMarker, "S42"},
          {SpanType::episodeMarker, "Ep10688 - Ep10692"}},
         42,
         10688,
         10692},
        {"App.Made.in.Canada.Part.Two.720p.HDTV",
         {{SpanType::main, "App.Made.in.Canada"}, {SpanType::episodeMarker, "Part.Two"}},
         {},
         2,
         {}},
        {"Test.Pt.I.720p-FlexGet", {{SpanType::main, "Test"}, {SpanType::episodeMarker, "Pt.I"}}, {}, 1, {}},
        {"Das Boot Miniseries Cd2 Of 3.avi",
         {{SpanType::main, "Das Boot Miniseries"}, {SpanType::episodeMarker, "Cd2 Of 3"}},
         {},
         2,
         {}},
        {"Prehistoric park.3iz6.Supercroc.DVDRip",
         {{SpanType::main, "Prehistoric park"}, {SpanType::episodeMarker, "3iz6"}},
         {},
         3,
         {}},
        {"All of Us Are Dead . 2022 . S01 EP #1.2.mkv",
         {{SpanType::main, "All of Us Are Dead"},
          {SpanType::seasonMarker, "S01"},
          {SpanType::episodeMarker, "EP #1.2"}},
         1,
         2,
         {}},
    };
    for (const RealNameNumberingCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info = mapped(c.name, c.spans);
        EXPECT_EQ(info.season, c.season);
        EXPECT_EQ(info.episode, c.episode);
        EXPECT_EQ(info.episodeEnd, c.episodeEnd);
    }
}

// A year used as a season, cut by the segmenter from its episode: the season
// span reads the episode after it rather than splitting the year.
TEST(NameFamilies, AYearSeasonCutFromItsEpisode) {
    const ReleaseInfo cut = mapped("Show/S2023E05.mkv", {{SpanType::main, "Show"},
                                                         {SpanType::seasonEpisodeMarker, "S2023"},
                                                         {SpanType::episodeMarker, "E05"}});
    EXPECT_EQ(cut.season, 2023);
    EXPECT_EQ(cut.episode, 5);
    EXPECT_FALSE(cut.episodeEnd.has_value());
    // The same for a short season before a run of episodes.
    const ReleaseInfo run = mapped("Show.S01E01-E03.1080p", {{SpanType::main, "Show"},
                                                             {SpanType::seasonEpisodeMarker, "S01"},
                                                             {SpanType::episodeMarker, "E01-E03"}});
    EXPECT_EQ(run.season, 1);
    EXPECT_EQ(run.episode, 1);
    EXPECT_EQ(run.episodeEnd, 3);
    // A whole four-digit-season marker typed as a year is still the marker.
    const ReleaseInfo asYear =
        mapped("Anime - S2010E994 [2010-02-28]",
               {{SpanType::main, "Anime"}, {SpanType::year, "S2010E994"}, {SpanType::year, "2010-02-28"}});
    EXPECT_EQ(asYear.season, 2010);
    EXPECT_EQ(asYear.episode, 994);
    EXPECT_EQ(isoOf(asYear.airDate), "2010-02-28");
    // So is its season alone before the episode; a year season is also the year.
    const ReleaseInfo seasonAsYear =
        mapped("Show.Name.S2016E17.720p",
               {{SpanType::main, "Show.Name"}, {SpanType::year, "S2016"}, {SpanType::episodeMarker, "E17"}});
    EXPECT_EQ(seasonAsYear.season, 2016);
    EXPECT_EQ(seasonAsYear.episode, 17);
    EXPECT_EQ(seasonAsYear.year, 2016);
    // Without an episode right after it, S0615 keeps the digit rule: season 6, episode 15.
    const ReleaseInfo digits = mapped("Show S0615 720p", {{SpanType::seasonEpisodeMarker, "S0615"}});
    EXPECT_EQ(digits.season, 6);
    EXPECT_EQ(digits.episode, 15);
}

TEST(NameFamilies, SourcesAndRegionalSubtitlesOfRealNames) {
    struct SourceCase {
        std::string_view name;
        std::string_view token;
        SourceKind source;
    };
    const SourceCase sources[] = {
        {"The.Shape.of.Water.2017.DVDScr.XVID.AC3.HQ.Hive-CM8", "DVDScr", SourceKind::screener},
        {"Movie Name (2022) 1080p HQCAM ENG x264 AAC - QRips", "HQCAM", SourceKind::cam},
        {"Movie.Name.2024.NEWCAM.1080p.HEVC.AC3.English-RypS", "NEWCAM", SourceKind::cam},
        {"The.Series.S01E04.German.DL.NetflixUHD.x264", "NetflixUHD", SourceKind::webDl},
        {"Series.Title.1x04.ITA.WEBMux.x264-NovaRip", "WEBMux", SourceKind::webRip},
        {"Movie.Name.2021.1080p.BDLight.x265-AVCDVD", "BDLight", SourceKind::bluRay},
    };
    for (const SourceCase& c : sources) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(mapped(c.name, {{SpanType::sourceType, c.token}}).source, c.source);
    }
    struct SubtitleCase {
        std::string_view name;
        std::string_view token;
        std::vector<std::string> subtitles;
    };
    const SubtitleCase subtitles[] = {
        {"Svein.Og.Rotta.NORSK.Nordic.Subs.2006", "Nordic.Subs", {"nor", "dan", "fin", "swe"}},
        {"Yes.Man.Dk-Subs.2009.dingel", "Dk-Subs", {"dan"}},
        {"Lone Wolf and Cub 6 movies - legendas BR", "legendas BR", {"por"}},
        {"Superman I - O Filme 1978 Leg. BR - Mkv 1280x528", "Leg. BR", {"por"}},
    };
    for (const SubtitleCase& c : subtitles) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(mapped(c.name, {{SpanType::subtitleLanguage, c.token}}).subtitleLanguages, c.subtitles);
    }
}

}  // namespace

TEST(NameFamilies, SpansGluedAcrossTheDashesOfASlugAreSplit) {
    struct Case {
        std::string_view name;
        std::vector<Piece> pieces;
        std::optional<std::int32_t> year;
        std::optional<std::int32_t> season;
        std::optional<std::int32_t> episode;
        ResolutionTier resolution;
    };
    const Case cases[] = {
        {"the-last-of-us-s01e03-1080p-web",
         {{SpanType::main, "the-last-of-us"}, {SpanType::seasonEpisodeMarker, "s01e03-1080p"}},
         {}, 1, 3, ResolutionTier::p1080},
        {"spider-man-no-way-home-2021-1080p-webrip",
         {{SpanType::main, "spider-man-no-way-home"}, {SpanType::resolution, "2021-1080p"}},
         2021, {}, {}, ResolutionTier::p1080},
        {"kimetsu-no-yaiba-episode-25-720p.mp4",
         {{SpanType::main, "kimetsu-no-yaiba"}, {SpanType::episodeMarker, "episode-25-720p"}},
         {}, {}, 25, ResolutionTier::p720},
        // Typed as a year, the episode word and its number are the episode.
        {"one-piece-episode-1071-english-subbed-720p",
         {{SpanType::main, "one-piece"}, {SpanType::year, "episode-1071"}, {SpanType::resolution, "720p"}},
         {}, {}, 1071, ResolutionTier::p720},
        // A title may end in a frame size of its own; a resolution span that
        // holds no year is read whole.
        {"Area-720p.2019", {{SpanType::main, "Area-720p"}, {SpanType::year, "2019"}}, 2019, {}, {},
         ResolutionTier::none},
        {"Show.HDTV-720p", {{SpanType::main, "Show"}, {SpanType::resolution, "HDTV-720p"}}, {}, {}, {},
         ResolutionTier::p720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info = mapped(c.name, c.pieces);
        EXPECT_EQ(info.year, c.year);
        EXPECT_EQ(info.season, c.season);
        EXPECT_EQ(info.episode.has_value() ? info.episode : info.absoluteEpisode, c.episode);
        EXPECT_FALSE(info.episodeEnd.has_value() || info.absoluteEpisodeEnd.has_value());
        EXPECT_EQ(info.screenSize, c.resolution);
    }
    // The split pieces keep the bytes they came from.
    const ReleaseInfo info = mapped("the-last-of-us-s01e03-1080p-web",
                                    {{SpanType::seasonEpisodeMarker, "s01e03-1080p"}});
    for (const FieldOrigin& origin : info.origins) {
        if (origin.field == Field::quality) {
            EXPECT_EQ(origin.text, "1080p");
        }
    }
}

TEST(NameFamilies, StrayTagsWhereTitlesAndExtensionsGo) {
    // An audio codec as the last word of a video release is its audio codec.
    const ReleaseInfo gotham = mapped("Gotham.S01E05.Viper.WEB-DL.x264.AAC",
                                      {{SpanType::main, "Gotham"}, {SpanType::seasonEpisodeMarker, "S01E05"},
                                       {SpanType::sourceType, "WEB-DL"}, {SpanType::codec, "x264"},
                                       {SpanType::fileExtension, "AAC"}});
    EXPECT_EQ(gotham.audioCodec, "AAC");
    EXPECT_EQ(gotham.container, "");
    EXPECT_NE(gotham.medium, MediumKind::music);
    // Without a video source or codec it stays an audio file's container.
    const ReleaseInfo song = mapped("Artist - Song.aac", {{SpanType::main, "Artist - Song"},
                                                          {SpanType::fileExtension, "aac"}});
    EXPECT_EQ(song.container, "aac");
    EXPECT_EQ(song.audioCodec, "");

    struct Case {
        std::string_view name;
        std::vector<Piece> pieces;
        std::string_view title;
        std::string_view episodeTitle;
    };
    const Case cases[] = {
        {"Jurassic.World.Dominion.CUSTOM.EXTENDED.2022",
         {{SpanType::main, "Jurassic.World.Dominion.CUSTOM"}, {SpanType::edition, "EXTENDED"}},
         "Jurassic World Dominion", ""},
        {"Top.Gun.Maverick.2022.CUSTOM.EXTENDED",
         {{SpanType::main, "Top.Gun.Maverick"}, {SpanType::year, "2022"}, {SpanType::episodeTitle, "CUSTOM"}},
         "Top Gun Maverick", ""},
        {"Grimm.INTEGRAL.MULTI", {{SpanType::main, "Grimm.INTEGRAL"}}, "Grimm", ""},
        {"UFC.300.PPV.1080p", {{SpanType::main, "UFC.300.PPV"}}, "UFC 300", ""},
        {"[G] Shingeki no Kyojin - TV Vol.01-06", {{SpanType::main, "Shingeki no Kyojin - TV"}}, "Shingeki no Kyojin",
         ""},
        // Written as words, or alone, they are titles.
        {"The.Custom.2019", {{SpanType::main, "The.Custom"}}, "The Custom", ""},
        {"CUSTOM.2019", {{SpanType::main, "CUSTOM"}}, "CUSTOM", ""},
        // Pluses that end the title's last word are the title's.
        {"Notepad++ 8.6.4 x64", {{SpanType::main, "Notepad"}}, "Notepad++", ""},
        {"C++ Primer 5th Edition.pdf", {{SpanType::main, "C++ Primer"}}, "C++ Primer", ""},
        {"Show.1080p+720p", {{SpanType::main, "Show"}}, "Show", ""},
        // A parenthesis the title opens and the name closes after a comma.
        {"Bach - Goldberg Variations (Glenn Gould, 1981) [FLAC]",
         {{SpanType::main, "Bach - Goldberg Variations (Glenn Gould"}, {SpanType::year, "1981"}},
         "Bach - Goldberg Variations", ""},
        {"Title (Part 2) 2019", {{SpanType::main, "Title (Part 2)"}}, "Title (Part 2)", ""},
        // A title of an article alone goes on with the edition words after it.
        {"The.Director's.Cut.2015.1080p", {{SpanType::main, "The"}, {SpanType::edition, "Director's.Cut"}},
         "The Director's Cut", ""},
        // Scene music tags a dashed title ran into, and a bracket glued to a
        // title that the span stops before the close of.
        {"Kid_Cudi-Entergalactic-24BIT-WEBFLAC-2022-NACHOS", {{SpanType::main, "Kid_Cudi-Entergalactic-24BIT-WEBFLAC"}},
         "Kid Cudi-Entergalactic", ""},
        {"Charlottes-Web-2006-GRP", {{SpanType::main, "Charlottes-Web"}}, "Charlottes-Web", ""},
        {"The Weeknd - The Hills - Single[iTunes Plus AAC M4A]",
         {{SpanType::main, "The Weeknd - The Hills - Single[iTunes Plus AAC M4A"}}, "The Weeknd - The Hills - Single", ""},
        {"[G] Some Show [Anime] - 01", {{SpanType::main, "Some Show [Anime"}}, "Some Show [Anime]", ""},
        // Korean words typed as a season marker without the season word.
        {"\ub098\ub294 SOLO <\ub098\ub294 \uc194\ub85c>.E223",
         {{SpanType::seasonMarker, "\ub098\ub294"}, {SpanType::main, "SOLO"}},
         "\ub098\ub294 SOLO", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info = mapped(c.name, c.pieces);
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(info.episodeTitle, c.episodeTitle);
        EXPECT_FALSE(info.season.has_value());
    }
    // A number alone in its bracket typed as a resolution that no frame has
    // is the episode; a frame height there stays the resolution.
    const ReleaseInfo numbered = mapped("[GM-Team][\u6597\u7f57\u5927\u9646][2018][260][1080P]",
                                        {{SpanType::main, "\u6597\u7f57\u5927\u9646"}, {SpanType::year, "2018"},
                                         {SpanType::resolution, "260"}, {SpanType::resolution, "1080P"}});
    EXPECT_EQ(numbered.episode.has_value() ? numbered.episode : numbered.absoluteEpisode, 260);
    EXPECT_EQ(numbered.screenSize, ResolutionTier::p1080);
    const ReleaseInfo sized = mapped("[G] Show 01 [720]", {{SpanType::main, "Show"},
                                                           {SpanType::episodeMarker, "01"},
                                                           {SpanType::resolution, "720"}});
    EXPECT_EQ(sized.screenSize, ResolutionTier::p720);
}

TEST(NameFamilies, MarkersThatHoldATitleOrTooManySeasons) {
    // A part marker that starts the name and holds the title before it.
    const ReleaseInfo part = mapped("Chernobyl.Part.1.1080p.WEB", {{SpanType::episodeMarker, "Chernobyl.Part.1"},
                                                                   {SpanType::resolution, "1080p"}});
    EXPECT_EQ(part.title, "Chernobyl");
    EXPECT_EQ(part.episode, 1);
    // No show counts a hundred seasons: such a run is of episodes.
    const ReleaseInfo episodes =
        mapped("Dragon Ball Z Complete Series 1-291 Dual Audio",
               {{SpanType::main, "Dragon Ball Z"}, {SpanType::seasonMarker, "Complete Series 1-291"}});
    EXPECT_FALSE(episodes.season.has_value());
    EXPECT_EQ(episodes.episode, 1);
    EXPECT_EQ(episodes.episodeEnd, 291);
    const ReleaseInfo seasons =
        mapped("Show Season 1-8 Complete", {{SpanType::main, "Show"}, {SpanType::seasonMarker, "Season 1-8"}});
    EXPECT_EQ(seasons.season, 1);
    EXPECT_EQ(seasons.seasonEnd, 8);
    // A recap between two episodes, typed as the episode's title, is a special.
    const ReleaseInfo recap = mapped("[G] Slime Datta Ken - 48.5 (1080p)",
                                     {{SpanType::main, "Slime Datta Ken"}, {SpanType::episodeTitle, "48.5"}});
    EXPECT_TRUE(recap.special);
    EXPECT_EQ(recap.episodeTitle, "");
}

TEST(NameFamilies, AGroupBeforeAReposterTagAndAnEpisodeWordBeforeItsNumber) {
    // Typed "other" after the dash, the group still signs before a reposter's tag.
    const ReleaseInfo reposted = mapped("True Detective S02E04 720p HDTV x264-0SEC [GloDLS].mkv",
                                        {{SpanType::codec, "x264"}, {SpanType::other, "0SEC"},
                                         {SpanType::releaseGroup, "GloDLS"}});
    EXPECT_EQ(reposted.releaseGroup, "0SEC");
    // A group that signs in brackets after its uploader keeps the bracket.
    const ReleaseInfo signedAfter = mapped("Show S08E09.WEB-DL.x265-Qman[UTR]",
                                           {{SpanType::other, "Qman"}, {SpanType::releaseGroup, "UTR"}});
    EXPECT_EQ(signedAfter.releaseGroup, "UTR");
    // A frame size taken into a group span with dub codes after a bar.
    const ReleaseInfo dubbed = mapped("Title (2010) BDRip 1080p | D, P, A",
                                      {{SpanType::main, "Title"}, {SpanType::releaseGroup, "1080p | D, P, A"}});
    EXPECT_EQ(dubbed.screenSize, ResolutionTier::p1080);
    EXPECT_EQ(dubbed.releaseGroup, "");
    // The Russian trackers' voice-over codes after a bar: a Russian track in
    // a Cyrillic name, and no group or banner anywhere.
    const ReleaseInfo voiced = mapped("\u0422\u0440\u043e\u043d / TRON: Legacy (2010) 1080p | D | Open Matte",
                                      {{SpanType::main, "TRON: Legacy"}, {SpanType::siteBanner, "D"}});
    EXPECT_EQ(voiced.audioLanguages, std::vector<std::string>{"rus"});
    EXPECT_EQ(originCount(voiced, Field::siteBanner), 0);
    const ReleaseInfo latin = mapped("Movie (2010) 1080p | P | NewComers",
                                     {{SpanType::releaseGroup, "P"}, {SpanType::releaseGroup, "NewComers"}});
    EXPECT_EQ(latin.releaseGroup, "NewComers");
    EXPECT_TRUE(latin.audioLanguages.empty());
    const ReleaseInfo sized = mapped("Title 2010 1080p GRP", {{SpanType::releaseGroup, "1080p GRP"}});
    EXPECT_EQ(sized.screenSize, ResolutionTier::p1080);
    EXPECT_EQ(sized.releaseGroup, "GRP");

    const ReleaseInfo abbreviated = mapped("Star Trek DS9 Ep 2x03 The Siege",
                                           {{SpanType::main, "Star Trek DS9 Ep"}, {SpanType::seasonEpisodeMarker, "2x03"}});
    EXPECT_EQ(abbreviated.title, "Star Trek DS9");
    EXPECT_EQ(abbreviated.episode, 3);
    const ReleaseInfo movie = mapped("Star Wars Episode 1 The Phantom Menace 1999",
                                     {{SpanType::main, "Star Wars Episode 1"}, {SpanType::year, "1999"}});
    EXPECT_EQ(movie.title, "Star Wars Episode 1");
}

TEST(NameFamilies, FolderAndFileNamesAreNoGroupOrEpisode) {
    const ReleaseInfo folder = mapped("/somefoldername/[AnimeRG].Show.Name.-.462.[720p]",
                                      {{SpanType::releaseGroup, "somefoldername"},
                                       {SpanType::releaseGroup, "AnimeRG"},
                                       {SpanType::main, "Show.Name"},
                                       {SpanType::episodeMarker, "462"}});
    EXPECT_EQ(folder.releaseGroup, "AnimeRG");
    const ReleaseInfo file = mapped("Show - Temporada 2 [HDTV]\\Show 2x01 [desca202].mkv",
                                    {{SpanType::main, "Show"}, {SpanType::releaseGroup, "Show"},
                                     {SpanType::seasonEpisodeMarker, "2x01"}, {SpanType::releaseGroup, "desca202"}});
    EXPECT_EQ(file.releaseGroup, "desca202");
    // The title again in the file's name is no episode.
    const ReleaseInfo repeated = mapped("/series/9-1-1 (2018)/Season 05/9-1-1 (2018) (S05E06).mkv",
                                        {{SpanType::main, "9-1-1"}, {SpanType::episodeMarker, "9-1-1"},
                                         {SpanType::seasonEpisodeMarker, "S05E06"}});
    EXPECT_EQ(repeated.season, 5);
    EXPECT_EQ(repeated.episode, 6);
}

TEST(NameFamilies, BracketsOfChineseAndJapaneseReleases) {
    // "TV" before the episodes in one bracket is no group.
    const ReleaseInfo broadcast = mapped("[TV 01-12] \u67d0\u67d0 [1080p]",
                                         {{SpanType::releaseGroup, "TV"}, {SpanType::episodeMarker, "01-12"},
                                          {SpanType::main, "\u67d0\u67d0"}});
    EXPECT_EQ(broadcast.releaseGroup, "");
    EXPECT_EQ(broadcast.episode.has_value() ? broadcast.episode : broadcast.absoluteEpisode, 1);
    // A group span run over the close of its bracket ends there.
    const ReleaseInfo crossed =
        mapped("[Up to 21\u00b0C] \u836f\u5c4b / Kusuriya no Hitorigoto - 24",
               {{SpanType::releaseGroup, "Up to 21\u00b0C] \u836f\u5c4b"},
                {SpanType::main, "Kusuriya no Hitorigoto"},
                {SpanType::episodeMarker, "24"}});
    EXPECT_EQ(crossed.releaseGroup, "Up to 21\u00b0C");
    EXPECT_EQ(crossed.title, "Kusuriya no Hitorigoto");
    ASSERT_EQ(crossed.alternativeTitles.size(), 1u);
    EXPECT_EQ(crossed.alternativeTitles[0], "\u836f\u5c4b");
    // A fansub club typed as a subtitle language is the group, also after a
    // slash inside its bracket; the month of a broadcast season is no episode.
    const ReleaseInfo club = mapped("\u3010" "10\u6708/\u60a0\u54c8\u5b57\u5e55\u793e\u3011[Title][04][1080p]",
                                    {{SpanType::episodeMarker, "10\u6708"},
                                     {SpanType::subtitleLanguage, "\u60a0\u54c8\u5b57\u5e55\u793e"},
                                     {SpanType::main, "Title"}, {SpanType::episodeMarker, "04"}});
    EXPECT_EQ(club.releaseGroup, "\u60a0\u54c8\u5b57\u5e55\u793e");
    EXPECT_TRUE(club.subtitleLanguages.empty());
    EXPECT_EQ(club.episode.has_value() ? club.episode : club.absoluteEpisode, 4);
    // A source alone in its bracket is the source; a group's name that holds
    // a source word stays the group.
    const ReleaseInfo ripped = mapped("[TVRip] \u756a\u7d44 (1920x1080 x264 AAC).mp4",
                                      {{SpanType::releaseGroup, "TVRip"}, {SpanType::main, "\u756a\u7d44"}});
    EXPECT_EQ(ripped.source, SourceKind::hdtv);
    EXPECT_EQ(ripped.releaseGroup, "");
    const ReleaseInfo remuxer = mapped("[RandomRemux] Show - 01 [720p BD]",
                                       {{SpanType::releaseGroup, "RandomRemux"}, {SpanType::main, "Show"}});
    EXPECT_EQ(remuxer.releaseGroup, "RandomRemux");
    // Six digits after the title that make a date are the air date.
    const ReleaseInfo aired = mapped("[MBC] \ub180\uba74 \ubb50\ud558\ub2c8 240504 1080p",
                                     {{SpanType::main, "\ub180\uba74 \ubb50\ud558\ub2c8"},
                                      {SpanType::episodeMarker, "240504"}});
    EXPECT_EQ(isoOf(aired.airDate), "2024-05-04");
    EXPECT_FALSE(aired.episode.has_value() || aired.absoluteEpisode.has_value());
    // Korean title words with digits before a season marker's 시즌, and the air
    // date after the episode taken for a resolution.
    const ReleaseInfo variety = mapped("[KBS2] 1\ubc15 2\uc77c \uc2dc\uc98c4.E220.240421.1080p",
                                       {{SpanType::releaseGroup, "KBS2"},
                                        {SpanType::seasonMarker, "1\ubc15"},
                                        {SpanType::seasonMarker, "2\uc77c \uc2dc\uc98c4"},
                                        {SpanType::episodeMarker, "E220"},
                                        {SpanType::resolution, "240421"}});
    EXPECT_EQ(variety.title, "1\ubc15 2\uc77c");
    EXPECT_EQ(variety.season, 4);
    EXPECT_EQ(variety.episode, 220);
    EXPECT_EQ(isoOf(variety.airDate), "2024-04-21");
    // Digits before a syllable that counts episodes stay a marker.
    const ReleaseInfo counted = mapped("Show 3\ud654", {{SpanType::main, "Show"}, {SpanType::seasonMarker, "3\ud654"}});
    EXPECT_EQ(counted.title, "Show");
    // Mandarin or Cantonese spoken, then the subtitles, in one tag; also when
    // taken for a codec with a quality word glued before it.
    const ReleaseInfo spoken = mapped("\u7e41\u82b1 \u7b2c01\u96c6 \u56fd\u8bed\u4e2d\u5b57 1080P",
                                      {{SpanType::main, "\u7e41\u82b1"},
                                       {SpanType::subtitleLanguage, "\u56fd\u8bed\u4e2d\u5b57"}});
    EXPECT_EQ(spoken.audioLanguages, (std::vector<std::string>{"zho", "cmn"}));
    EXPECT_EQ(spoken.subtitleLanguages, std::vector<std::string>{"zho"});
    const ReleaseInfo asCodec = mapped("\u6ee1\u6c5f\u7ea2-2023_HD\u7ca4\u8bed\u4e2d\u5b57.mp4",
                                       {{SpanType::main, "\u6ee1\u6c5f\u7ea2"},
                                        {SpanType::codec, "HD\u7ca4\u8bed\u4e2d\u5b57"}});
    EXPECT_EQ(asCodec.audioLanguages, std::vector<std::string>{"yue"});
    EXPECT_EQ(asCodec.subtitleLanguages, std::vector<std::string>{"zho"});
    // After a site's bracket, a title run into BD and language words typed as a group.
    const ReleaseInfo site = mapped(
        "[\u7535\u5f71\u5929\u5802www.dy2018.com]\u6d41\u6d6a\u5730\u7403BD\u56fd\u8bed\u4e2d\u82f1\u53cc\u5b57.mkv",
        {{SpanType::siteBanner, "\u7535\u5f71\u5929\u5802www.dy2018.com"},
         {SpanType::releaseGroup, "\u6d41\u6d6a\u5730\u7403BD\u56fd\u8bed\u4e2d\u82f1\u53cc\u5b57"}});
    EXPECT_EQ(site.title, "\u6d41\u6d6a\u5730\u7403");
    EXPECT_EQ(site.source, SourceKind::bluRay);
    EXPECT_EQ(site.releaseGroup, "");
    EXPECT_EQ(site.subtitleLanguages, (std::vector<std::string>{"zho", "eng"}));
    // A season with its episodes after it in one marker.
    const ReleaseInfo season = mapped("\u9032\u6483 \u7b2c1\u671f TV 01-25 [BD 1080p]",
                                      {{SpanType::main, "\u9032\u6483"},
                                       {SpanType::seasonMarker, "\u7b2c1\u671f TV 01-25"}});
    EXPECT_EQ(season.season, 1);
    EXPECT_EQ(season.episode.has_value() ? season.episode : season.absoluteEpisode, 1);
    EXPECT_EQ(season.episodeEnd.has_value() ? season.episodeEnd : season.absoluteEpisodeEnd, 25);
}
