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

struct LanguageCase {
    std::string_view name;
    std::vector<Piece> pieces;
    Codes audio;
    Codes subtitles;
};

TEST(LongTail, LanguageTagsTypedLoosely) {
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
        // Dub and voice-over words keep a tag spoken.
        {"Film.2021.ENG.DUB.1080p", {{SpanType::audioLanguage, "ENG.DUB"}}, {"eng"}, {}},
        {"Film.2018.DubbingPL.1080p", {{SpanType::edition, "DubbingPL"}}, {"pol"}, {}},
        {"Film.2021.LekPL.720p", {{SpanType::edition, "LekPL"}}, {"pol"}, {}},
        // Brazilian Portuguese cut in two; "Port" alone, or before other words, is no language.
        {"Film.1998.Port.BR.720p", {{SpanType::audioLanguage, "Port"}, {SpanType::audioLanguage, "BR"}}, {"por"}, {}},
        {"Show.S02E01.Port.BR.1080p", {{SpanType::episodeTitle, "Port"}}, {"por"}, {}},
        {"Show.S02E01.Port.Royal.1080p", {{SpanType::episodeTitle, "Port"}}, {}, {}},
        {"Show.S02E01.Port.BRA.1080p", {{SpanType::episodeTitle, "Port"}}, {}, {}},
    };
    for (const LanguageCase& c : cases) {
        const ReleaseInfo info = mapped(c.name, c.pieces);
        EXPECT_EQ(info.audioLanguages, c.audio) << c.name;
        EXPECT_EQ(info.subtitleLanguages, c.subtitles) << c.name;
    }
}

struct SubtitleFileCase {
    std::string_view name;
    std::vector<Piece> pieces;
    Codes subtitles;
    std::string_view group;
};

TEST(LongTail, SubtitleFilesStateTheirLanguageBeforeTheExtension) {
    const SubtitleFileCase cases[] = {
        {"Show.S03E07.1080p.WEB.zh-Hant.ass",
         {{SpanType::releaseGroup, "Hant"}, {SpanType::fileExtension, "ass"}},
         {"zho"},
         ""},
        {"Show.S01E01.zh-Hans.srt", {{SpanType::fileExtension, "srt"}}, {"zho"}, ""},
        {"Movie.2019.1080p.WEB-DL_[heb].srt", {{SpanType::releaseGroup, "heb"}, {SpanType::fileExtension, "srt"}},
         {"heb"}, ""},
        {"Movie.2019.BluRay.x264-GRP.Dan-SDH.srt",
         {{SpanType::releaseGroup, "GRP"}, {SpanType::fileExtension, "srt"}},
         {"dan"},
         "GRP"},
        {"Movie.2019.BluRay.x264-GRP.pt-BR.srt",
         {{SpanType::releaseGroup, "GRP"}, {SpanType::fileExtension, "srt"}},
         {"por"},
         "GRP"},
        // Only subtitle files: a video's last word is its group.
        {"Movie.2019.BluRay.x264-heb.mkv", {{SpanType::releaseGroup, "heb"}, {SpanType::fileExtension, "mkv"}}, {},
         "heb"},
        // A group that is no language code stays.
        {"Movie.2019.BluRay.x264-GRP.srt", {{SpanType::releaseGroup, "GRP"}, {SpanType::fileExtension, "srt"}}, {},
         "GRP"},
    };
    for (const SubtitleFileCase& c : cases) {
        const ReleaseInfo info = mapped(c.name, c.pieces);
        EXPECT_EQ(info.subtitleLanguages, c.subtitles) << c.name;
        EXPECT_EQ(info.releaseGroup, c.group) << c.name;
    }
}

}  // namespace
