/*
 * Runs Parser on a small test model, together with the fallback reader for names the network
 * refuses and the global accuracy setting. A name can end in three ways here: segmented, returned
 * unparsed because of a zero byte, or read by the fallback; analysis.segmented and info.fallback
 * tell them apart. The ParserTest fixture shares one parser, while the loading and kernel tests
 * build their own.
 */
#include "quorvanite/parser.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/fallback.hpp"
#include "network/dispatch.hpp"
#include "quorvanite/convert.hpp"
#include "support/tiny_model.hpp"

namespace quorvanite {
namespace {

// Model and parser live for the whole suite and are shared by its tests, so a test must not move
// from the parser. The model is made first and deleted last, because the parser is built from its
// path.
class ParserTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        model = new test::TinyModel();
        parser = new Parser(model->path());
    }
    static void TearDownTestSuite() {
        delete parser;
        delete model;
    }
    static test::TinyModel* model;
    static Parser* parser;
};
test::TinyModel* ParserTest::model = nullptr;
Parser* ParserTest::parser = nullptr;

TEST_F(ParserTest, TrimsBeforeAnalysing) {
    const ParseResult result = parser->parse(" \t\nShow.Name.S01E02.1080p-GRP \r\n\v\f");
    EXPECT_EQ(result.info.name, "Show.Name.S01E02.1080p-GRP");
    EXPECT_TRUE(result.analysis.segmented);
    EXPECT_FALSE(result.info.fallback);
    // The trimmed name is 26 bytes long, so spans must count from its first byte and not from the
    // three whitespace bytes before it.
    for (const SegmentedSpan& span : result.analysis.spans) EXPECT_LE(span.end, 26);
    for (const FieldOrigin& origin : result.info.origins) {
        if (origin.begin < 0) continue;
        EXPECT_EQ(result.info.name.substr(origin.begin, origin.end - origin.begin), origin.text);
    }
}

TEST_F(ParserTest, WhitespaceOnlyIsAnalysedAsTheEmptyName) {
    const ParseResult result = parser->parse(" \t \n ");
    EXPECT_EQ(result.info.name, "");
    EXPECT_TRUE(result.analysis.segmented);
    EXPECT_EQ(result.analysis.tokenCount, 0);
    EXPECT_FALSE(result.info.fallback);
}

TEST_F(ParserTest, NameWithAZeroByteIsReturnedUnparsed) {
    // The explicit length keeps the text after the zero byte, where a plain C string would end.
    // Trimming takes one space from each end, so 16 bytes become 14.
    const ParseResult result = parser->parse(std::string(" Show\0Name 2019 ", 16));
    EXPECT_EQ(result.info.name, std::string("Show\0Name 2019", 14));
    EXPECT_FALSE(result.info.fallback);
    EXPECT_FALSE(result.info.hasTitle);
    EXPECT_EQ(result.info.title, "");
    EXPECT_FALSE(result.info.year);
    EXPECT_EQ(result.info.revision, 1);
    EXPECT_TRUE(result.info.origins.empty());
    EXPECT_FALSE(result.analysis.segmented);
    EXPECT_TRUE(result.analysis.kernelPath.empty());
}

TEST_F(ParserTest, NamesTheNetworkRefusesFallBackToTitleAndYear) {
    const std::string longTail(17000, 'x');
    struct Case {
        std::string name;
        std::optional<std::int32_t> year;
    };
    for (const Case& c :
         {Case{"The.Movie.2019." + longTail, 2019}, Case{"The.Movie." + longTail, std::nullopt}}) {
        const ParseResult result = parser->parse("  " + c.name + "  ");
        const ReleaseInfo& info = result.info;
        EXPECT_FALSE(result.analysis.segmented);
        EXPECT_TRUE(info.fallback);
        EXPECT_EQ(info.name, c.name);
        // The expected title is built with the same helpers, so this pins how they are joined and
        // not the wording of the title.
        EXPECT_EQ(info.title, convert::titleText(fallbackText(c.name)));
        EXPECT_EQ(info.hasTitle, !info.title.empty());
        EXPECT_EQ(info.year, c.year);
    }
}

TEST(Fallback, LeadingIntegerReadsDigitsUpToTheFirstOther) {
    // A minus sign is accepted, but a plus or a leading space is not, and at least one digit is
    // needed. Leading zeros are dropped, so 0042 gives 42. 2147483647 is the largest signed 32-bit
    // value; one more gives nothing instead of wrapping.
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"2019", 2019},
        {"0042", 42},
        {"1999x", 1999},
        {"-7", -7},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"y2k", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(leadingInteger(text), value) << text;
}

// However long the name, the fallback reads its first kFallbackBytes bytes,
// ending on a whole character; the record keeps the whole name.
TEST(Fallback, ReadsTheFirstBytesOfAnEndlessName) {
    const std::string cjk = "\xE6\xBC\xA2";
    std::string endless;
    while (endless.size() < kFallbackBytes + 100) endless += cjk;
    // Each character takes three bytes, so the cut falls on the last multiple of three within the
    // limit: a limit of 100 would give 99.
    EXPECT_EQ(fallbackText(endless).size(), kFallbackBytes / 3 * 3);
    EXPECT_EQ(fallbackText(endless.substr(0, kFallbackBytes)).size(), kFallbackBytes);
    const std::string ascii(kFallbackBytes + 1, 'a');
    EXPECT_EQ(fallbackText(ascii), ascii.substr(0, kFallbackBytes));

    ReleaseInfo info;
    const std::string yearPastTheEdge = std::string(kFallbackBytes, 'a') + ".2019";
    applyFallback(info, yearPastTheEdge);
    EXPECT_EQ(info.name, yearPastTheEdge);
    EXPECT_FALSE(info.year);
    // The record is used again with its year still unset, so 2019 must come from this call.
    applyFallback(info, "Movie.2019." + std::string(kFallbackBytes, 'a'));
    EXPECT_EQ(info.year, 2019);
}

TEST(Fallback, KeepsAnEarlierYearWhenTheTextHasNone) {
    ReleaseInfo info;
    info.year = 1984;
    applyFallback(info, "Plain Title");
    EXPECT_EQ(info.year, 1984);
    EXPECT_TRUE(info.fallback);
    EXPECT_EQ(info.name, "Plain Title");
    EXPECT_EQ(info.hasTitle, !info.title.empty());
}

TEST_F(ParserTest, SharedAndMovedParsersGiveTheSameResults) {
    test::TinyModel preprocessingOnly(test::tinyNetworkShape(), false);
    const std::string name = "[Group] Show - 01 (1080p).mkv";
    const ParseResult expected = parser->parse(name);

    // The second model cannot build a parser alone, as ConstructionFailuresPropagate shows; what
    // it lacks comes from the existing parser.
    Parser shared(preprocessingOnly.path(), *parser);
    Parser moved(std::move(shared));
    const ParseResult result = moved.parse(name);
    EXPECT_EQ(result.info.title, expected.info.title);
    EXPECT_EQ(result.info.origins.size(), expected.info.origins.size());
    EXPECT_EQ(result.analysis.spans.size(), expected.analysis.spans.size());
    EXPECT_EQ(result.analysis.contentKindVerdict.label, expected.analysis.contentKindVerdict.label);

    // A moved-from parser refuses to parse, and it cannot be the source of a shared one either.
    EXPECT_THROW(shared.parse(name), std::logic_error);
    EXPECT_THROW(Parser(preprocessingOnly.path(), shared), std::invalid_argument);
}

TEST(Parser, ConstructionFailuresPropagate) {
    EXPECT_THROW(Parser("/nonexistent/quorvanite/model"), std::runtime_error);
    test::TinyModel preprocessingOnly(test::tinyNetworkShape(), false);
    EXPECT_THROW(Parser{preprocessingOnly.path()}, std::runtime_error);
}

// Runs in a fresh process: the kernel dispatch resolves once per process, so
// the remembered file must be named before the first parser is built.
TEST(ParserDeathTest, RememberedKernelFailuresAreRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [] {
        const model::kernels::Path best = model::kernels::detectPath();
        if (best == model::kernels::Path::scalar) std::exit(0);  // nothing to refuse on this processor
        test::TinyModel model;
        const std::string file = model.file("bad-paths.txt");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is named below.
        std::ofstream(file) << model::kernels::pathName(best) << "\n";
        Parser::rememberKernelFailures(file);
        Parser parser(model.path());
        const Analysis analysis = parser.parse("Show.Name.S01E02").analysis;
        // The parent judges the exit code, so both conditions are folded into it: with the best
        // path refused, the parser must run on scalar and report the demotion.
        std::exit(analysis.kernelPath == "scalar" && analysis.kernelDemoted ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST(Accuracy, AnythingButFastIsExact) {
    // The setting outlives the test, so the old value is put back at the end.
    const Accuracy before = accuracy();
    setAccuracy(Accuracy::fast);
    EXPECT_EQ(accuracy(), Accuracy::fast);
    // Fast is set before this, so reading exact afterwards shows that the unlisted value really
    // changed the setting.
    setAccuracy(static_cast<Accuracy>(7));
    EXPECT_EQ(accuracy(), Accuracy::exact);
    setAccuracy(Accuracy::fast);
    setAccuracy(Accuracy::exact);
    EXPECT_EQ(accuracy(), Accuracy::exact);
    setAccuracy(before);
}

}  // namespace
}  // namespace quorvanite
