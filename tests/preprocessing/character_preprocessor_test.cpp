/*
 * Exercises the character preprocessor end to end against small model files that the fixtures
 * write into a temporary directory. Names pass through strict UTF-8 decoding into code points,
 * then through routing, which gives each code point a script and makes one Chinese-or-Japanese
 * decision for the whole name. prepare and process run on top of these steps and are checked for
 * their routes, decisions and tokens. Further tests cover refused names, preprocessors that share
 * models, size reports and loader errors. Which way Han characters go depends on the fixture model
 * chosen, so expectations about them hold only for that model.
 */
#include "preprocessing/character_preprocessor.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "preprocessing/fixture_models.hpp"

namespace quorvanite::model::preprocessing {
namespace {

using testing::TempDir;
using CodePoints = std::vector<std::uint32_t>;

// Writes the fixture files into dir first and then loads them, so dir must already exist. The cj
// argument replaces the Chinese-Japanese model, which lets a test choose which way names without
// kana lean.
CharacterPreprocessor fixturePreprocessor(const TempDir& dir, const testing::CjModelSpec& cj = {}) {
    const auto paths = testing::writeFixtureModel(dir, cj);
    return CharacterPreprocessor(paths.characterMap, paths.chineseJapanese, paths.transliterationJapanese,
                                 paths.transliterationChinese);
}

class CharacterPreprocessorTest : public ::testing::Test {
  protected:
    // Must stay declared before preprocessor: members are initialised in declaration order, and
    // the initialiser below writes its model files into this directory.
    TempDir dir;
    CharacterPreprocessor preprocessor = fixturePreprocessor(dir);
};

// Each byte that cannot be part of a valid sequence becomes its own U+FFFD. In E4 B8 41 the third
// byte is no continuation, so E4 and B8 give two replacements and 0x41 survives as a letter. The
// multiplication sign between digits comes out as a plain x and counts as no replacement. Its
// literal is split because a hex escape would otherwise swallow the digits of 1080.
TEST_F(CharacterPreprocessorTest, DecodesStrictUtf8OneReplacementPerBadByte) {
    struct Case {
        std::string bytes;
        CodePoints expected;
        std::uint64_t replacements;
    };
    const Case cases[] = {
        {"", {}, 0},
        {"\xE4\xB8\x41", {0xFFFD, 0xFFFD, 0x41}, 2},
        {"\xE0\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}, 3},              // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}, 3},              // surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, 4},  // beyond U+10FFFF
        {"\xC0\xAF\xFF\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, 4},
        {"\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80", {0xE9, 0x6F22, 0x1F600}, 0},
        {"1920\xC3\x97"
         "1080",
         {'1', '9', '2', '0', 'x', '1', '0', '8', '0'},
         0},
        {"\xE6\xBC", {0xFFFD, 0xFFFD}, 2},  // cut short at the end
    };
    for (const Case& c : cases) {
        // Starts with stale content, so the comparison also shows that decode replaces the output
        // rather than appending to it.
        CodePoints out = {7, 7};
        Counters counters;
        ASSERT_TRUE(preprocessor.decode(c.bytes, out, &counters));
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(counters.replacements, c.replacements);
    }
}

// The limit is 16384 bytes inclusive. One byte more is refused and counted as oversized, while a
// name holding a zero byte is refused without touching that counter.
TEST_F(CharacterPreprocessorTest, RefusesOversizedNamesAndZeroBytes) {
    CodePoints out;
    Counters counters;
    EXPECT_TRUE(preprocessor.decode(std::string(16384, 'a'), out, &counters));
    EXPECT_EQ(out.size(), 16384U);
    EXPECT_FALSE(preprocessor.decode(std::string(16385, 'a'), out, &counters));
    // The successful call above left 16384 entries here, so an empty vector shows that a refusal
    // clears the output.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(counters.oversizedNames, 1U);
    // The explicit length keeps the embedded zero; built from the bare literal, the string would
    // end after the a.
    EXPECT_FALSE(preprocessor.decode(std::string("a\0b", 3), out, &counters));
    EXPECT_FALSE(preprocessor.decode(std::string(1, '\0'), out, &counters));
    EXPECT_EQ(counters.oversizedNames, 1U);
    // decode reports a refusal through its return value, whereas prepare has to throw.
    try {
        preprocessor.prepare(std::string(20000, 'x'));
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "sample name exceeds preprocessing limit");
    }
}

// Full-width A and the ideographic space route as ascii, while U+00D7 and U+00F7 are sentinels
// although they sit among the Latin letters. Han lands in japanese_cj because of the default
// fixture model; with the Chinese-leaning model in a later test it becomes chinese_han.
TEST_F(CharacterPreprocessorTest, RoutesEveryCodePointByScript) {
    const std::pair<std::uint32_t, Route> cases[] = {
        {'a', Route::ascii},
        {0x7F, Route::ascii},
        {0xFF21, Route::ascii},
        {0x3000, Route::ascii},
        {0xE9, Route::modified_latin},
        {0x100, Route::modified_latin},
        {0x1E00, Route::modified_latin},
        {0xA720, Route::modified_latin},
        {0xF7, Route::sentinel},
        {0xD7, Route::sentinel},
        {0x3B1, Route::sentinel},
        {0x410, Route::cyrillic},
        {0x52F, Route::cyrillic},
        {0xD55C, Route::hangul},
        {0x1100, Route::hangul},
        {0x6F22, Route::japanese_cj},
        {0x20000, Route::japanese_cj},
        {0x3042, Route::japanese_cj},
        {0x3001, Route::sentinel},
        {0xFFFD, Route::sentinel},
        {0x1F600, Route::sentinel},
    };
    for (const auto& [codePoint, expected] : cases) {
        const CodePoints s = {codePoint};
        std::vector<Route> routes;
        // Counters and decision are both optional, and null skips them.
        preprocessor.route(s, routes, nullptr, nullptr);
        ASSERT_EQ(routes.size(), 1U);
        EXPECT_STREQ(routeName(routes[0]), routeName(expected)) << std::hex << codePoint;
    }
    // No case above expects these two routes, so their names are checked directly.
    EXPECT_STREQ(routeName(Route::chinese_han), "chinese_han");
    EXPECT_STREQ(routeName(Route::unknown), "unknown");
}

// The decision and routes are filled with stale values first, because a caller may reuse them
// between names. An empty name must wipe them, bringing the threshold back from 0.9 to 0.5.
TEST_F(CharacterPreprocessorTest, EmptyNameLeavesTheDecisionReset) {
    CjDecision decision;
    decision.evaluated = true;
    decision.threshold = 0.9;
    std::vector<Route> routes = {Route::ascii};
    preprocessor.route({}, routes, nullptr, &decision);
    EXPECT_TRUE(routes.empty());
    EXPECT_FALSE(decision.evaluated);
    EXPECT_EQ(decision.threshold, 0.5);
    const PreparedName prepared = preprocessor.prepare("");
    EXPECT_TRUE(prepared.codePoints.empty());
    EXPECT_FALSE(prepared.decision.evaluated);
}

// Two CJ runs separated by Latin text share a single verdict. The model leans Chinese, so only the
// katakana can turn the first name Japanese.
TEST(CharacterPreprocessor, OneDecisionCoversEveryCjRunOfTheName) {
    TempDir dir;
    auto preprocessor = fixturePreprocessor(dir, testing::chineseCjModel());

    // 漢 ab 字カ: the katakana makes the whole name Japanese.
    const PreparedName withKana = preprocessor.prepare("\xE6\xBC\xA2 ab \xE5\xAD\x97\xE3\x82\xAB");
    EXPECT_TRUE(withKana.decision.evaluated);
    EXPECT_TRUE(withKana.decision.kanaShortcut);
    EXPECT_TRUE(withKana.decision.japanese);
    EXPECT_EQ(withKana.decision.probability, 1.0);
    EXPECT_EQ(withKana.decision.hanCount, 2);
    EXPECT_EQ(withKana.decision.kanaCount, 1);
    // The code points are Han, space, a, b, space, Han, katakana, so 0, 5 and 6 are the CJ
    // positions. The Han at 0 follows the kana at 6 despite the gap.
    for (const std::size_t i : {0U, 5U, 6U}) EXPECT_EQ(withKana.routes[i], Route::japanese_cj) << i;
    EXPECT_EQ(withKana.routes[1], Route::ascii);

    Counters counters;
    CodePoints s;
    std::vector<Route> routes;
    CjDecision decision;
    // Calls decode and route separately so that counters can be handed to the routing step.
    ASSERT_TRUE(preprocessor.decode("\xE6\xBC\xA2 ab \xE5\xAD\x97", s, nullptr));
    preprocessor.route(s, routes, &counters, &decision);
    EXPECT_TRUE(decision.evaluated);
    EXPECT_FALSE(decision.kanaShortcut);
    EXPECT_FALSE(decision.japanese);
    EXPECT_LT(decision.probability, decision.threshold);
    EXPECT_EQ(decision.hanCount, 2);
    EXPECT_EQ(routes[0], Route::chinese_han);
    EXPECT_EQ(routes[5], Route::chinese_han);
    // Two runs but one evaluation: the model scores the name, not each run.
    EXPECT_EQ(counters.cjModelEvaluations, 1U);
}

// The tokens of every bag, for comparing two processings of a name.
std::vector<std::vector<std::uint16_t>> tokensOf(const ProcessedName& processed) {
    // Copies the tokens into vectors of their own, so the expected values remain usable after the
    // preprocessor that produced them is destroyed.
    std::vector<std::vector<std::uint16_t>> tokens;
    for (const TokenBag& bag : processed.bags) tokens.emplace_back(bag.begin(), bag.end());
    return tokens;
}

TEST(CharacterPreprocessor, ASharingPreprocessorReadsTheSameModelsAndOutlivesTheFirst) {
    TempDir dir;
    auto first = std::make_unique<CharacterPreprocessor>(fixturePreprocessor(dir, testing::chineseCjModel()));
    CharacterPreprocessor second = CharacterPreprocessor::sharingModelsOf(*first);
    // Compares addresses, not contents: the tables must be shared rather than loaded or copied
    // again.
    EXPECT_EQ(&second.characterTables(), &first->characterTables());
    const std::vector<std::string> names = {"\xE6\xBC\xA2 ab \xE5\xAD\x97", "\xE6\xBC\xA2 ab \xE5\xAD\x97\xE3\x82\xAB",
                                            "Show.S01E02.720p", "\xD0\x90\xD0\x91 1"};
    std::vector<std::vector<std::vector<std::uint16_t>>> expected;
    for (const std::string& name : names) expected.push_back(tokensOf(first->process(name)));
    // The expected tokens had to be collected before this point. From here on the second
    // preprocessor alone must keep the shared models alive.
    first.reset();
    // Alone now, with scratch of its own, it reads every name as the first did.
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(tokensOf(second.process(names[i])), expected[i]) << i;
        // Only name 1 contains katakana. Name 0 has the same Han without it and stays Chinese, and
        // the other two have no CJ characters.
        EXPECT_EQ(second.prepare(names[i]).decision.japanese, i == 1) << i;
    }
}

TEST_F(CharacterPreprocessorTest, NonLatinScriptTest) {
    EXPECT_FALSE(preprocessor.containsNonLatinScript("Caf\xC3\xA9"));
    EXPECT_FALSE(preprocessor.containsNonLatinScript(""));
    EXPECT_FALSE(
        preprocessor.containsNonLatinScript("\xEF\xBC\xA1\xE3\x80\x80"));  // full-width A, ideographic space
    // The Greek alpha alone would give true, but the zero byte makes the name undecodable, and the
    // answer is then false rather than an exception.
    EXPECT_FALSE(preprocessor.containsNonLatinScript(std::string("\xCE\xB1\0", 3)));  // refused
    EXPECT_TRUE(preprocessor.containsNonLatinScript("\xCE\xB1"));                     // Greek alpha
    EXPECT_TRUE(preprocessor.containsNonLatinScript("a\xE2\x98\x85"));                // U+2605
    EXPECT_TRUE(preprocessor.containsNonLatinScript("\xC3\xB7"));                     // U+00F7
    EXPECT_TRUE(preprocessor.containsNonLatinScript("\xD0\x90"));                     // Cyrillic
    EXPECT_TRUE(preprocessor.containsNonLatinScript("\xE3\x81\x82"));                 // hiragana
}

TEST_F(CharacterPreprocessorTest, ReportsSizes) {
    EXPECT_EQ(preprocessor.characterTableBytes(), preprocessor.characterTables().bytes());
    EXPECT_EQ(preprocessor.contextualModelFileBytes(),
              testing::trieBytes(testing::fixtureJapaneseWords()).size() +
                  testing::trieBytes(testing::fixtureChineseWords()).size());
    EXPECT_GT(preprocessor.contextualRuntimeTableBytes(), 0U);
    // Processes a name with a Han run first, so that scratch is in use. The total must then exceed
    // the detector's share, as the preprocessor has buffers of its own.
    preprocessor.process("\xE6\xBC\xA2\xE5\xAD\x97 and more");
    EXPECT_GT(preprocessor.reusableScratchBytes(), preprocessor.chineseJapaneseDetector().scratchBytes());
}

// An empty transliterator path means that model is left out and adds no file bytes. A path that is
// given but cannot be opened is an error that names the file.
TEST(CharacterPreprocessor, LoadsWithoutTransliteratorsAndPropagatesLoaderErrors) {
    TempDir dir;
    const auto paths = testing::writeFixtureModel(dir);
    CharacterPreprocessor plain(paths.characterMap, paths.chineseJapanese, {}, {});
    EXPECT_EQ(plain.contextualModelFileBytes(), 0U);
    try {
        CharacterPreprocessor broken(paths.characterMap, paths.chineseJapanese, dir.path() / "absent.bin",
                                     {});
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot open contextual transliteration model " + (dir.path() / "absent.bin").string());
    }
    // Passes each file in the other's place, so both loaders must reject a file that exists but
    // has the wrong format.
    EXPECT_THROW(CharacterPreprocessor(paths.chineseJapanese, paths.chineseJapanese, {}, {}),
                 std::runtime_error);
    EXPECT_THROW(CharacterPreprocessor(paths.characterMap, paths.characterMap, {}, {}), std::runtime_error);
}

}  // namespace
}  // namespace quorvanite::model::preprocessing
