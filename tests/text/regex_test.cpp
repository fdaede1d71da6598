#include "quorvanite/text/regex.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using quorvanite::text::Match;
using quorvanite::text::Regex;
using quorvanite::text::RegexOptions;

namespace {

constexpr std::size_t npos = std::string_view::npos;

TEST(Regex, BadPatternThrowsWithPositionAndPattern) {
    const char* patterns[] = {"(abc", "[a-", "a{2,1}", "x\\", "(?<=a+)b", "\\p{NoSuchScript}", "abc)"};
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        try {
            Regex regex(pattern);
            FAIL() << "compiled";
        } catch (const std::invalid_argument& error) {
            const std::string message = error.what();
            const std::string tail = std::string(" in: ") + pattern;
            EXPECT_EQ(message.rfind("quorvanite regex: ", 0), 0u) << message;
            ASSERT_GE(message.size(), tail.size());
            EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
            const std::size_t at = message.find(" at offset ");
            ASSERT_NE(at, std::string::npos) << message;
            const std::size_t digits = at + std::string(" at offset ").size();
            ASSERT_LT(digits, message.size());
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(message[digits]))) << message;
            // The error text between prefix and offset is PCRE2's, never empty.
            EXPECT_GT(at, std::string("quorvanite regex: ").size()) << message;
        }
    }
}

TEST(Regex, OffsetOfUnbalancedParenthesisIsThePatternEnd) {
    try {
        Regex regex("ab(cd");
        FAIL();
    } catch (const std::invalid_argument& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(" at offset 5 in: ab(cd"), std::string::npos) << message;
    }
}

TEST(Regex, StartOffsets) {
    const Regex anything("x*");
    const std::string subject = "abx";

    const Match atEnd = anything.match(subject, subject.size());
    ASSERT_TRUE(atEnd.matched);
    EXPECT_EQ(atEnd.capturedStart(0), 3u);
    EXPECT_EQ(atEnd.capturedEnd(0), 3u);
    EXPECT_EQ(atEnd.captured(0).size(), 0u);

    const Match pastEnd = anything.match(subject, subject.size() + 1);
    EXPECT_FALSE(pastEnd.matched);
    EXPECT_EQ(pastEnd.count, 0);
    EXPECT_EQ(pastEnd.capturedStart(0), npos);
    EXPECT_FALSE(anything.match(subject, npos).matched);

    // A start offset skips what lies before it, but lookbehind still sees it.
    const Regex afterB("(?<=b)x");
    EXPECT_TRUE(afterB.match(subject, 2).matched);
    const Match fromOne = Regex("[ab]").match(subject, 1);
    ASSERT_TRUE(fromOne.matched);
    EXPECT_EQ(fromOne.captured(0), "b");
}

TEST(Regex, StartInsideACharacterDoesNotMatch) {
    const std::string subject = "\xC3\xA9t\xC3\xA9";  // été
    EXPECT_FALSE(Regex("t").match(subject, 1).matched);
    EXPECT_TRUE(Regex("t").match(subject, 2).matched);
}

TEST(Regex, InvalidUtf8SubjectsNeverMatch) {
    const std::string subjects[] = {
        "\xC3",                  // truncated two-byte sequence at the end
        "\xC3" "A",              // lead byte followed by a non-continuation
        "a\x80",                 // lone continuation byte
        "a\xFF" "b",             // byte never valid in UTF-8
        "\xC0\x80",              // overlong NUL
        "\xE0\x80\xAF",          // overlong '/'
        "\xED\xA0\x80",          // UTF-16 surrogate U+D800
        "\xF4\x90\x80\x80",      // above U+10FFFF
        "\xF8\x88\x80\x80\x80",  // five-byte form
        "abc\xE2\x82",           // valid prefix, truncated euro sign
    };
    const Regex patterns[] = {Regex(""), Regex("a"), Regex("."), Regex("(?s).*"), Regex("A", true)};
    for (const std::string& subject : subjects) {
        for (const Regex& pattern : patterns) {
            SCOPED_TRACE(::testing::PrintToString(subject));
            const Match match = pattern.match(subject, 0);
            EXPECT_FALSE(match.matched);
            EXPECT_EQ(match.count, 0);
        }
    }
}

TEST(Regex, GroupsThatDidNotTakePart) {
    const Regex regex("(a)(x)?(c)");
    const std::string subject = "zac";
    const Match match = regex.match(subject, 0);
    ASSERT_TRUE(match.matched);
    EXPECT_GE(match.count, 2);
    EXPECT_EQ(match.captured(0), "ac");
    EXPECT_EQ(match.captured(1), "a");
    EXPECT_EQ(match.capturedStart(1), 1u);
    EXPECT_EQ(match.capturedEnd(1), 2u);
    EXPECT_EQ(match.capturedStart(2), npos);
    EXPECT_EQ(match.capturedEnd(2), npos);
    EXPECT_EQ(match.captured(2).data(), nullptr);
    EXPECT_EQ(match.captured(2).size(), 0u);
    EXPECT_EQ(match.captured(3), "c");
    for (int group : {-1, 4, 15, 16, 1000}) {
        SCOPED_TRACE(group);
        EXPECT_EQ(match.capturedStart(group), npos);
        EXPECT_EQ(match.capturedEnd(group), npos);
        EXPECT_EQ(match.captured(group).data(), nullptr);
    }

    // A trailing group that did not take part is not counted at all.
    const Match trailing = Regex("(a)(x)?").match("a", 0);
    ASSERT_TRUE(trailing.matched);
    EXPECT_EQ(trailing.count, 2);
    EXPECT_EQ(trailing.capturedStart(2), npos);

    // An empty group is set: its view is empty but points into the subject.
    const Match empty = Regex("a()b").match(subject + "ab", 0);
    ASSERT_TRUE(empty.matched);
    EXPECT_EQ(empty.capturedStart(1), 4u);
    EXPECT_NE(empty.captured(1).data(), nullptr);
}

TEST(Regex, MoreGroupsThanPairsReportsSixteen) {
    std::string pattern;
    for (int i = 0; i < 20; ++i) pattern += "(.)";
    const std::string subject = "abcdefghijklmnopqrst";
    const Match match = Regex(pattern).match(subject, 0);
    ASSERT_TRUE(match.matched);
    EXPECT_EQ(match.count, 16);
    EXPECT_EQ(match.captured(15), "o");
    EXPECT_EQ(match.capturedStart(16), npos);
}

TEST(Regex, CaselessMatchesNonAsciiLetters) {
    struct Case {
        const char* pattern;
        const char* subject;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", "CAF\xC3\x89"},          // café / CAFÉ
        {"CAF\xC3\x89", "caf\xC3\xA9"},
        {"\xD0\xB6", "\xD0\x96"},                // ж / Ж
        {"\xCE\xA3", "\xCF\x82"},                // Σ / final ς
        {"[\xC3\xA0-\xC3\xBE]", "\xC3\x9C"},     // class range à-þ matches Ü
        {"\\x{0101}", "\xC4\x80"},               // ā / Ā
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_TRUE(Regex(c.pattern, true).match(c.subject, 0).matched);
        EXPECT_TRUE(Regex(c.pattern, RegexOptions{1}).match(c.subject, 0).matched);
        EXPECT_TRUE(Regex(c.pattern, RegexOptions{0x80}).match(c.subject, 0).matched);
        EXPECT_FALSE(Regex(c.pattern, false).match(c.subject, 0).matched);
        EXPECT_FALSE(Regex(c.pattern).match(c.subject, 0).matched);
    }
}

TEST(Regex, UnicodePropertiesDriveShorthandClasses) {
    // \d, \w, \b and POSIX classes follow Unicode properties.
    EXPECT_TRUE(Regex("^\\d$").match("\xD9\xA3", 0).matched);             // Arabic-Indic three
    EXPECT_TRUE(Regex("^\\w+$").match("\xC3\xA9t\xC3\xA9", 0).matched);   // été
    EXPECT_TRUE(Regex("^[[:alpha:]]$").match("\xE6\x97\xA5", 0).matched);  // 日
    EXPECT_FALSE(Regex("\\bt").match("\xC3\xA9t\xC3\xA9", 0).matched);
    // The dot consumes a whole character, so offsets land on character edges.
    const Match dot = Regex(".$").match("a\xE6\x97\xA5", 0);
    ASSERT_TRUE(dot.matched);
    EXPECT_EQ(dot.capturedStart(0), 1u);
    EXPECT_EQ(dot.capturedEnd(0), 4u);
}

TEST(Regex, SubjectIsTheViewNotTheString) {
    const std::string text = "abcdef";
    const std::string_view head(text.data(), 3);
    EXPECT_FALSE(Regex("abcd").match(head, 0).matched);
    const Match end = Regex("c$").match(head, 0);
    ASSERT_TRUE(end.matched);
    EXPECT_EQ(end.subject.data(), text.data());
    EXPECT_EQ(end.captured(0).data(), text.data() + 2);

    // An empty view with no data still counts as the empty subject.
    EXPECT_TRUE(Regex("^$").match(std::string_view{}, 0).matched);
    EXPECT_FALSE(Regex("^$").match(std::string_view{}, 1).matched);
    // Embedded NUL bytes are ordinary characters.
    EXPECT_TRUE(Regex("a\\x00b").match(std::string_view("a\0b", 3), 0).matched);
}

TEST(Regex, MovedRegexKeepsItsCode) {
    Regex original("b+");
    Regex moved(std::move(original));
    EXPECT_EQ(moved.match("abbc", 0).captured(0), "bb");
    EXPECT_FALSE(original.match("abbc", 0).matched);  // NOLINT(bugprone-use-after-move)
    Regex assigned("x");
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.match("b", 0).matched);
}

// The test without a Match runs on a block with room for group 0 alone; a
// match that sets more groups than that must still count as one.
TEST(Regex, MatchesAnswersAsMatchDoes) {
    std::string twentyGroups;
    for (int i = 0; i < 20; ++i) twentyGroups += "(.)";
    const struct {
        const char* pattern;
        bool caseless;
        std::string subject;
        std::size_t start;
        bool expected;
    } cases[] = {
        {"(a)(x)?(c)", false, "zac", 0, true},
        {twentyGroups.c_str(), false, "abcdefghijklmnopqrst", 0, true},
        {twentyGroups.c_str(), false, "abcdefghijklmnopqrs", 0, false},
        {"x*", false, "abx", 3, true},
        {"x*", false, "abx", 4, false},
        {"(?<=b)x", false, "abx", 2, true},
        {"t", false, "\xC3\xA9t\xC3\xA9", 1, false},
        {"t", false, "\xC3\xA9t\xC3\xA9", 2, true},
        {"a", false, "a\xFF", 0, false},
        {"\\d", false, "\xD9\xA3", 0, true},  // ARABIC-INDIC DIGIT THREE
        {"S(\\d+)", true, "name.s01", 0, true},
        {"^(?:(a+)+c|a+b)", false, std::string(20, 'a') + "b", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.pattern) + " / " + c.subject));
        const Regex regex(c.pattern, c.caseless);
        EXPECT_EQ(regex.matches(c.subject, c.start), c.expected);
        EXPECT_EQ(regex.match(c.subject, c.start).matched, c.expected);
    }
    Regex original("b");
    const Regex moved(std::move(original));
    EXPECT_TRUE(moved.matches("abc"));
    EXPECT_FALSE(original.matches("abc"));  // NOLINT(bugprone-use-after-move)
}

const Regex& sharedEpisodePattern() {
    static const Regex regex("S(\\d{1,2})E(\\d{1,3})", true);
    return regex;
}

TEST(Regex, ManyThreadsMatchOneRegexAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> failures{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures, &go] {
            while (!go.load()) std::this_thread::yield();
            // Every thread reaches the static at about the same time.
            const Regex& regex = sharedEpisodePattern();
            for (int round = 0; round < kRounds; ++round) {
                const int season = (t * 7 + round) % 100;
                const int episode = round % 1000;
                const std::string subject =
                    "Name.s" + std::to_string(season) + "e" + std::to_string(episode) + ".\xE6\x97\xA5";
                const Match match = regex.match(subject, 0);
                if (!match.matched || match.captured(1) != std::to_string(season) ||
                    match.captured(2) != std::to_string(episode)) {
                    failures.fetch_add(1);
                }
                // Interleave failed matches so every thread's data sees both outcomes.
                if (regex.match(subject, subject.size()).matched) failures.fetch_add(1);
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace

// A match that backtracks past the step limit counts as no match, even where
// an unbounded search would go on to succeed; the same pattern still matches
// where it needs few steps. Long real-name scans stay far below the limit.
TEST(Regex, BacktrackingPastTheLimitIsNoMatch) {
    const Regex exponential("^(?:(a+)+c|a+b)");
    EXPECT_TRUE(exponential.match(std::string(8, 'a') + "b").matched);
    // About a million steps: a match under PCRE2's default limit, not under ours.
    EXPECT_FALSE(exponential.match(std::string(20, 'a') + "b").matched);

    const Regex linear("(?:^|[^A-Za-z0-9])(s(\\d{1,2}))[ ._-]?(e(\\d{1,4}))", true);
    std::string longName;
    while (longName.size() < 16384) longName += "a.";
    EXPECT_TRUE(linear.match(longName + "S01E02").matched);
}
