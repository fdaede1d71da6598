/*
 * Checks, token by token, which bags CharacterPreprocessor makes from a name, using small model
 * files with known contents. The helpers write those files into a scratch directory, load them,
 * run a name through and strip the begin and end bags, so that a test compares only what its
 * characters gave. Most expected bags are written as plain token numbers, so renumbering a token
 * makes these tests fail. Other tests call emit, expand and processBatch directly to check traces,
 * sources and counters. The error tests use the same object again after an exception, because a
 * failed name must not spoil the next one.
 */
#include "preprocessing/token_bags.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "preprocessing/character_preprocessor.hpp"
#include "preprocessing/fixture_models.hpp"

namespace quorvanite::model::preprocessing {
namespace {

using testing::TempDir;
using Bag = std::vector<std::uint16_t>;
using Bags = std::vector<Bag>;

// Copies only the tokens a bag holds, giving plain vectors that GoogleTest can compare and print.
Bags toVectors(std::span<const TokenBag> bags) {
    Bags out;
    for (const TokenBag& bag : bags) out.emplace_back(bag.begin(), bag.end());
    return out;
}

// The bags of a name between its begin and end bags.
Bags innerBags(CharacterPreprocessor& preprocessor, std::string_view name) {
    const ProcessedName processed = preprocessor.process(name);
    EXPECT_TRUE(processed.ok);
    Bags bags = toVectors(processed.bags);
    // An empty name still has its begin and end bags, so it passes here and gives an empty list.
    EXPECT_EQ(bags.front(), Bag{tokens::begin});
    EXPECT_EQ(bags.back(), Bag{tokens::end});
    return Bags(bags.begin() + 1, bags.end() - 1);
}

// The file names are fixed, so a second call with the same directory replaces the files of the
// first. The Chinese dictionary is the fixture one in every case.
CharacterPreprocessor preprocessorWith(
    const TempDir& dir, const std::vector<testing::TableSpec>& tables, const testing::CjModelSpec& cj = {},
    const std::vector<testing::TrieWord>& japanese = testing::fixtureJapaneseWords()) {
    return CharacterPreprocessor(dir.write("map.bin", testing::characterMapBytes(tables)),
                                 dir.write("cj.bin", testing::cjModelBytes(cj)),
                                 dir.write("ja.bin", testing::trieBytes(japanese)),
                                 dir.write("zh.bin", testing::trieBytes(testing::fixtureChineseWords())));
}

class TokenBagsTest : public ::testing::Test {
  protected:
    // Must be declared before the preprocessors: members are built in order and destroyed in
    // reverse, so the directory exists before both and outlives them. The two write the same file
    // names one after the other and differ only in the weights of the CJ model.
    TempDir dir;
    CharacterPreprocessor japanese = preprocessorWith(dir, testing::fixtureTables());
    CharacterPreprocessor chinese =
        preprocessorWith(dir, testing::fixtureTables(), testing::chineseCjModel());
};

TEST_F(TokenBagsTest, BagContentsByRoute) {
    struct Case {
        const char* name;
        Bags bags;
    };
    // Printable ASCII other than capitals has its code minus 30 as token: space 32 gives 2, '0'
    // gives 18, 'a' gives 67, '~' gives 96. A capital takes the token of its small letter plus
    // 136. Elsewhere the reading comes first, then the script mark, then 136 if upper case; 137
    // stands in where the tables have no reading.
    const Case cases[] = {
        {"", {}},
        {"Ab", {{67, 136}, {68}}},
        {" ~\t\x7F", {{2}, {96}, {135}, {135}}},
        {"09", {{18}, {27}}},
        {"\xEF\xBC\xA1\xE3\x80\x80", {{67}, {2}}},             // full-width A (no uppercase mark), U+3000
        {"\xC3\xA9\xC3\x89", {{71, 127}, {71, 127, 136}}},     // é É
        {"\xC3\xA6\xC3\x9F", {{67, 71, 128}, {85, 85, 127}}},  // æ ß
        {"\xC4\x80", {{137, 127}}},                            // Ā, no entry
        {"\xD0\x90\xD0\xB4\xD0\x91", {{67, 126, 136}, {70, 126}, {137, 126, 136}}},  // А д Б
        {"\xED\x95\x9C\xEA\xB0\x80", {{74, 67, 80, 125}, {137, 125}}},               // 한 가
        {"\xEF\xBF\xBD\xC2\xA0", {{137}, {134}}},                                    // U+FFFD U+00A0
        {"\xE2\x80\x94\xE2\x82\xAC\xD9\xA3", {{133}, {132}, {130}}},                 // U+2014 U+20AC U+0663
        {"\xCC\x81\xCE\xB1\xF0\x9F\x98\x80", {{131}, {129}, {132}}},                 // U+0301 alpha U+1F600
        {"\xC3\x97\xC3\xB7", {{90}, {129}}},                                         // × reads x; ÷
    };
    // None of these names contains a Han character, so the verdict of the CJ model plays no part
    // in them.
    for (const Case& c : cases) EXPECT_EQ(innerBags(japanese, c.name), c.bags) << c.name;
}

// The last token tells the road taken, 124 for Japanese and 123 for Chinese. The same 漢 gives kan
// (77, 67, 80) on the first and han (74, 67, 80) on the second.
TEST_F(TokenBagsTest, HanAndKanaReadingsOnEachRoad) {
    // 漢 alone on the Japanese road: its Japanese reading kan.
    EXPECT_EQ(innerBags(japanese, "\xE6\xBC\xA2"), (Bags{{77, 67, 80, 124}}));
    // 中 has no Japanese reading and falls back to the generic one; カ あ read as kana.
    EXPECT_EQ(innerBags(japanese, "\xE4\xB8\xAD\xE3\x82\xAB\xE3\x81\x82"),
              (Bags{{92, 74, 81, 80, 73, 124}, {77, 67, 124}, {67, 124}}));
    // The dictionary word 漢字 gives kan ji; the 漢 after it reads from the table.
    EXPECT_EQ(innerBags(japanese, "\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2"),
              (Bags{{77, 67, 80, 124}, {76, 75, 124}, {77, 67, 80, 124}}));
    // On the Chinese road: generic readings, the dictionary word 中国, unknown Han.
    EXPECT_EQ(innerBags(chinese, "\xE6\xBC\xA2\xE4\xB8\xAD\xE5\x9B\xBD\xE4\xB8\x80"),
              (Bags{{74, 67, 80, 123}, {92, 74, 81, 80, 73, 123}, {73, 87, 81, 123}, {137, 123}}));
}

// Only a missing entry falls back to the generic table. Here 中 is listed with a letter count of 0,
// which settles the matter: the bag gets 137 and the character counts as unmapped, although
// han_generic has zhong for it.
TEST(TokenBags, JapaneseTableEntryWithoutLettersDoesNotFallBack) {
    TempDir dir;
    auto tables = testing::fixtureTables();
    // Put at the front because 0x4E2D is smaller than the other keys, which keeps the table in
    // ascending order.
    tables[1].entries.insert(tables[1].entries.begin(), {0x4E2D, 0});  // 中 listed, no letters
    auto preprocessor = preprocessorWith(dir, tables);
    Counters counters;
    const auto processed = preprocessor.process("\xE4\xB8\xAD", counters);
    // Index 1 is the first character, since bag 0 is the begin bag.
    EXPECT_EQ(toVectors(processed.bags)[1], (Bag{137, 124}));
    EXPECT_EQ(counters.unmapped, 1U);
}

TEST_F(TokenBagsTest, CallerMadeRoutesAndTraces) {
    // The routes come from the test, not from the characters, so emit can be given pairs that do
    // not belong together, such as É (0xC9) on the ASCII route. The last route, 200, is no named
    // value and is expected to act like Route::unknown.
    const std::vector<std::uint32_t> s = {0xC9, 0x6F22, 0x5B57, 0x6F22, 0x3B1, 0x41};
    const std::vector<Route> routes = {Route::ascii,       Route::japanese_cj, Route::japanese_cj,
                                       Route::japanese_cj, Route::unknown,     static_cast<Route>(200)};
    // The bag already in the vector must vanish: the result has exactly eight bags, begin, six
    // characters and end.
    std::vector<TokenBag> bags = {TokenBag{}};
    std::vector<ContextualTrace> traces;
    Counters counters;
    japanese.emit(s, routes, bags, &counters, &traces);
    const Bags got = toVectors(bags);
    EXPECT_EQ(
        got,
        (Bags{{138}, {133, 136}, {77, 67, 80, 124}, {76, 75, 124}, {77, 67, 80, 124}, {129}, {129}, {139}}));
    // Traces have no entries for begin and end, so the trace of a code point has its own index
    // while its bag is one further on.
    ASSERT_EQ(traces.size(), s.size());
    // 漢字 covers code points 1 and 2. Both traces name 1 as the start, and the second has offset 1
    // in a match of length 2. The 漢 at index 3 begins no word, so its length is 0 and it is the
    // one miss.
    EXPECT_EQ(traces[1].matchStart, 1U);
    EXPECT_EQ(traces[2].matchStart, 1U);
    EXPECT_EQ(traces[2].matchOffset, 1U);
    EXPECT_EQ(traces[2].matchLength, 2U);
    EXPECT_EQ(traces[3].matchLength, 0U);
    EXPECT_EQ(counters.contextualMatches, 1U);
    EXPECT_EQ(counters.contextualCharacters, 2U);
    EXPECT_EQ(counters.contextualMisses, 1U);
    EXPECT_EQ(counters.classCounts[0], 1U);
    EXPECT_EQ(counters.classCounts[5], 3U);
    // Counts both alpha on the unknown route and the character with route 200.
    EXPECT_EQ(counters.classCounts[7], 2U);

    // One route per code point is required; one route for six code points must be refused.
    const std::vector<Route> tooFew = {Route::ascii};
    EXPECT_THROW(japanese.emit(s, tooFew, bags, nullptr, nullptr), std::invalid_argument);
}

TEST(TokenBags, LongReadingsFillOrOverflowABag) {
    TempDir dir;
    auto tables = testing::fixtureTables();
    // Fifteen letters: the bag of a lower-case letter is exactly full, the
    // upper-case one needs one token more. Thirteen letters: the thirteenth
    // has no bits and reads as code 0.
    tables[4].entries = {{0x0411, testing::letterReading("abcdefghijklmno")},
                         {0x0431, testing::letterReading("abcdefghijklmno")},
                         {0x0432, testing::letterReading("abcdefghijklm")}};
    // The ninth token of an expansion has only bits 60 to 63, so 15 is the largest value that
    // survives there.
    tables[5].entries = {{0x00E9, testing::tokenExpansion({71, 72, 73, 74, 75, 76, 77, 78, 15})}};
    auto preprocessor = preprocessorWith(dir, tables);

    const Bags lower = innerBags(preprocessor, "\xD0\xB1\xD0\xB2\xC3\xA9");
    // Fifteen letters and the Cyrillic mark make 16 tokens, the most a bag takes.
    EXPECT_EQ(lower[0].size(), 16U);
    EXPECT_EQ(lower[0].back(), tokens::cyrillic);
    EXPECT_EQ(lower[1].size(), 14U);
    // Letter code 1 is token 67, so code 0 comes out as 66. Index 12 is the thirteenth letter, and
    // the mark follows it.
    EXPECT_EQ(lower[1][12], 66);
    EXPECT_EQ(lower[2], (Bag{71, 72, 73, 74, 75, 76, 77, 78, 15, 127}));

    std::vector<TokenBag> bags;
    try {
        preprocessor.processOne("a\xD0\x91z", bags, nullptr);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "token bag overflow");
    }
    // The exception leaves the bags made so far in the caller's vector, so a caller that catches
    // it must not take them for a finished name.
    EXPECT_EQ(bags.size(), 3U);  // begin, a, and the overflowing bag
    EXPECT_EQ(innerBags(preprocessor, "ab"), (Bags{{67}, {68}}));
}

TEST(TokenBags, MismatchedDictionaryWordAbortsOnlyItsName) {
    TempDir dir;
    auto words = testing::fixtureJapaneseWords();
    // The dictionary entry now has one bag for two characters. Bags must stay one per character,
    // so a match on it has to throw instead of shifting everything after it.
    words[0].bagCountOverride = 1;
    auto preprocessor = preprocessorWith(dir, testing::fixtureTables(), {}, words);
    try {
        preprocessor.process("\xE6\xBC\xA2\xE5\xAD\x97");
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "contextual terminal does not preserve source positions");
    }
    // In this order the two characters form no dictionary word, so both read from the table and
    // the faulty entry is not reached; 漢 alone does not reach it either.
    EXPECT_EQ(innerBags(preprocessor, "\xE5\xAD\x97\xE6\xBC\xA2"), (Bags{{76, 75, 124}, {77, 67, 80, 124}}));
    EXPECT_EQ(innerBags(preprocessor, "\xE6\xBC\xA2"), (Bags{{77, 67, 80, 124}}));
}

TEST_F(TokenBagsTest, ExpandSplitsMultiLetterBags) {
    std::vector<TokenBag> bags(4);
    for (const std::uint16_t t : {138}) bags[0].push(t);
    for (const std::uint16_t t : {77, 67, 80, 124}) bags[1].push(t);
    for (const std::uint16_t t : {67, 136}) bags[2].push(t);
    for (const std::uint16_t t : {139}) bags[3].push(t);
    const ExpandedBags expanded = japanese.expand(bags);
    // A bag with several letters becomes one bag per letter, each keeping the other tokens, and
    // the first also gets 140. So kan turns into {77, 140, 124}, {67, 124} and {80, 124}, while
    // {67, 136} has one letter and stays whole.
    EXPECT_EQ(toVectors(expanded.bags),
              (Bags{{138}, {77, 140, 124}, {67, 124}, {80, 124}, {67, 136}, {139}}));
    // Each entry is the index of the bag a piece came from, so results for the pieces can be led
    // back to the character: 1 appears three times for the three letters of kan.
    EXPECT_EQ(expanded.sources, (std::vector<std::uint32_t>{0, 1, 1, 1, 2, 3}));

    // Repeated letters: only the first piece is marked.
    std::vector<TokenBag> repeated(1);
    for (const std::uint16_t t : {77, 67, 77, 136}) repeated[0].push(t);
    EXPECT_EQ(toVectors(japanese.expand(repeated).bags), (Bags{{77, 140, 136}, {67, 136}, {77, 136}}));

    // No bag of an ASCII name holds more than one letter, so expand must return the same bags and
    // sources that simply count up.
    const ProcessedName ascii = japanese.process("Hello, world");
    const ExpandedBags passed = japanese.expand(ascii.bags);
    EXPECT_EQ(toVectors(passed.bags), toVectors(ascii.bags));
    std::vector<std::uint32_t> counting(ascii.bags.size());
    std::iota(counting.begin(), counting.end(), 0U);
    EXPECT_EQ(passed.sources, counting);
}

TEST_F(TokenBagsTest, CountersAddUpOverAMixedScriptBatch) {
    // The name with a zero byte needs its length given, or the string would end at "bad". It and
    // the one of 16385 characters are refused, but only the latter counts as oversized.
    const std::vector<std::string> names = {
        "The.Show.S01E02.1080p",
        "\xE6\xBC\xA2\xE5\xAD\x97 \xE3\x82\xAB",           // 漢字 カ
        "\xD0\x90\xD0\xB4 \xED\x95\x9C \xC3\xA9\xC3\xA6",  // А д 한 é æ
        std::string("bad\0name", 8),
        std::string(16385, 'x'),
        "\xE4\xB8\xAD\xE5\x9B\xBD\xE4\xB8\x80 \xFF \xCE\xB1",  // 中国一, invalid byte, alpha
        "",
    };
    Counters counters;
    const ProcessedBatch batch = chinese.processBatch(names, counters);
    ASSERT_EQ(batch.ok, (std::vector<std::uint8_t>{1, 1, 1, 0, 0, 1, 1}));
    // The bags of name i run from offsets[i] up to offsets[i + 1], which takes one entry more than
    // there are names.
    ASSERT_EQ(batch.offsets.size(), names.size() + 1);
    EXPECT_EQ(batch.offsets.front(), 0U);
    EXPECT_EQ(batch.offsets.back(), batch.bags.size());
    EXPECT_EQ(batch.offsets[4], batch.offsets[3]);  // refused names add no bags
    EXPECT_EQ(batch.offsets[5], batch.offsets[4]);

    std::uint64_t bytes = 0, tokensInBags = 0;
    for (const auto& name : names) bytes += name.size();
    for (const TokenBag& bag : batch.bags) tokensInBags += bag.count;
    const std::uint64_t accepted = 5;
    // Names and input bytes include the refused names; code points, bags and tokens cover only the
    // accepted ones.
    EXPECT_EQ(counters.names, names.size());
    EXPECT_EQ(counters.inputBytes, bytes);
    EXPECT_EQ(counters.bags, batch.bags.size());
    // Every accepted name adds a begin and an end bag, the empty one too. The accepted names have
    // 21 + 4 + 7 + 7 + 0 = 39 code points, so 39 + 2 * 5 = 49 bags are expected.
    EXPECT_EQ(counters.bags, counters.codePoints + 2 * accepted);
    EXPECT_EQ(counters.tokens, tokensInBags);
    EXPECT_EQ(std::accumulate(counters.classCounts.begin(), counters.classCounts.end(), std::uint64_t{0}),
              counters.codePoints);
    EXPECT_EQ(counters.oversizedNames, 1U);
    // The invalid byte 0xFF becomes U+FFFD and its name is still accepted.
    EXPECT_EQ(counters.replacements, 1U);
    EXPECT_EQ(counters.cjModelEvaluations, 1U);  // 漢字 カ is settled by its kana
    // 漢字 is found in the Japanese dictionary although this CJ model judges Han text Chinese,
    // because the カ in the name decides first.
    EXPECT_EQ(counters.contextualMatches, 2U);   // 漢字 and 中国
    EXPECT_EQ(counters.contextualCharacters, 4U);
    EXPECT_EQ(counters.contextualMisses, 2U);  // カ and 一
    EXPECT_EQ(counters.unmapped, 1U);          // 一 has no reading
    EXPECT_EQ(counters.classCounts[1], 2U);    // é æ
    EXPECT_EQ(counters.classCounts[2], 2U);
    EXPECT_EQ(counters.classCounts[3], 1U);
    EXPECT_EQ(counters.classCounts[4], 3U);
    EXPECT_EQ(counters.classCounts[5], 3U);
    EXPECT_EQ(counters.classCounts[6], 1U);  // alpha
    EXPECT_EQ(counters.classCounts[7], 1U);  // U+FFFD

    // The overload without counters must give the same bags, so counting may not change the
    // result.
    const ProcessedBatch plain = chinese.processBatch(names);
    EXPECT_EQ(toVectors(plain.bags), toVectors(batch.bags));
}

}  // namespace
}  // namespace quorvanite::model::preprocessing
