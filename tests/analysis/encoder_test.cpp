/*
 * Checks how a name becomes a row of bags: a start bag, one or more bags per code point, and an
 * end bag, each with three identifiers. Word tokens are ranges over code points, while anchors and
 * tokenOfCharacter are indexed by bag, so many tests pin down how the two numberings relate.
 * Encoders are built on fixture model files written to a temporary directory. Further tests cover
 * the window limits, refused names, a failed encoding and the reuse of one output value.
 */
#include "analysis/encoder.hpp"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "preprocessing/fixture_models.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {
namespace {

using testing::TempDir;
using Ints = std::vector<std::int32_t>;
using Ids = std::vector<std::array<std::int32_t, 3>>;

// Matches the written files to EncoderModels by position. They live in dir, which must still exist
// when an encoder is built from the result. A test can pass its own Japanese words to alter the
// dictionary.
EncoderModels fixtureModels(
    const TempDir& dir, const std::vector<testing::TrieWord>& japanese = testing::fixtureJapaneseWords()) {
    const auto paths = testing::writeFixtureModel(dir, {}, japanese);
    return {paths.characterMap, paths.chineseJapanese, paths.transliterationJapanese,
            paths.transliterationChinese};
}

// Joins the three parallel arrays into one triple per bag. The arrays must have equal length, as
// the loop counts characterIds and indexes the others unchecked.
Ids identifiersOf(const EncodedName& e) {
    Ids ids;
    for (std::size_t i = 0; i < e.characterIds.size(); ++i)
        ids.push_back({e.characterIds[i], e.scriptIds[i], e.caseIds[i]});
    return ids;
}

std::vector<std::pair<std::int32_t, std::int32_t>> rangesOf(const EncodedName& e) {
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    for (const TokenRange& r : e.tokenRanges) ranges.emplace_back(r.start, r.end);
    return ranges;
}

class EncoderTest : public ::testing::Test {
  protected:
    // Must stay ahead of encoder: members are initialised in order, and the initialiser of encoder
    // writes its model files here.
    TempDir dir;
    SegmenterEncoder encoder{fixtureModels(dir)};
};

TEST_F(EncoderTest, EmptyNameIsEncodedNotRefused) {
    const auto e = encoder.encode("");
    ASSERT_TRUE(e);
    EXPECT_EQ(identifiersOf(*e), (Ids{{138, 5, 1}, {139, 6, 1}}));
    // noToken is the number of tokens but at least 1, so it stays distinct from token 0 even when
    // there are no tokens.
    EXPECT_EQ(e->noToken, 1);
    EXPECT_EQ(e->tokenOfCharacter, (Ints{1, 1}));
    EXPECT_TRUE(e->tokenAnchors.empty());
    EXPECT_TRUE(e->tokenRanges.empty());
    EXPECT_TRUE(e->codePoints.empty());
    EXPECT_FALSE(e->decision.evaluated);
    EXPECT_EQ(e->decision.threshold, 0.5);
}

TEST_F(EncoderTest, AsciiLettersDigitsAndASeparator) {
    preprocessing::ExpandedBags bags;
    const auto e = encoder.encode("Ab.12", &bags);
    ASSERT_TRUE(e);
    std::vector<std::vector<std::uint16_t>> tokens;
    for (const auto& bag : bags.bags) tokens.emplace_back(bag.begin(), bag.end());
    EXPECT_EQ(tokens,
              (std::vector<std::vector<std::uint16_t>>{{138}, {67, 136}, {68}, {16}, {19}, {20}, {139}}));
    EXPECT_EQ(identifiersOf(*e),
              (Ids{{138, 5, 1}, {67, 1, 3}, {68, 1, 2}, {16, 1, 1}, {19, 1, 1}, {20, 1, 1}, {139, 6, 1}}));
    EXPECT_EQ(rangesOf(*e), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}, {3, 5}}));
    // Anchors are bag indexes: 12 starts at code point 3, which is bag 4 because the start bag
    // comes first.
    EXPECT_EQ(e->tokenAnchors, (Ints{1, 4}));
    EXPECT_EQ(e->noToken, 2);
    // The full stop pools into the token 12 that follows it.
    EXPECT_EQ(e->tokenOfCharacter, (Ints{2, 0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(e->codePoints, (std::vector<std::uint32_t>{'A', 'b', '.', '1', '2'}));
    EXPECT_GE(e->encodeMicros, e->routeMicros);
    EXPECT_GE(e->routeMicros, 0.0F);
    EXPECT_GE(e->emitMicros, 0.0F);
}

// One code point becomes three bags, the first with script 7 and the later two with script 8. Only
// the first maps to token 0; the others get noToken, here 1.
TEST_F(EncoderTest, SplitJapaneseReadingMapsOnlyItsFirstPiece) {
    const auto e = encoder.encode("\xE6\xBC\xA2");  // 漢, read kan
    ASSERT_TRUE(e);
    EXPECT_EQ(identifiersOf(*e), (Ids{{138, 5, 1}, {77, 7, 2}, {67, 8, 2}, {80, 8, 2}, {139, 6, 1}}));
    EXPECT_EQ(e->tokenOfCharacter, (Ints{1, 0, 1, 1, 1}));
    EXPECT_EQ(e->tokenAnchors, (Ints{1}));
    EXPECT_TRUE(e->decision.evaluated);
    EXPECT_TRUE(e->decision.japanese);
    EXPECT_FALSE(e->decision.kanaShortcut);
    EXPECT_EQ(e->decision.hanCount, 1);

    // Later pieces of a token's other split code points belong to the token.
    const auto before = encoder.encode("\xE6\xBC\xA2x");
    ASSERT_TRUE(before);
    // Followed by x in the same token, all three pieces map to token 0. In the reversed name below
    // the split character comes last, so x and the first piece map to 0 and the two later pieces
    // to noToken.
    EXPECT_EQ(before->tokenOfCharacter, (Ints{1, 0, 0, 0, 0, 1}));
    const auto after = encoder.encode("x\xE6\xBC\xA2");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->tokenOfCharacter, (Ints{1, 0, 0, 1, 1, 1}));
    EXPECT_EQ(after->tokenAnchors, (Ints{1}));
}

TEST_F(EncoderTest, WordTokensOfFrameSizeExclamationAndLoneHyphen) {
    // The literal is split because a hex escape takes in every hex digit that follows, so 1080
    // would become part of it.
    const auto frame = encoder.encode(
        "1920\xC3\x97"
        "1080");
    ASSERT_TRUE(frame);
    EXPECT_EQ(rangesOf(*frame), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 4}, {4, 5}, {5, 9}}));
    // The multiplication sign, two bytes in the name, is stored as the letter x and so forms a
    // letter token between two digit runs.
    EXPECT_EQ(frame->codePoints[4], static_cast<std::uint32_t>('x'));

    const auto hello = encoder.encode("Hello!");
    ASSERT_TRUE(hello);
    EXPECT_EQ(rangesOf(*hello), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 6}}));
    EXPECT_EQ(hello->tokenOfCharacter, (Ints{1, 0, 0, 0, 0, 0, 0, 1}));

    const auto hyphen = encoder.encode("ab - cd");
    ASSERT_TRUE(hyphen);
    EXPECT_EQ(rangesOf(*hyphen), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}, {5, 7}}));
    // Space, hyphen and space pool into cd; the end bag is in no token.
    EXPECT_EQ(hyphen->tokenOfCharacter, (Ints{2, 0, 0, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(hyphen->tokenAnchors, (Ints{1, 6}));
}

// The limit counts bytes: 16384 pass and 16385 are refused. The explicit length 3 keeps the zero
// byte, where a string built from the bare literal would stop at a.
TEST_F(EncoderTest, RefusesOversizedNamesAndZeroBytes) {
    EXPECT_FALSE(encoder.encode(std::string(16385, 'a')));
    EXPECT_FALSE(encoder.encode(std::string("a\0b", 3)));
    // The longest name is accepted; only its window is encoded.
    const auto longest = encoder.encode(std::string(16384, 'a'));
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->characterIds.size(), networkWindowCodePoints + 2);
    EXPECT_EQ(longest->tokenRanges.size(), 1U);
}

// Repeats unit and cuts the last copy short to reach exactly the given length: a1 to length 3
// gives a1a. Cutting decoded code points avoids splitting a multi-byte character. The unit must
// not be empty, or the fill loop would not end.
std::string repeatedTo(const std::string& unit, std::size_t codePoints) {
    std::u32string decoded;
    for (std::size_t position = 0; position < unit.size();) decoded += text::decodeAt(unit, position);
    std::u32string out;
    while (out.size() < codePoints) out += decoded;
    out.resize(codePoints);
    std::string bytes;
    for (const char32_t c : out) text::appendUtf8(bytes, c);
    return bytes;
}

struct WindowCase {
    std::string name;
    std::size_t read;    // code points encoded
    std::size_t tokens;  // word tokens among them
};

void expectWindows(SegmenterEncoder& encoder, const std::vector<WindowCase>& cases) {
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40) + "... of " + std::to_string(c.name.size()) + " bytes");
        const auto e = encoder.encode(c.name);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->codePoints.size(), c.read);
        EXPECT_EQ(e->tokenRanges.size(), c.tokens);
        EXPECT_EQ(e->characterIds.back(), 139);  // the window still ends in the end bag
    }
}

// Each pair of letter and full stop is two code points and one token, so n tokens need 2n code
// points. At 2n + 1 the extra letter would open token n + 1, and the window ends before it, at 2n.
// A complete extra pair changes nothing.
TEST_F(EncoderTest, WindowEndsBeforeTheTokenPastTheLastItHolds) {
    const std::size_t n = networkWindowTokens;
    expectWindows(encoder, {
                               {repeatedTo("a.", 2 * (n - 1)), 2 * (n - 1), n - 1},
                               {repeatedTo("a.", 2 * n), 2 * n, n},
                               {repeatedTo("a.", 2 * n + 1), 2 * n, n},
                               {repeatedTo("a.", 2 * (n + 1)), 2 * n, n},
                               // Letters and digits alternate: a token per code point.
                               {repeatedTo("a1", n + 1), n, n},
                               // Both windows: the code points first, then the tokens in them.
                               {repeatedTo("a.", 16384), 2 * n, n},
                           });
}

// An edge inside a token moves back to that token's start. With n - 24 letters and a full stop,
// the run of y starts at n - 23 and would end at n + 17, so n - 23 code points are read. A single
// token longer than the window has no earlier edge to fall back to, so its first n code points are
// kept.
TEST_F(EncoderTest, WindowEndsBeforeTheTokenItsCodePointEdgeWouldCut) {
    const std::size_t n = networkWindowCodePoints;
    const std::string letters(n - 24, 'x');
    // The first unit has eight code points. With n a multiple of eight, cutting to n - 1 drops
    // just the last full stop, so n / 8 words stay whole; at n + 1 the first letter of a new word
    // is left out.
    expectWindows(encoder, {
                               // Tokens of seven letters: at most N code points, whole tokens only.
                               {repeatedTo("abcdefg.", n - 1), n - 1, n / 8},
                               {repeatedTo("abcdefg.", n), n, n / 8},
                               {repeatedTo("abcdefg.", n + 1), n, n / 8},
                               // The edge inside a word: the window ends before the word.
                               {letters + "." + std::string(40, 'y'), letters.size() + 1, 1},
                               // A letter-digit change is a token edge like any separator.
                               {std::string(n - 1, 'a') + "12", n - 1, 1},
                               // One token longer than the window is cut at the window.
                               {std::string(n + 1, 'a'), n, 1},
                               {repeatedTo("\xE6\xBC\xA2", n + 1), n, 1},
                               // Counted in code points, not bytes: 1000 three-byte characters fit.
                               {repeatedTo("\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2 ", 1000), 1000, 250},
                           });
}

// Token 139 decides the result even when it comes second in the bag. Token 136 gives case 3 beside
// 67 or 74 but leaves 18 and 133 at case 1. An empty bag still has identifiers: 137, 3, 1.
TEST(EncoderIdentifiers, RulesOfEveryBagShape) {
    using preprocessing::TokenBag;
    struct Case {
        std::vector<std::uint16_t> tokens;
        // Says whether the bag is the first of its code point, which changes the script: token 126
        // gives 13 on a first piece and 14 on a later one.
        bool firstPiece;
        std::array<std::int32_t, 3> expected;
    };
    const Case cases[] = {
        {{}, true, {137, 3, 1}},
        {{1, 67}, true, {1, 4, 1}},
        {{67, 139}, true, {139, 6, 1}},
        {{133, 136}, true, {133, 2, 1}},
        {{137, 127}, true, {137, 15, 1}},
        {{67, 127, 136}, true, {67, 15, 3}},
        {{67, 71, 128}, true, {67, 17, 2}},
        {{67, 123}, false, {67, 10, 2}},
        {{137, 125}, true, {137, 11, 1}},
        {{74, 126, 136}, false, {74, 14, 3}},
        {{129, 126}, true, {129, 13, 1}},
        {{18, 136}, true, {18, 1, 1}},
        {{97, 124}, true, {137, 7, 1}},
    };
    for (const Case& c : cases) {
        TokenBag bag;
        for (const std::uint16_t t : c.tokens) bag.push(t);
        const BagIdentifiers ids = bagIdentifiers(bag, c.firstPiece);
        EXPECT_EQ((std::array<std::int32_t, 3>{ids.character, ids.script, ids.caseId}), c.expected)
            << ::testing::PrintToString(c.tokens);
    }
}

// Tokens are runs of digits or of letters, so abc123def gives three. Exclamation and question
// marks join the run they touch and form a token by themselves in the third case. Hyphen,
// underscore, full stop and space lie in no token.
TEST(EncoderWordTokens, DigitRunsLetterRunsAndJoiners) {
    struct Case {
        std::u32string text;
        std::vector<std::pair<std::int32_t, std::int32_t>> tokens;
    };
    const Case cases[] = {
        {U"abc123def", {{0, 3}, {3, 6}, {6, 9}}},
        {U"a!?b c", {{0, 4}, {5, 6}}},
        {U"!!", {{0, 2}}},
        {U"a-b_c.d", {{0, 1}, {2, 3}, {4, 5}, {6, 7}}},
        {U"\u0661\u0662x", {{0, 2}, {2, 3}}},      // Arabic-Indic digits
        {U"x\u00B2", {{0, 2}}},                    // superscript two joins a letter run
        {U"\u6F22\u5B57\u3002\uFF01 ", {{0, 4}}},  // ideographic full stop and full-width !
        {U"\u300C\u6F22\u300D", {{1, 2}}},         // corner brackets are no joiners
        {U"", {}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> s(c.text.begin(), c.text.end());
        // Starts with a stale range to show that cutWordTokens replaces the contents instead of
        // appending; the empty text must leave none.
        std::vector<TokenRange> tokens = {{9, 9}};
        cutWordTokens(s, tokens);
        std::vector<std::pair<std::int32_t, std::int32_t>> got;
        for (const TokenRange& t : tokens) got.emplace_back(t.start, t.end);
        EXPECT_EQ(got, c.tokens) << ::testing::PrintToString(s);
    }
}

TEST(Encoder, MismatchedDictionaryWordDoesNotCorruptTheNextName) {
    TempDir dir;
    auto words = testing::fixtureJapaneseWords();
    // The wrong bag count is noticed while a name is encoded, not while the files load: the
    // constructor below is outside the try block and must succeed.
    words[0].bagCountOverride = 3;
    SegmenterEncoder encoder(fixtureModels(dir, words));
    try {
        encoder.encode("ab \xE6\xBC\xA2\xE5\xAD\x97");
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "contextual terminal does not preserve source positions");
    }
    const auto next = encoder.encode("\xE6\xBC\xA2");
    ASSERT_TRUE(next);
    EXPECT_EQ(identifiersOf(*next), (Ids{{138, 5, 1}, {77, 7, 2}, {67, 8, 2}, {80, 8, 2}, {139, 6, 1}}));
    EXPECT_EQ(next->tokenOfCharacter, (Ints{1, 0, 1, 1, 1}));
}

TEST(Encoder, ModelFileErrorsComeFromTheLoaders) {
    TempDir dir;
    EncoderModels models = fixtureModels(dir);
    models.chineseJapanese = dir.path() / "absent.bin";
    try {
        SegmenterEncoder encoder(models);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot open CJ linear model " + models.chineseJapanese.string());
    }
}

// Checks the shape every encoding must have, whatever the name.
void expectWellFormed(const std::string& name, const EncodedName& e) {
    const std::size_t n = e.characterIds.size();
    ASSERT_GE(n, 2U + e.codePoints.size()) << name;
    ASSERT_EQ(e.scriptIds.size(), n);
    ASSERT_EQ(e.caseIds.size(), n);
    ASSERT_EQ(e.tokenOfCharacter.size(), n);
    EXPECT_EQ(e.characterIds.front(), 138);
    EXPECT_EQ(e.characterIds.back(), 139);
    EXPECT_EQ(e.noToken, std::max<std::int32_t>(1, static_cast<std::int32_t>(e.tokenRanges.size())));
    ASSERT_EQ(e.tokenAnchors.size(), e.tokenRanges.size());
    std::int32_t previousEnd = 0;
    for (std::size_t u = 0; u < e.tokenRanges.size(); ++u) {
        const TokenRange r = e.tokenRanges[u];
        EXPECT_LE(previousEnd, r.start);
        EXPECT_LT(r.start, r.end);
        EXPECT_LE(r.end, static_cast<std::int32_t>(e.codePoints.size()));
        // An anchor can be neither the start bag 0 nor the end bag n - 1, and the bag it points at
        // must map back to the same token.
        EXPECT_GT(e.tokenAnchors[u], 0);
        EXPECT_LT(e.tokenAnchors[u], static_cast<std::int32_t>(n) - 1);
        EXPECT_EQ(e.tokenOfCharacter[static_cast<std::size_t>(e.tokenAnchors[u])],
                  static_cast<std::int32_t>(u));
        previousEnd = r.end;
    }
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_GE(e.tokenOfCharacter[i], 0);
        EXPECT_LE(e.tokenOfCharacter[i], e.noToken);
        EXPECT_GE(e.scriptIds[i], 1);
        EXPECT_LE(e.scriptIds[i], 18);
        EXPECT_GE(e.caseIds[i], 1);
        EXPECT_LE(e.caseIds[i], 3);
    }
}

TEST(EncoderRobustness, RandomBytesEveryScriptAndLongestNames) {
    TempDir dir;
    SegmenterEncoder encoder(fixtureModels(dir));
    // The seed is fixed and the standard defines this engine's output, so a failing name comes up
    // again on the next run.
    std::mt19937 random(20240611);
    const auto check = [&](const std::string& name) {
        const auto e = encoder.encode(name);
        if (name.size() > 16384 || name.find('\0') != std::string::npos) {
            EXPECT_FALSE(e);
            return;
        }
        ASSERT_TRUE(e);
        expectWellFormed(name, *e);
        EXPECT_LE(e->codePoints.size(), networkWindowCodePoints);
        EXPECT_LE(e->tokenRanges.size(), networkWindowTokens);
    };

    for (int round = 0; round < 300; ++round) {
        std::string name(random() % 200, '\0');
        for (char& byte : name) byte = static_cast<char>(random() % 255 + 1);
        check(name);
    }
    std::string withZero = "abc";
    withZero += '\0';
    check(withZero);

    // Every plane, in names of up to 16 KiB, surrogates and beyond-range
    // values written out as raw byte patterns.
    std::string name;
    // Starting at 1 avoids a zero byte. A name is checked once it passes 16000 bytes, and its last
    // character adds at most four, so it stays under the 16384 limit.
    for (std::uint32_t c = 1; c < 0x110000; c += 37) {
        text::appendUtf8(name, static_cast<char32_t>(c));
        if (name.size() > 16000) {
            check(name);
            name.clear();
        }
    }
    check(name);

    // 16383 is 3 * 5461, so three-byte characters fill it exactly. The a brings the name to the
    // limit, and the b takes it one byte past, where it must be refused.
    std::string cjk;
    while (cjk.size() + 3 <= 16383) cjk += "\xE6\xBC\xA2";
    cjk += "a";
    check(cjk);
    check(cjk + "b");
    check(std::string(16384, '!'));
    check(std::string(16384, '9'));
}

}  // namespace
}  // namespace quorvanite::model

namespace quorvanite::model {
namespace {

// Leaves out the timings, which vary from run to run. The probability is compared exactly, since
// both sides compute it from the same name and model data.
bool sameEncoding(const EncodedName& a, const EncodedName& b) {
    return a.characterIds == b.characterIds && a.scriptIds == b.scriptIds && a.caseIds == b.caseIds &&
           a.tokenOfCharacter == b.tokenOfCharacter && a.noToken == b.noToken &&
           a.tokenAnchors == b.tokenAnchors && rangesOf(a) == rangesOf(b) && a.codePoints == b.codePoints &&
           a.decision.evaluated == b.decision.evaluated && a.decision.japanese == b.decision.japanese &&
           a.decision.probability == b.decision.probability;
}

// One EncodedName reused name after name, as the name segmenter does, must
// hold exactly what a fresh encoding holds: nothing of a longer name before
// it may remain, whether the names grow, shrink, split bags or pass the window.
TEST(EncoderReuse, EncodingIntoOneValueEqualsFreshEncodings) {
    TempDir dir;
    SegmenterEncoder reused(fixtureModels(dir));
    SegmenterEncoder fresh(fixtureModels(dir));
    // Order matters: the empty name follows a long one, and the refused name with a zero byte
    // stands before an accepted one, which must still come out right.
    const std::string names[] = {
        "The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP",
        "",
        "Ab.12",
        "\xE6\xBC\xA2\xE5\xAD\x97 ab 12 \xE6\xBC\xA2",
        std::string(1500, 'a') + " b",
        std::string(600, '1') + std::string(" x y z", 6),
        "x",
        "Hello! - World 1920\xC3\x97"
        "1080",
        std::string("a\0b", 3),
        "Movie (2019)",
    };
    EncodedName into;
    // The second pass writes the first name over what the last one left behind.
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& name : names) {
            const auto expected = fresh.encode(name);
            const bool encoded = reused.encodeInto(name, into);
            ASSERT_EQ(encoded, expected.has_value()) << name.substr(0, 40);
            if (encoded) {
                EXPECT_TRUE(sameEncoding(into, *expected)) << name.substr(0, 40);
            }
        }
    }
}

}  // namespace
}  // namespace quorvanite::model
