// The shipped preprocessing files of models/default, read through the real
// loaders: names of each script must come out with the readings a reader of
// that language would write.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "preprocessing/character_preprocessor.hpp"
#include "preprocessing/token_bags.hpp"

namespace quorvanite::model::preprocessing {
namespace {

const std::filesystem::path modelDir = std::filesystem::path(QUORVANITE_SOURCE_DIR) / "models" / "default";

// The static is built on the first call and shared by every test after that, so the four files are
// loaded once per run. If the constructor throws, the next call tries again.
CharacterPreprocessor& shipped() {
    static CharacterPreprocessor preprocessor(modelDir / "character_map.bin", modelDir / "chinese_japanese.bin",
                                              modelDir / "transliteration_japanese.bin",
                                              modelDir / "transliteration_chinese.bin");
    return preprocessor;
}

struct Reading {
    std::string letters;  // the bag's letters a-z
    // When a bag holds several script marks, readings keeps the last one.
    std::uint16_t mark;   // its script mark, 0 when it has none
    bool operator==(const Reading&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Reading;
// without it a failed comparison prints raw bytes.
void PrintTo(const Reading& r, std::ostream* os) {
    *os << r.letters << '/' << r.mark;
}

// One reading per character of the name (begin and end bags dropped).
std::vector<Reading> readings(std::string_view name) {
    const ProcessedName processed = shipped().process(name);
    EXPECT_TRUE(processed.ok);
    std::vector<Reading> out;
    // Writing i + 1 < size instead of i < size - 1 keeps an empty bag list from wrapping the
    // unsigned size to a huge bound.
    for (std::size_t i = 1; i + 1 < processed.bags.size(); ++i) {
        Reading r{"", 0};
        for (const std::uint16_t t : processed.bags[i]) {
            if (tokens::isLetter(t)) r.letters += static_cast<char>('a' + (t - tokens::firstLetter));
            // The range test needs the script marks to have consecutive numbers. The upper-case
            // mark lies outside it, which is why Ё is expected as plain "yo" with the Cyrillic
            // mark.
            if (t >= tokens::chineseReading && t <= tokens::modifiedLatinLigature) r.mark = t;
            EXPECT_NE(t, tokens::unknown) << name;
        }
        out.push_back(r);
    }
    return out;
}

std::vector<Reading> marked(std::uint16_t mark, std::vector<std::string> letters) {
    std::vector<Reading> out;
    for (std::string& l : letters) out.push_back({std::move(l), mark});
    return out;
}

// Several names can only pass when the word around a character picks its reading: 行 must give
// hang, 长 chang and 重 chong. In kana, the long mark repeats the vowel before it (ヒー gives hi, i)
// and the small っ takes the consonant that follows (t, to).
TEST(DefaultModelTest, ReadsEachScriptAsItsReadersWould) {
    constexpr auto ja = tokens::japaneseReading;
    constexpr auto zh = tokens::chineseReading;
    EXPECT_EQ(readings("進撃の巨人"), marked(ja, {"shin", "geki", "no", "kyo", "jin"}));
    EXPECT_EQ(readings("学校のヒーロー"), marked(ja, {"gak", "kou", "no", "hi", "i", "ro", "o"}));
    EXPECT_EQ(readings("ワンピース"), marked(ja, {"wa", "n", "pi", "i", "su"}));
    EXPECT_EQ(readings("ちょっと"), marked(ja, {"ch", "o", "t", "to"}));
    EXPECT_EQ(readings("银行"), marked(zh, {"yin", "hang"}));
    EXPECT_EQ(readings("长城"), marked(zh, {"chang", "cheng"}));
    EXPECT_EQ(readings("重庆"), marked(zh, {"chong", "qing"}));
    EXPECT_EQ(readings("한국"), marked(tokens::hangul, {"han", "guk"}));
    EXPECT_EQ(readings("Ёлка"), marked(tokens::cyrillic, {"yo", "l", "k", "a"}));
    EXPECT_EQ(readings("Щука"), marked(tokens::cyrillic, {"shch", "u", "k", "a"}));
    EXPECT_EQ(readings("éßÆ"), (std::vector<Reading>{{"e", tokens::modifiedLatin},
                                                     {"ss", tokens::modifiedLatin},
                                                     {"ae", tokens::modifiedLatinLigature}}));
}

// The decision is read straight from prepare, so a wrong verdict shows even where both languages
// would give the same letters. The evaluated flag is expected for names with kana too, so it does
// not tell that the linear model ran.
TEST(DefaultModelTest, TellsHanOnlyJapaneseFromChinese) {
    const struct {
        const char* name;
        bool japanese;
    } cases[] = {
        {"東京喰種", true},       {"鬼滅之刃", false},     {"中华人民共和国", false},
        {"呪術廻戦", true},       {"天气之子", false},     {"千と千尋", true},  // kana decides the last
        {"流浪地球", false},      {"君の名は", true},
    };
    for (const auto& c : cases) {
        const PreparedName prepared = shipped().prepare(c.name);
        EXPECT_TRUE(prepared.decision.evaluated) << c.name;
        EXPECT_EQ(prepared.decision.japanese, c.japanese) << c.name;
    }
}

TEST(DefaultModelTest, FilesStaySmall) {
    std::uintmax_t total = 0;
    for (const char* file : {"character_map.bin", "chinese_japanese.bin", "transliteration_japanese.bin",
                             "transliteration_chinese.bin"})
        total += std::filesystem::file_size(modelDir / file);
    // The limit is 10 * 2^20 = 10485760 bytes for the four files together. A missing file makes
    // file_size throw, which fails the test as well.
    EXPECT_LT(total, 10u << 20);
}

}  // namespace
}  // namespace quorvanite::model::preprocessing
