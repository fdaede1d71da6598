// The mapping of long-tail name forms from spans as the segmenter types them
// today: language tags typed loosely, old and local numbering, source words.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/mapping_fixture.hpp"

using namespace quorvanite;
using namespace mapping_fixture;

namespace {

using Codes = std::vector<std::string>;

// One row holds a full release name, the spans handed to the mapper for it, and both language
// lists it must produce. An empty list is a claim too: it says no language of that kind may come
// out.
struct LanguageCase {
    std::string_view name;
    // Order matters, because each piece is searched for from the end of the one before. In "Show
    // [Ita Eng Ac3 - Sub Ita Eng]" the first "Eng" lands at 10 and the second at 28, since "Sub
    // Ita" has moved the search past the spoken list.
    std::vector<Piece> pieces;
    Codes audio;
    // The order of the codes counts. For "Ger.Spa.Eng.Sub" the list is eng, spa, deu: the language
    // carrying the subtitle word comes first, then the ones before it, nearest first.
    Codes subtitles;
};

// The analyses are built by hand, so a row fixes exactly which span types the mapper sees. A
// span's type is only a starting point here: "ENG-SUB" arrives as audioLanguage, yet it must fill
// the subtitle list and leave the audio list empty.
TEST(LongTail, LanguageTagsTypedLoosely) {
    // Some rows differ only in text that no piece covers. "Port.BR", "Port.Royal" and "Port.BRA"
    // all hand over the single episodeTitle piece "Port", and only the first gives "por", so the
    // words after a piece are part of the input and can't be shortened freely.
    const LanguageCase cases[] = {
        // Subtitle tags typed as spoken languages or editions.
        {"Money.Heist.S02E04.ENG-SUB.720p", {{SpanType::audioLanguage, "ENG-SUB"}}, {}, {"eng"}},
        {"Show.S01E01.EngSub.1080p", {{SpanType::audioLanguage, "EngSub"}}, {}, {"eng"}},
        {"Film.2023.NapisyPL.1080p", {{SpanType::edition, "NapisyPL"}}, {}, {"pol"}},
        {"Film.2019.SUBITA.720p", {{SpanType::audioLanguage, "SUBITA"}}, {}, {"ita"}},
        // Languages right after such a tag go on with it; before it they are spoken.
        {"Show [Ita Eng Ac3 - Sub Ita Eng]",
         {{SpanType::audioLanguage, "Ita"},
          {SpanType::audioLanguage, "Eng"},
          {SpanType::audioLanguage, "Sub Ita"},
          {SpanType::audioLanguage, "Eng"}},
         {"ita", "eng"},
         {"ita", "eng"}},
        // A list closed by its subtitle word with the list's separator is all subtitles.
        {"Show.S33E39.Ger.Spa.Eng.Sub.AAC",
         {{SpanType::audioLanguage, "Ger"},
          {SpanType::audioLanguage, "Spa"},
          {SpanType::subtitleLanguage, "Eng.Sub"}},
         {},
         {"eng", "spa", "deu"}},
        {"Film.2019.ITA.ENG-SUB.720p",
         {{SpanType::audioLanguage, "ITA"}, {SpanType::subtitleLanguage, "ENG-SUB"}},
         {"ita"},
         {"eng"}},
        // Dub and voice-over words keep a tag spoken.
        {"Film.2021.ENG.DUB.1080p", {{SpanType::audioLanguage, "ENG.DUB"}}, {"eng"}, {}},
        {"Film.2018.DubbingPL.1080p", {{SpanType::edition, "DubbingPL"}}, {"pol"}, {}},
        {"Film.2021.LekPL.720p", {{SpanType::edition, "LekPL"}}, {"pol"}, {}},
        // Brazilian Portuguese cut in two; "Port" alone, or before other words, is no language.
        {"Film.1998.Port.BR.720p",
         {{SpanType::audioLanguage, "Port"}, {SpanType::audioLanguage, "BR"}},
         {"por"},
         {}},
        {"Show.S02E01.Port.BR.1080p", {{SpanType::episodeTitle, "Port"}}, {"por"}, {}},
        {"Show.S02E01.Port.Royal.1080p", {{SpanType::episodeTitle, "Port"}}, {}, {}},
        {"Show.S02E01.Port.BRA.1080p", {{SpanType::episodeTitle, "Port"}}, {}, {}},
        // A language's whole name typed as a source; other words stay unread.
        {"Film 2022 \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac 1080p",
         {{SpanType::sourceType, "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"}},
         {"ell"},
         {}},
        {"Film.2020.Cinema.1080p", {{SpanType::sourceType, "Cinema"}}, {}, {}},
    };
    // The checks in this loop are EXPECT rather than ASSERT, so a failing row doesn't hide the
    // rows after it, and the streamed name tells which row failed.
    for (const LanguageCase& c : cases) {
        const ReleaseInfo info = mapped(c.name, c.pieces);
        // Comparing whole vectors checks number, order and spelling at once, so a duplicate code
        // fails just as a missing one does.
        EXPECT_EQ(info.audioLanguages, c.audio) << c.name;
        EXPECT_EQ(info.subtitleLanguages, c.subtitles) << c.name;
    }
}

// Language and group stand side by side because the last word of a name can be read as either. A
// row states which reading wins and what is left for the other.
struct SubtitleFileCase {
    std::string_view name;
    std::vector<Piece> pieces;
    Codes subtitles;
    // Empty means that no group may remain. "Hant" and "heb" are handed over as releaseGroup
    // pieces, and in the .ass and .srt rows they have to leave this field once they are read as
    // part of a language tag.
    std::string_view group;
};

// The extension settles the reading: "heb" before .srt becomes the subtitle language with no
// group, while "heb" before .mkv stays the group and gives no language.
TEST(LongTail, SubtitleFilesStateTheirLanguageBeforeTheExtension) {
    // In the "zh-Hans", "Dan-SDH" and "pt-BR" rows no piece covers the language, so it has to be
    // read from the name itself, just before the extension. With "GRP.Dan-SDH.srt" the result is
    // "dan", and the group "GRP" before it is kept.
    const SubtitleFileCase cases[] = {
        {"Show.S03E07.1080p.WEB.zh-Hant.ass",
         {{SpanType::releaseGroup, "Hant"}, {SpanType::fileExtension, "ass"}},
         {"zho"},
         ""},
        {"Show.S01E01.zh-Hans.srt", {{SpanType::fileExtension, "srt"}}, {"zho"}, ""},
        {"Movie.2019.1080p.WEB-DL_[heb].srt",
         {{SpanType::releaseGroup, "heb"}, {SpanType::fileExtension, "srt"}},
         {"heb"},
         ""},
        {"Movie.2019.BluRay.x264-GRP.Dan-SDH.srt",
         {{SpanType::releaseGroup, "GRP"}, {SpanType::fileExtension, "srt"}},
         {"dan"},
         "GRP"},
        {"Movie.2019.BluRay.x264-GRP.pt-BR.srt",
         {{SpanType::releaseGroup, "GRP"}, {SpanType::fileExtension, "srt"}},
         {"por"},
         "GRP"},
        // Only subtitle files: a video's last word is its group.
        {"Movie.2019.BluRay.x264-heb.mkv",
         {{SpanType::releaseGroup, "heb"}, {SpanType::fileExtension, "mkv"}},
         {},
         "heb"},
        // A group that is no language code stays.
        {"Movie.2019.BluRay.x264-GRP.srt",
         {{SpanType::releaseGroup, "GRP"}, {SpanType::fileExtension, "srt"}},
         {},
         "GRP"},
    };
    for (const SubtitleFileCase& c : cases) {
        const ReleaseInfo info = mapped(c.name, c.pieces);
        EXPECT_EQ(info.subtitleLanguages, c.subtitles) << c.name;
        // Checked together with the language, this catches a word that is counted twice, once as
        // the language and once as the group.
        EXPECT_EQ(info.releaseGroup, c.group) << c.name;
    }
}

// The empty optionals are expectations, not fields left unchecked: {} requires that the mapper
// found no such number. A new row therefore has to state all five numbers.
struct NumberingCase {
    std::string_view name;
    std::vector<Piece> pieces;
    std::string_view title;
    std::optional<std::int32_t> season;
    // Set just for a run of seasons. "Season 1 - 4" gives season 1 and seasonEnd 4, with no
    // episode.
    std::optional<std::int32_t> seasonEnd;
    std::optional<std::int32_t> episode;
    // The last episode of a run. "S02 05-06" gives season 2, episode 5 and episodeEnd 6, while a
    // single episode leaves this empty instead of repeating its number.
    std::optional<std::int32_t> episodeEnd;
    // A year can come from its own piece or from the tail of a season marker, as in "S2.03.2019".
    // In the two names with "(2011)" no piece covers the year, and the rows expect none.
    std::optional<std::int32_t> year;
};

// What follows the season number decides between an episode and a run of seasons. "Season 3 - 04"
// is season 3, episode 4, while "Season 1 - 4" and "Season 1 - 10" are runs, so two digits alone
// don't make an episode; the 04 differs from the 10 by its leading zero.
TEST(LongTail, OldAndLocalNumbering) {
    // Several rows share a form and differ in one condition, so they should be changed together.
    // "04-07" is season 4, episode 7 after a Cyrillic title, but episodes 4 to 7 after "Show";
    // "01-12" in brackets is a run even after the Cyrillic title. Likewise "2.03" alone in its
    // bracket is season 2, episode 3, while "48.5" after a dash is just episode 48.
    const NumberingCase cases[] = {
        // A season marker that runs on into its episode, a run or a year.
        {"[Erai-raws] Kimetsu no Yaiba Season 3 - 04 [1080p]",
         {{SpanType::main, "Kimetsu no Yaiba"}, {SpanType::seasonMarker, "Season 3 - 04"}},
         "Kimetsu no Yaiba",
         3,
         {},
         4,
         {},
         {}},
        {"Show S02 05-06 2021 1080p",
         {{SpanType::main, "Show"}, {SpanType::seasonMarker, "S02 05-06"}, {SpanType::year, "2021"}},
         "Show",
         2,
         {},
         5,
         6,
         2021},
        {"Show.S1.05.2019.1080p",
         {{SpanType::main, "Show"}, {SpanType::seasonMarker, "S1.05"}, {SpanType::year, "2019"}},
         "Show",
         1,
         {},
         5,
         {},
         2019},
        {"Dark.S2.03.2019.720p",
         {{SpanType::main, "Dark"}, {SpanType::seasonMarker, "S2.03.2019"}},
         "Dark",
         2,
         {},
         3,
         {},
         2019},
        // Runs of seasons stay runs.
        {"Coupling Season 1 - 4 Complete",
         {{SpanType::main, "Coupling"}, {SpanType::seasonMarker, "Season 1 - 4"}},
         "Coupling",
         1,
         4,
         {},
         {},
         {}},
        {"Show Season 1 - 10 Complete",
         {{SpanType::main, "Show"}, {SpanType::seasonMarker, "Season 1 - 10"}},
         "Show",
         1,
         10,
         {},
         {},
         {}},
        {"Show S1-3 720p",
         {{SpanType::main, "Show"}, {SpanType::seasonMarker, "S1-3"}},
         "Show",
         1,
         3,
         {},
         {},
         {}},
        // Alone in its bracket, a season, a dot and a two-digit episode.
        {"[2.03] Name.avi",
         {{SpanType::episodeMarker, "2.03"}, {SpanType::main, "Name"}},
         "Name",
         2,
         {},
         3,
         {},
         {}},
        {"Show - 48.5 [720p]",
         {{SpanType::main, "Show"}, {SpanType::episodeMarker, "48.5"}},
         "Show",
         {},
         {},
         48,
         {},
         {}},
        // The Russian season and episode, unless bracketed or counted.
        {"\u0421\u0432\u0430\u0442\u044b 04-07 (2011) DVDRip.avi",
         {{SpanType::main, "\u0421\u0432\u0430\u0442\u044b"}, {SpanType::episodeMarker, "04-07"}},
         "\u0421\u0432\u0430\u0442\u044b",
         4,
         {},
         7,
         {},
         {}},
        {"\u0421\u0432\u0430\u0442\u044b [01-12]",
         {{SpanType::main, "\u0421\u0432\u0430\u0442\u044b"}, {SpanType::episodeMarker, "01-12"}},
         "\u0421\u0432\u0430\u0442\u044b",
         {},
         {},
         1,
         12,
         {}},
        {"Show 04-07 (2011) DVDRip.avi",
         {{SpanType::main, "Show"}, {SpanType::episodeMarker, "04-07"}},
         "Show",
         {},
         {},
         4,
         7,
         {}},
        // Episodes out so far, and the season tag in parentheses.
        {"\u0428\u043e\u0443 \u0422\u0412-3 [08 \u0438\u0437 12]",
         {{SpanType::main, "\u0428\u043e\u0443 \u0422\u0412-3"}, {SpanType::episodeMarker, "08"}},
         "\u0428\u043e\u0443",
         3,
         {},
         1,
         8,
         {}},
        {"\u041a\u043b\u0438\u043d\u043e\u043a (\u0422\u0412-1) / Blade [TV] [26 \u0438\u0437 26]",
         {{SpanType::alt, "\u041a\u043b\u0438\u043d\u043e\u043a (\u0422\u0412-1)"},
          {SpanType::main, "Blade"},
          {SpanType::episodeMarker, "26"}},
         "Blade",
         1,
         {},
         1,
         26,
         {}},
        // A Roman numeral between an anime title and a bare episode number.
        {"[Group] Overlord IV - 07 [1080p]",
         {{SpanType::main, "Overlord IV"}, {SpanType::episodeMarker, "07"}},
         "Overlord",
         4,
         {},
         7,
         {},
         {}},
        {"[Sub] Kaguya-sama III [04][1080p]",
         {{SpanType::main, "Kaguya-sama III"}, {SpanType::episodeMarker, "04"}},
         "Kaguya-sama",
         3,
         {},
         4,
         {},
         {}},
        {"Index III - Episode 5 (1080p)",
         {{SpanType::main, "Index III"}, {SpanType::episodeMarker, "Episode 5"}},
         "Index III",
         {},
         {},
         5,
         {},
         {}},
        // Digits glued by a dash to the title's first word, with the episode later.
        {"05-Kanji Title 22 [ABCD1234].avi",
         {{SpanType::episodeMarker, "05"}, {SpanType::main, "Kanji Title"}, {SpanType::episodeMarker, "22"}},
         "05-Kanji Title",
         {},
         {},
         22,
         {},
         {}},
        {"05-Intro.mkv",
         {{SpanType::episodeMarker, "05"}, {SpanType::main, "Intro"}},
         "Intro",
         {},
         {},
         5,
         {},
         {}},
        {"Rocky IV 1985 1080p",
         {{SpanType::main, "Rocky IV"}, {SpanType::year, "1985"}},
         "Rocky IV",
         {},
         {},
         {},
         {},
         1985},
    };
    for (const NumberingCase& c : cases) {
        const ReleaseInfo info = mapped(c.name, c.pieces);
        // The title is checked with the numbers because a numeral may move between them. "Overlord
        // IV - 07" gives "Overlord" and season 4, but "Index III - Episode 5" and "Rocky IV 1985"
        // keep their numeral and have no season.
        EXPECT_EQ(info.title, c.title) << c.name;
        // An empty optional equals only another empty one, so a season mapped as 0 fails a row
        // that expects none.
        EXPECT_EQ(info.season, c.season) << c.name;
        EXPECT_EQ(info.seasonEnd, c.seasonEnd) << c.name;
        // With two episode pieces the later one can win. In "05-Kanji Title 22" the episode is 22
        // and "05-" goes back to the title, whereas "05-Intro" has no later number and stays
        // episode 5.
        EXPECT_EQ(info.episode, c.episode) << c.name;
        // The end may lie outside the text that was typed as an episode. For the Cyrillic "[08 ...
        // 12]" row the piece is just "08", and the words after it turn the result into episodes 1
        // to 8.
        EXPECT_EQ(info.episodeEnd, c.episodeEnd) << c.name;
        EXPECT_EQ(info.year, c.year) << c.name;
    }
}

// A row has one expected source however many source pieces it hands over, so two halves have to be
// merged into a single kind.
struct SourceCase {
    std::string_view name;
    std::vector<Piece> pieces;
    SourceKind source;
};

// A source word cut at its dash arrives as two spans, and the first half may even have another
// type: "SAT" comes as audioLanguage and "Rip" as sourceType, and together they mean hdtv. "Web"
// and "Rip" join into webRip in the same way.
TEST(LongTail, SourceWordsCutAtTheirDashOrWrittenTheLocalWay) {
    // The last two rows mark the limits of joining. In "HDTV.DVD-Rip" the half "DVD" is in no
    // piece, and the HDTV stated earlier is kept. In "H264BR-Rip" the "BR" is stuck to "H264", so
    // "Rip" stands alone and the source is none.
    const SourceCase cases[] = {
        {"Film.2016.SAT-Rip.avi",
         {{SpanType::audioLanguage, "SAT"}, {SpanType::sourceType, "Rip"}},
         SourceKind::hdtv},
        {"Movie.2019.BR-Screener.XviD",
         {{SpanType::sourceType, "BR"}, {SpanType::sourceType, "Screener"}},
         SourceKind::screener},
        {"Movie.2019.Web-Rip.x264",
         {{SpanType::sourceType, "Web"}, {SpanType::sourceType, "Rip"}},
         SourceKind::webRip},
        {"Movie.2001.PDVDRip.XviD", {{SpanType::sourceType, "PDVDRip"}}, SourceKind::screener},
        {"Movie.2020.WEB-DLRip.XviD", {{SpanType::sourceType, "WEB-DLRip"}}, SourceKind::webRip},
        // Another source stated before stays; a word glued without a gap is no half.
        {"Movie.HDTV.DVD-Rip",
         {{SpanType::sourceType, "HDTV"}, {SpanType::sourceType, "Rip"}},
         SourceKind::hdtv},
        {"Movie.2019.H264BR-Rip", {{SpanType::sourceType, "Rip"}}, SourceKind::none},
    };
    for (const SourceCase& c : cases) {
        EXPECT_EQ(mapped(c.name, c.pieces).source, c.source) << c.name;
    }
}

// This row has no field for the year, the languages or the episode title; results of that kind are
// checked one by one after the loop.
struct BroadcastCase {
    std::string_view name;
    std::vector<Piece> pieces;
    std::string_view title;
    std::optional<std::int32_t> episode;
    std::string_view airDate;  // yyyy-mm-dd, or empty
    // Here none means that no frame height may be reported, even when a number that looks like one
    // is in the name.
    ResolutionTier resolution;
    std::string_view group;
};

// A recording stamp arrives typed as a year and is split into a date and a time: 202405061830 is
// 2024-05-06 at 18:30. 202405062975 would be 29:75, so that row expects no date at all.
TEST(LongTail, BroadcastRecordingsSitesAndDubStudios) {
    // The two bracketed heights depend on whether another episode is present. [2160] is followed
    // by "TV 08", so it becomes the resolution and 8 the episode; [1080] is the only number in its
    // name, so it stays episode 1080 and the resolution is none.
    const BroadcastCase cases[] = {
        {"202405061830_\u756a\u7d44 #12 [\u5b57]_NHK.ts",
         {{SpanType::year, "202405061830"},
          {SpanType::main, "\u756a\u7d44"},
          {SpanType::episodeMarker, "12"}},
         "\u756a\u7d44",
         12,
         "2024-05-06",
         ResolutionTier::none,
         ""},
        // The channel after the stamp's dash is no group.
        {"\u756a\u7d44 #12 [202405061830-\u5c40\u540d]B.ts",
         {{SpanType::main, "\u756a\u7d44"},
          {SpanType::episodeMarker, "12"},
          {SpanType::year, "202405061830"},
          {SpanType::releaseGroup, "\u5c40\u540d"}},
         "\u756a\u7d44",
         12,
         "2024-05-06",
         ResolutionTier::none,
         ""},
        // Not a time of day: no stamp.
        {"Show 202405062975",
         {{SpanType::main, "Show"}, {SpanType::year, "202405062975"}},
         "Show",
         {},
         "",
         ResolutionTier::none,
         ""},
        // A frame height in brackets before the episode's bracket; the web group signing the last bracket.
        {"[Title][English Title][2023][WEB-DL][2160][TV Series][TV 08][SiteWEB]",
         {{SpanType::releaseGroup, "Title"},
          {SpanType::main, "English Title"},
          {SpanType::year, "2023"},
          {SpanType::episodeMarker, "2160"},
          {SpanType::seasonEpisodeMarker, "TV 08"},
          {SpanType::releaseGroup, "SiteWEB"}},
         "English Title",
         8,
         "",
         ResolutionTier::p2160,
         "SiteWEB"},
        {"[Group][Title][1080]",
         {{SpanType::releaseGroup, "Group"}, {SpanType::main, "Title"}, {SpanType::episodeMarker, "1080"}},
         "Title",
         1080,
         "",
         ResolutionTier::none,
         "Group"},
        // A dub studio after the Russian tag.
        {"Show.S02E01.rus.StudioName.TV.avi",
         {{SpanType::main, "Show"},
          {SpanType::seasonEpisodeMarker, "S02E01"},
          {SpanType::episodeTitle, "rus.StudioName"}},
         "Show",
         1,
         "",
         ResolutionTier::none,
         "StudioName"},
        {"Show.S02E01.rus.avi",
         {{SpanType::main, "Show"}, {SpanType::seasonEpisodeMarker, "S02E01"}},
         "Show",
         1,
         "",
         ResolutionTier::none,
         ""},
        // The stamp read into the title.
        {"202401151900_\u756a\u7d44\u300c\u7279\u96c6\u300d[\u5b57][\u591a].ts",
         {{SpanType::main, "202401151900_\u756a\u7d44"}},
         "\u756a\u7d44",
         {},
         "2024-01-15",
         ResolutionTier::none,
         ""},
        // A leading date run into the title.
        {"2023.7.14.Some.Film.1999.1080p",
         {{SpanType::main, "2023.7.14.Some.Film.1999"}},
         "Some Film",
         {},
         "",
         ResolutionTier::none,
         ""},
    };
    for (const BroadcastCase& c : cases) {
        const ReleaseInfo info = mapped(c.name, c.pieces);
        EXPECT_EQ(info.title, c.title) << c.name;
        EXPECT_EQ(info.episode, c.episode) << c.name;
        // The date is rebuilt as text, with year 0 standing for no date and giving an empty
        // string. Month and day are padded to two digits, so 2024, 5 and 6 become "2024-05-06" and
        // match the form used in the rows.
        const std::string date =
            info.airDate.year == 0
                ? ""
                : std::to_string(info.airDate.year) + "-" + (info.airDate.month < 10 ? "0" : "") +
                      std::to_string(info.airDate.month) + "-" + (info.airDate.day < 10 ? "0" : "") +
                      std::to_string(info.airDate.day);
        // A stamp fills this field, but a leading date such as "2023.7.14." is merely cut from the
        // title: its row expects an empty air date.
        EXPECT_EQ(date, c.airDate) << c.name;
        EXPECT_EQ(info.screenSize, c.resolution) << c.name;
        EXPECT_EQ(info.releaseGroup, c.group) << c.name;
    }
    // The programme guide's marks: Japanese captions, several tracks, two languages.
    const ReleaseInfo marked =
        mapped("\u756a\u7d44 #3 [\u5b57][\u591a][\u4e8c].ts", {{SpanType::main, "\u756a\u7d44"}});
    // Only the title is handed over as a piece, so these three results have to come from the
    // bracketed marks in the name itself.
    EXPECT_EQ(marked.subtitleLanguages, Codes{"jpn"});
    EXPECT_TRUE(marked.multiAudio);
    EXPECT_TRUE(marked.dualAudio);
    // The Latin words "Sub" and "Dual" in the same places are no such marks, so they must not give
    // Japanese subtitles.
    EXPECT_TRUE(mapped("Show [Sub][Dual].ts", {{SpanType::main, "Show"}}).subtitleLanguages.empty());
    const ReleaseInfo sequel =
        mapped("2023.7.14.Blade.Runner.2049.2017.1080p",
               {{SpanType::main, "2023.7.14.Blade.Runner.2049"}, {SpanType::year, "2017"}});
    // A number at the end of the title stays when the year has a piece of its own: 2049 belongs to
    // the title and 2017 is the year. Without such a piece, as in the next example, the trailing
    // 1999 leaves the title and becomes the year.
    EXPECT_EQ(sequel.title, "Blade Runner 2049");
    EXPECT_EQ(sequel.year, 2017);
    const ReleaseInfo film =
        mapped("2023.7.14.Some.Film.1999.1080p", {{SpanType::main, "2023.7.14.Some.Film.1999"}});
    // The table above already has this name but can't check its year, so the value cut from the
    // title is checked here.
    EXPECT_EQ(film.year, 1999);
    const ReleaseInfo dubbed =
        mapped("Show.S02E01.rus.StudioName.TV.avi", {{SpanType::episodeTitle, "rus.StudioName"}});
    EXPECT_EQ(dubbed.audioLanguages, Codes{"rus"});
    // The span "rus.StudioName" is used up by the language and the studio, so nothing of it may
    // remain as an episode title.
    EXPECT_EQ(dubbed.episodeTitle, "");
}

// Title and group are both checked because these names put them in brackets of the same shape,
// where a wrong choice for one shows up in the other.
struct FansubCase {
    std::string_view name;
    std::vector<Piece> pieces;
    std::string_view title;
    std::optional<std::int32_t> episode;
    std::string_view group;
};

// Span types are corrected from the layout of the brackets. The piece "ACG" is typed main but
// shares a bracket with the group, so it is joined back on with its "^", and the title comes from
// the next main piece.
TEST(LongTail, ChineseAndJapaneseFansubAndSiteNames) {
    // A title may also come from a span of another type. In the serial row both the group and the
    // main piece are dropped and the alt piece becomes the title; in the .mp4 row one
    // episodeMarker is split, the 2 staying with the title and the 10 becoming the episode. In the
    // last row "7_" is cut off, leaving "Some Show".
    const FansubCase cases[] = {
        // Groups joined in one bracket stay whole, however it was cut.
        {"[\u7532\u5b57\u5e55\u7ec4&\u4e59^ACG][\u67d0\u52a8\u753b][05][1080P]",
         {{SpanType::releaseGroup, "\u7532\u5b57\u5e55\u7ec4&\u4e59"},
          {SpanType::main, "ACG"},
          {SpanType::main, "\u67d0\u52a8\u753b"},
          {SpanType::episodeMarker, "05"}},
         "\u67d0\u52a8\u753b",
         5,
         "\u7532\u5b57\u5e55\u7ec4&\u4e59^ACG"},
        {"[GroupA][Title][05]",
         {{SpanType::releaseGroup, "GroupA"}, {SpanType::main, "Title"}, {SpanType::episodeMarker, "05"}},
         "Title",
         5,
         "GroupA"},
        // The serial tag is no group and the broadcast month no title.
        {"[\u8fde\u8f7d][2023\u5e7410\u6708] \u53e6\u4e00\u90e8\u5267 \u7b2c12\u96c6 [4K]",
         {{SpanType::releaseGroup, "\u8fde\u8f7d"},
          {SpanType::main, "2023\u5e7410\u6708"},
          {SpanType::alt, "\u53e6\u4e00\u90e8\u5267"},
          {SpanType::episodeMarker, "\u7b2c12\u96c6"}},
         "\u53e6\u4e00\u90e8\u5267",
         12,
         ""},
        // A title run into its episode marker keeps its sequel digit.
        {"\u5267\u540d2\u7b2c10\u96c6.mp4",
         {{SpanType::episodeMarker, "\u5267\u540d2\u7b2c10\u96c6"}},
         "\u5267\u540d2",
         10,
         ""},
        // A subtitle site's bracket and index before the release.
        {"[subs]_7_Some.Show.S02E03.1080p.WEB-DL-NTb.ass",
         {{SpanType::alt, "subs"},
          {SpanType::main, "7_Some.Show"},
          {SpanType::seasonEpisodeMarker, "S02E03"},
          {SpanType::releaseGroup, "NTb"}},
         "Some Show",
         3,
         "NTb"},
    };
    for (const FansubCase& c : cases) {
        const ReleaseInfo info = mapped(c.name, c.pieces);
        EXPECT_EQ(info.title, c.title) << c.name;
        EXPECT_EQ(info.episode, c.episode) << c.name;
        // An empty group here means that a bracket typed as a group was rejected or that the name
        // has none.
        EXPECT_EQ(info.releaseGroup, c.group) << c.name;
    }
}

}  // namespace
