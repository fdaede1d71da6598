#include "convert/languages.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "convert/generated/languages.hpp"
#include "quorvanite/text/regex.hpp"

namespace convert = quorvanite::convert;
using Codes = std::vector<std::string>;

namespace {

TEST(LanguageTable, RowsCompileAndCoverTheCodes) {
    ASSERT_EQ(convert::generated::languages.size(), 130u);
    std::vector<std::string> firstSeen;
    for (const auto& [pattern, code] : convert::generated::languages) {
        EXPECT_NO_THROW(quorvanite::text::Regex(pattern, true)) << pattern;
        ASSERT_EQ(code.size(), 3u) << code;
        if (std::find(firstSeen.begin(), firstSeen.end(), code) == firstSeen.end())
            firstSeen.emplace_back(code);
    }
    const std::vector<std::string> expected{
        "eng", "jpn", "deu", "ita", "fra", "spa", "por", "rus", "ukr", "ces", "slk", "pol", "hun", "ron",
        "nld", "swe", "dan", "nor", "fin", "tur", "ara", "heb", "ell", "tha", "vie", "ind", "msa", "kor",
        "hin", "tam", "tel", "mal", "kan", "ben", "mar", "pan", "cat", "kir", "zho", "tgl", "bos", "bul",
        "isl", "lav", "lit", "est", "sqi", "fas", "kat", "srp", "hrv", "slv", "mkd", "urd", "nep", "sin",
        "mya", "khm", "lao", "aze", "hye", "kaz", "uzb", "bel", "yue", "cmn", "tat"};
    EXPECT_EQ(firstSeen, expected);
}

TEST(LanguageCodesOfToken, CodesComeInTableOrderThroughEachStage) {
    struct Case {
        std::string token;
        Codes codes;
    };
    const Case cases[] = {
        // Whole token: table order, not text order.
        {"JPN.ENG", {"eng", "jpn"}},
        {"English", {"eng"}},
        {"english", {"eng"}},
        {"ENGLISH", {"eng"}},
        {"ITA-ENG", {"eng", "ita"}},
        {"chs.eng", {"eng", "zho"}},
        {"[ENG]", {"eng"}},
        {"VOSTFR", {"fra"}},
        {"FRAN\xC3\x87"
         "AIS",
         {"fra"}},                                                              // FRANÇAIS
        {"\xD1\x80\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", {"rus"}},  // русский
        {"Swiss-German", {"deu"}},
        // A closing bracket may only follow a spelling, so JPN after ] is no
        // word; once the first stage finds eng, the later stages do not run.
        {"ENG]JPN", {"eng"}},
        // Second stage: subtitle and dub words and track counts removed.
        {"GerDub", {"deu"}},
        {"SUBITA", {"ita"}},
        {"ENGx2", {"eng"}},
        {"2xENG", {"eng"}},
        // Third stage: pieces between separators, then camel-case parts.
        {"EngJpn", {"eng", "jpn"}},
        {"(ENG(", {"eng"}},
        // Chinese and Japanese tags naming several languages.
        {"\xE5\x9B\xBD\xE7\xB2\xA4\xE5\x8F\x8C\xE8\xAF\xAD", {"yue", "cmn"}},  // 国粤双语
        {"\xE7\xAE\x80\xE6\x97\xA5\xE5\x8F\x8C\xE8\xAF\xAD", {"zho", "jpn"}},  // 简日双语
        {"\xE7\xAE\x80\xE7\xB9\x81\xE5\x86\x85\xE5\xB0\x81", {"zho"}},         // 简繁内封
        {"\xE4\xB8\xAD\xE8\x8B\xB1\xE5\xAD\x97\xE5\xB9\x95", {"zho", "eng"}},  // 中英字幕
        // Nothing named.
        {"SUBS", {}},
        {"Multi", {}},
        {"[Dub]", {}},
        {"ESub", {}},
        {"", {}},
        {"Engine", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert::languageCodesOfToken(c.token), c.codes) << c.token;
    }
}

TEST(LanguageCodesOfToken, InvalidUtf8OnlyThroughValidPieces) {
    EXPECT_EQ(convert::languageCodesOfToken("ENG.\xFF"), Codes{"eng"});
    EXPECT_EQ(convert::languageCodesOfToken("\xC3\x28"), Codes{});
    EXPECT_EQ(convert::languageCodesOfToken(std::string("EN\0G", 4)), Codes{});
}

}  // namespace
