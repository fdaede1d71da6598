#include "convert/languages.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "convert/generated/languages.hpp"
#include "quorvanite/text/regex.hpp"

namespace convert = quorvanite::convert;
using Codes = std::vector<std::string>;

namespace {

TEST(LanguageTable, RowsCompileAndCoverTheCodes) {
    // The design table's 130 rows, then the rows added after them.
    ASSERT_EQ(convert::generated::languages.size(), 165u);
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
        "mya", "khm", "lao", "aze", "hye", "kaz", "uzb", "bel", "yue", "cmn", "tat", "roh", "afr", "mon"};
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

// The language forms of real names: French tags, lists joined by dashes,
// pluses and slashes, run-together dub and subtitle words, Portuguese and
// Chinese words.
TEST(LanguageCodesOfToken, ReadsTheLanguageFormsOfRealNames) {
    struct Case {
        std::string token;
        Codes codes;
    };
    const Case cases[] = {
        {"VFF", {"fra"}},      {"VFQ", {"fra"}},          {"VFI", {"fra"}},
        {"VF2", {"fra"}},      {"VOSTFR", {"fra"}},       {"TRUEFRENCH", {"fra"}},
        {"MULTi VFF", {"fra"}},
        {"ITA-ENG", {"eng", "ita"}},  // table order, not the text's
        {"Ukr-Eng", {"eng", "ukr"}},  {"ENG+JPN", {"eng", "jpn"}},  {"Pol/Eng", {"eng", "pol"}},
        {"EngDub", {"eng"}},          {"FreEngSub", {"fra", "eng"}},
        {"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", {"ell"}},  // Greek in Greek, either case
        {"\u0395\u039b\u039b\u0397\u039d\u0399\u039a\u0386", {"ell"}},
        {"dual audio EN,ES", {"eng", "spa"}},
        {"Dublado", {"por"}},         {"Legendado", {"por"}},
        {"ingl\u00eas portugu\u00eas", {"eng", "por"}},
        {"INGL\u00caS", {"eng"}},    {"Portugu\u00e9s", {"por"}},  {"Espanhol", {"spa"}},
        {"Lat", {"spa"}},
        {"Franc\u00eas,Alem\u00e3o,Russo", {"fra", "deu", "rus"}},
        {"RoDubbed", {"ron"}},  {"RoSubbed", {"ron"}},  {"RO", {"ron"}},  {"-Ro", {}},  {"PLLEK", {"pol"}},  {"RU-KA", {"rus", "kat"}},
        {"Romansh", {"roh"}},   {"Rumantsch", {"roh"}}, {"Afrikaans", {"afr"}},  {"Khalkha", {"mon"}},  {"Arab", {"ara"}},
        {"catal\u00e0", {"cat"}},
        {"\u56fd\u8bed", {"zho", "cmn"}},  // 国语
        {"\u7ca4\u8bed", {"yue"}},         // 粤语
        {"\u4e2d\u5b57", {"zho"}},         // 中字
        {"\u7ca4\u8bed\u4e2d\u5b57", {"yue", "zho"}},  // 粤语中字: its two-character words
        {"\u7535\u5f71\u5929\u5802", {}},              // 电影天堂: words that name no language
        {"MULTi", {}},  {"VO", {}},  // no one language
        // Two-letter codes in capitals ("Cars.2.2011.EN.SE.FI.PAL"), and a
        // subtitle file's suffix in small letters ("Title.ar.srt").
        {"FI", {"fin"}},  {"NO.ICE", {"isl", "nor"}},  {"EN+DA+NB+SV", {"eng", "dan", "nor", "swe"}},
        {"ar", {"ara"}},  {"No", {}},  {"fi", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(convert::languageCodesOfToken(c.token), c.codes);
    }
}

// Subtitle tags that name a region rather than a language: the Nordic
// countries' subtitles and Brazilian ones. The words alone keep their readings.
TEST(LanguageCodesOfToken, ReadsRegionalSubtitleTags) {
    struct Case {
        std::string token;
        Codes codes;
    };
    const Case cases[] = {
        {"Nordic.Subs", {"nor", "dan", "fin", "swe"}},
        {"NORDiC-SUB", {"nor", "dan", "fin", "swe"}},
        {"NORDiC", {"nor"}},
        {"Dk-Subs", {"dan"}},
        {"legendas BR", {"por"}},
        {"Leg. BR", {"por"}},
        {"legendado.br", {"por"}},
        {"BR", {}},
        {"Legendas", {}},
        {"Portuguesa", {"por"}},
        {"Uzbekistan", {"uzb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(convert::languageCodesOfToken(c.token), c.codes);
    }
}

TEST(LanguageCodesOfToken, InvalidUtf8OnlyThroughValidPieces) {
    EXPECT_EQ(convert::languageCodesOfToken("ENG.\xFF"), Codes{"eng"});
    EXPECT_EQ(convert::languageCodesOfToken("\xC3\x28"), Codes{});
    EXPECT_EQ(convert::languageCodesOfToken(std::string("EN\0G", 4)), Codes{});
}

// The codes are remembered per thread: a token asked again, on another
// thread, after the memory filled up and was emptied, or too long to be
// remembered, still gets its own codes.
TEST(LanguageCodesOfToken, RememberedCodesStayTheTokensOwn) {
    const Codes french{"fra"};
    EXPECT_EQ(convert::languageCodesOfToken("VFF"), french);
    EXPECT_EQ(convert::languageCodesOfToken("VFF"), french);
    for (int i = 0; i < 2100; ++i) {
        std::string filler = std::to_string(i);
        filler.push_back('x');
        EXPECT_EQ(convert::languageCodesOfToken(filler), Codes{});
    }
    EXPECT_EQ(convert::languageCodesOfToken("VFF"), french);
    EXPECT_EQ(convert::languageCodesOfToken("ITA-ENG"), (Codes{"eng", "ita"}));

    Codes fromOtherThread;
    std::thread([&] { fromOtherThread = convert::languageCodesOfToken("ITA-ENG"); }).join();
    EXPECT_EQ(fromOtherThread, (Codes{"eng", "ita"}));

    const std::string longToken = std::string(70, 'x') + ".ITA";
    EXPECT_EQ(convert::languageCodesOfToken(longToken), Codes{"ita"});
    EXPECT_EQ(convert::languageCodesOfToken(longToken), Codes{"ita"});
}

}  // namespace
