#include "paths/usenet_subject.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace quorvanite {
namespace {

TEST(UsenetSubject, TheReleaseBeforeThePartCounter) {
    struct Case {
        std::string_view subject;
        std::string_view release;  // empty: not read as a subject
    };
    const Case cases[] = {
        {R"([#alt.binaries.teevee@efnet][123456] Show.S01E02.720p.HDTV.x264-GROUP [01/25] - "show.102.720p-group.sfv" yEnc)",
         "Show.S01E02.720p.HDTV.x264-GROUP"},
        {R"([654321]-[FULL]-[#a.b.hdtv@EFNet]-[ Other.Show.S03E04.1080p.WEB.h264-TEAM ]-[05/40] - "o.s03e04.r01" yEnc (1/50))",
         "Other.Show.S03E04.1080p.WEB.h264-TEAM"},
        {R"(Movie.2019.1080p.BluRay.x264-GRP (12/88) "movie.part12.rar" yEnc)",
         "Movie.2019.1080p.BluRay.x264-GRP"},
        // Not a subject: no yEnc, or no part counter.
        {"Show.S01E02.720p.HDTV.x264-GROUP [01/25]", ""},
        {R"(Show.S01E02 "show.nfo" yEnc)", ""},
    };
    for (const Case& c : cases) {
        const std::optional<DecodedName> release = usenetRelease(c.subject);
        if (c.release.empty()) {
            EXPECT_FALSE(release) << c.subject;
            continue;
        }
        ASSERT_TRUE(release) << c.subject;
        EXPECT_EQ(release->text, c.release) << c.subject;
        // Each byte points back at the same byte of the subject.
        ASSERT_EQ(release->givenOffset.size(), c.release.size() + 1);
        EXPECT_EQ(c.subject.substr(static_cast<std::size_t>(release->givenOffset.front()), c.release.size()),
                  c.release);
    }
}

}  // namespace
}  // namespace quorvanite
