/*
 * Checks the steps after encoding, in which a prediction becomes byte spans and one verdict per
 * global field, and then the whole path from a name to its Analysis. The AssembleAnalysis tests
 * feed in hand-made predictions, so exact spans, labels and timings can be expected. Tests with a
 * tiny generated network check rules that hold whatever its weights are. The rest alter schemas or
 * files and look at how construction fails.
 */
#include "quorvanite/name_segmenter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/encoder.hpp"
#include "network/stage_timing.hpp"
#include "quorvanite/schema.hpp"
#include "support/tiny_model.hpp"

namespace quorvanite::model {
namespace {

using Offsets = std::vector<std::int32_t>;

// The result holds the byte at which each character starts, then the total length, so n characters
// give n + 1 offsets. Bytes that do not form valid UTF-8 count singly: the three bytes of an
// encoded surrogate give 0, 1, 2, 3. This must agree with how the encoder counts characters, or
// spans would land on the wrong bytes.
TEST(CharacterOffsets, CountInvalidBytesAsOneCharacterEach) {
    struct Case {
        std::string name;
        Offsets offsets;
    };
    const std::vector<Case> cases = {
        {"", {0}},
        {"ab", {0, 1, 2}},
        {"\xC3\xA9x", {0, 2, 3}},      // é
        {"\xE6\xBC\xA2", {0, 3}},      // 漢
        {"\xF0\x9F\x98\x80", {0, 4}},  // U+1F600
        {"\x80\xFF", {0, 1, 2}},       // lone continuation, never a lead
        {"\xC3", {0, 1}},              // cut short at the end
        {"\xC3"
         "A",
         {0, 1, 2}},                            // lead without its continuation
        {"\xC1\xBF", {0, 1, 2}},                // overlong two-byte lead
        {"\xE0\x80\x80", {0, 1, 2, 3}},         // overlong three-byte form
        {"\xED\xA0\x80", {0, 1, 2, 3}},         // surrogate U+D800
        {"\xF4\x90\x80\x80", {0, 1, 2, 3, 4}},  // past U+10FFFF
        {"\xF0\x9F\x98", {0, 1, 2, 3}},         // four-byte form cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(characterOffsets(c.name), c.offsets) << ::testing::PrintToString(c.name);
}

// Members are initialised in declaration order, and encoder reads files that the initialiser of
// paths writes into dir, so these three must keep their order.
class AssembleAnalysis : public ::testing::Test {
  protected:
    AssembleAnalysis() {
        for (auto& [name, classes] : test::schemaGlobalFields()) fields.push_back({name, classes});
    }

    std::int32_t typeIndex(const std::string& name) const {
        return static_cast<std::int32_t>(std::find(spanTypes.begin(), spanTypes.end(), name) -
                                         spanTypes.begin());
    }
    // Puts 0.6 at the chosen type and 0.01 elsewhere, so that type wins and the expected
    // confidence is 0.6. The values need not add up to 1 for these tests.
    std::vector<float> peakAt(std::int32_t index) const {
        std::vector<float> distribution(spanTypes.size(), 0.01f);
        distribution[static_cast<std::size_t>(index)] = 0.6f;
        return distribution;
    }
    Analysis assemble(std::string_view name, const EncodedName& encoded, const Prediction& prediction) const {
        AnalysisInputs inputs;
        inputs.spanTypes = &spanTypes;
        inputs.globalFields = &fields;
        return assembleAnalysis(name, encoded, prediction, inputs);
    }

    std::vector<std::string> spanTypes = test::schemaSpanTypes();
    std::vector<Segmenter::GlobalField> fields;
    testing::TempDir dir;
    testing::FixtureModelPaths paths = testing::writeFixtureModel(dir);
    SegmenterEncoder encoder{{paths.characterMap, paths.chineseJapanese, paths.transliterationJapanese,
                              paths.transliterationChinese}};
};

TEST_F(AssembleAnalysis, SpanOffsetsAreBytesEvenAfterInvalidUtf8) {
    // Characters: c a f é FFFD FFFD b a r ' ' 2 0 1 9 FFFD FFFD; words café, bar, 2019.
    const std::string name =
        "caf\xC3\xA9\xFF\xFF"
        "bar 2019\xE2\x82";
    const auto encoded = encoder.encode(name);
    ASSERT_TRUE(encoded);
    ASSERT_EQ(encoded->tokenRanges.size(), 3u);

    Prediction prediction;
    // One value per token. The first token opens a span although its value is 0, and the two
    // values of 0.9 start new ones, which gives three spans.
    prediction.boundaries = {0.0f, 0.9f, 0.9f};
    prediction.types = {peakAt(typeIndex("MAIN")), peakAt(typeIndex("release_group")),
                        peakAt(typeIndex("year"))};
    const Analysis analysis = assemble(name, *encoded, prediction);

    ASSERT_EQ(analysis.spans.size(), 3u);
    // Token ranges count characters, spans count bytes. The two-byte é moves the end of the first
    // span from 4 to 5, turns bar from characters 6 to 9 into bytes 7 to 10, and 2019 from 10 to
    // 14 into 11 to 15. Each FF byte is one character, so it adds no further shift.
    const std::vector<std::tuple<SpanType, std::string, std::int32_t, std::int32_t>> expected = {
        {SpanType::main, "MAIN", 0, 5},
        {SpanType::releaseGroup, "release_group", 7, 10},
        {SpanType::year, "year", 11, 15}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SegmentedSpan& span = analysis.spans[i];
        EXPECT_EQ(std::tie(span.type, span.typeName, span.begin, span.end), expected[i]) << i;
        EXPECT_FLOAT_EQ(span.confidence, 0.6f);
    }
    EXPECT_EQ(analysis.tokenCount, 3);
    EXPECT_TRUE(analysis.segmented);
}

TEST_F(AssembleAnalysis, VerdictsTakeTheFirstOfEqualTopClasses) {
    const auto encoded = encoder.encode("x");
    ASSERT_TRUE(encoded);
    Prediction prediction;
    // One distribution per global field, in schema order. The first two hold ties, which must go
    // to the lower index: 0.4 at both class 0 and class 1 gives class 0, live_action_movie.
    prediction.globals = {
        {0.4f, 0.4f, 0.2f, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // live_action_movie over live_action_series
        {0.5f, 0.5f},                                   // false over true
        {0, 0, 0, 1, 0},                                // date
        {0, 0, 0.7f, 0.3f, 0, 0},                       // volume
        {0, 0, 0, 1},                                   // movie
        {0.3f, 0.7f},                                   // true
    };
    prediction.kernelPath = "avx2";
    prediction.kernelDemoted = true;
    prediction.runMicros = 12.5f;
    AnalysisInputs inputs;
    inputs.spanTypes = &spanTypes;
    inputs.globalFields = &fields;
    // These are running totals in seconds, and the analysis reports the difference in
    // microseconds: 1.5 - 1.0 becomes 500000. Attention is set in neither and gives 0.
    inputs.before.convolutionSeconds = 1.0;
    inputs.after.convolutionSeconds = 1.5;
    inputs.after.matrixSeconds = 0.25;
    const Analysis a = assembleAnalysis("x", *encoded, prediction, inputs);

    EXPECT_EQ(a.contentKindVerdict.label, "live_action_movie");
    EXPECT_FLOAT_EQ(a.contentKindVerdict.confidence, 0.4f);
    EXPECT_EQ(a.adultVerdict.label, "false");
    EXPECT_EQ(a.numberingKindVerdict.label, "date");
    EXPECT_EQ(a.packScopeVerdict.label, "volume");
    EXPECT_EQ(a.specialKindVerdict.label, "movie");
    EXPECT_EQ(a.animeVerdict.label, "true");
    EXPECT_FLOAT_EQ(a.animeVerdict.confidence, 0.7f);
    EXPECT_EQ(a.contentKind, ContentKind::liveActionMovie);
    EXPECT_EQ(a.adultKind, AdultKind::no);
    EXPECT_EQ(a.numberingKind, NumberingKind::date);
    EXPECT_EQ(a.packScope, PackScope::volume);
    EXPECT_EQ(a.specialKind, SpecialKind::movie);
    EXPECT_TRUE(a.anime);
    EXPECT_EQ(a.kernelPath, "avx2");
    EXPECT_TRUE(a.kernelDemoted);
    EXPECT_FLOAT_EQ(a.runMicros, 12.5f);
    EXPECT_FLOAT_EQ(a.convolutionMicros, 500000.0f);
    EXPECT_FLOAT_EQ(a.matrixMicros, 250000.0f);
    EXPECT_FLOAT_EQ(a.attentionMicros, 0.0f);
    EXPECT_TRUE(a.spans.empty());  // "x" is one token, but the prediction has no token outputs
    EXPECT_EQ(a.tokenCount, 1);

    // Fewer distributions than fields: the missing verdicts stay empty.
    prediction.globals.resize(5);
    const Analysis five = assemble("x", *encoded, prediction);
    EXPECT_EQ(five.specialKindVerdict.label, "movie");
    EXPECT_EQ(five.animeVerdict.label, "");
    EXPECT_FALSE(five.anime);
}

// Every analysis of a real network must keep these whatever its weights say.
void expectWellFormed(const Analysis& analysis, std::string_view name, bool withAnime = true) {
    SCOPED_TRACE(::testing::PrintToString(std::string(name)));
    ASSERT_TRUE(analysis.segmented);
    // Both ends of a span must be found in this list, so a span cannot begin or end inside a
    // multi-byte character.
    const Offsets offsets = characterOffsets(name);
    const std::vector<std::string> spanTypes = test::schemaSpanTypes();
    std::int32_t previousEnd = 0;
    for (const SegmentedSpan& span : analysis.spans) {
        EXPECT_NE(std::find(offsets.begin(), offsets.end(), span.begin), offsets.end());
        EXPECT_NE(std::find(offsets.begin(), offsets.end(), span.end), offsets.end());
        EXPECT_LE(previousEnd, span.begin);
        EXPECT_LT(span.begin, span.end);
        previousEnd = span.end;
        // O is a type name the schema accepts, so it needs its own check: it must not be reported
        // as a span.
        EXPECT_NE(span.typeName, "O");
        EXPECT_NE(std::find(spanTypes.begin(), spanTypes.end(), span.typeName), spanTypes.end());
        EXPECT_EQ(span.type, schema::spanType(span.typeName));
        EXPECT_GT(span.confidence, 0.0f);
        EXPECT_LE(span.confidence, 1.0f);
    }
    const auto fields = test::schemaGlobalFields(withAnime);
    // Verdicts are paired with schema fields by index below, so this order must match that of
    // schemaGlobalFields. With five fields, the last entry has no partner and must be empty.
    const SegmentedField* verdicts[] = {&analysis.contentKindVerdict,   &analysis.adultVerdict,
                                        &analysis.numberingKindVerdict, &analysis.packScopeVerdict,
                                        &analysis.specialKindVerdict,   &analysis.animeVerdict};
    for (std::size_t i = 0; i < 6; ++i) {
        if (i >= fields.size()) {
            EXPECT_EQ(verdicts[i]->label, "");
            EXPECT_EQ(verdicts[i]->confidence, 0.0f);
            continue;
        }
        const auto& classes = fields[i].second;
        EXPECT_NE(std::find(classes.begin(), classes.end(), verdicts[i]->label), classes.end()) << i;
        EXPECT_GT(verdicts[i]->confidence, 0.0f);
    }
    EXPECT_EQ(analysis.contentKind, schema::contentKind(analysis.contentKindVerdict.label));
    EXPECT_EQ(analysis.numberingKind, schema::numberingKind(analysis.numberingKindVerdict.label));
    EXPECT_EQ(analysis.anime, schema::animeKind(analysis.animeVerdict.label) == AnimeKind::yes);
    EXPECT_FALSE(analysis.kernelPath.empty());
    // The run is timed exactly when the thread asked for stage timings.
    EXPECT_EQ(analysis.runMicros > 0.0f, stageTimings());
}

// The model files are written once and shared by the suite through a static pointer, so these
// tests must leave them unchanged. Tests that remove or damage files build their own TinyModel.
class NameSegmenterTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { model = new test::TinyModel(); }
    static void TearDownTestSuite() {
        delete model;
        model = nullptr;
    }
    static test::TinyModel* model;
};
test::TinyModel* NameSegmenterTest::model = nullptr;

TEST_F(NameSegmenterTest, AnalysesNamesOfEveryKind) {
    NameSegmenter segmenter(model->path());
    const std::vector<std::string> names = {
        "Show.Name.S01E02.1080p.WEB-DL.x264-GRP",
        "[Group] \xE6\xBC\xA2\xE5\xAD\x97 - 01 (1080p) [ABCD1234].mkv",
        "bad\xFF\xC3 utf8 \xED\xA0\x80 bytes \xF0\x9F\x98",
        "A",
        std::string(3000, 'a') + " 2019",
    };
    // Guards against an empty pass: expectWellFormed also accepts an analysis without spans, so
    // the total has to exceed the number of names.
    std::size_t spans = 0;
    for (const std::string& name : names) {
        const Analysis analysis = segmenter.analyze(name);
        expectWellFormed(analysis, name);
        spans += analysis.spans.size();
        EXPECT_GT(analysis.tokenCount, 0);
        // The same name gives the same analysis.
        const Analysis again = segmenter.analyze(name);
        ASSERT_EQ(again.spans.size(), analysis.spans.size());
        EXPECT_EQ(again.contentKindVerdict.label, analysis.contentKindVerdict.label);
    }
    EXPECT_GT(spans, names.size());  // the checks above saw real spans
}

// Without word tokens there can be no span, but the name is still encoded and run, so segmented is
// true and the global verdicts are filled.
TEST_F(NameSegmenterTest, NamesWithoutTokensStillGetVerdicts) {
    NameSegmenter segmenter(model->path());
    for (const std::string name : {"", "...", " - [] "}) {
        const Analysis analysis = segmenter.analyze(name);
        expectWellFormed(analysis, name);
        EXPECT_TRUE(analysis.spans.empty());
        EXPECT_EQ(analysis.tokenCount, 0);
    }
}

TEST_F(NameSegmenterTest, RefusedNamesGiveTheEmptyAnalysis) {
    NameSegmenter segmenter(model->path());
    // Both kinds of name have no spans and a token count of 0, so segmented is what tells a
    // refused name from one without tokens. The length 9 keeps the embedded zero byte.
    for (const std::string& name : {std::string("with\0zero", 9), std::string(16385, 'a')}) {
        const Analysis analysis = segmenter.analyze(name);
        EXPECT_FALSE(analysis.segmented);
        EXPECT_TRUE(analysis.spans.empty());
        EXPECT_EQ(analysis.contentKindVerdict.label, "");
        EXPECT_EQ(analysis.tokenCount, 0);
        EXPECT_EQ(analysis.kernelPath, "");
    }
    EXPECT_TRUE(segmenter.analyze(std::string(16384, 'a')).segmented);
}

TEST_F(NameSegmenterTest, SharingSegmentersReadOnlyPreprocessingFilesAndOutliveTheFirst) {
    // The false leaves the network weights out, so a segmenter built from this directory alone
    // must throw.
    test::TinyModel preprocessingOnly(test::tinyNetworkShape(), false);
    const std::string name = "Show.Name.S01E02.1080p-GRP";
    auto first = std::make_unique<NameSegmenter>(model->path());
    const Analysis expected = first->analyze(name);
    EXPECT_THROW(NameSegmenter{preprocessingOnly.path()}, std::runtime_error);

    // Takes the network from first and the preprocessing files from the directory. Destroying
    // first before the analysis shows that shared keeps the network alive by itself.
    NameSegmenter shared(preprocessingOnly.path(), *first);
    first.reset();
    const Analysis analysis = shared.analyze(name);
    ASSERT_EQ(analysis.spans.size(), expected.spans.size());
    for (std::size_t i = 0; i < analysis.spans.size(); ++i) {
        EXPECT_EQ(analysis.spans[i].typeName, expected.spans[i].typeName);
        EXPECT_EQ(analysis.spans[i].begin, expected.spans[i].begin);
        EXPECT_EQ(analysis.spans[i].end, expected.spans[i].end);
    }
    EXPECT_EQ(analysis.packScopeVerdict.label, expected.packScopeVerdict.label);

    NameSegmenter moved(std::move(shared));
    EXPECT_TRUE(moved.analyze(name).segmented);
    // Uses the moved-from object on purpose: it has no network left to share, which is reported as
    // invalid_argument and not as the runtime_error of a bad file.
    EXPECT_THROW(NameSegmenter(preprocessingOnly.path(), shared), std::invalid_argument);
}

TEST(NameSegmenter, FiveGlobalFieldsLeaveTheAnimeVerdictEmpty) {
    test::TinyModel model(test::tinyNetworkShape(false));
    NameSegmenter segmenter(model.path());
    const std::string name = "Show.Name.S01E02.1080p-GRP";
    const Analysis analysis = segmenter.analyze(name);
    expectWellFormed(analysis, name, false);
    EXPECT_EQ(analysis.animeVerdict.label, "");
    EXPECT_FALSE(analysis.anime);
}

// The directory has a Cyrillic name given as UTF-8 bytes, so loading works only if the constructor
// reads its argument in that encoding.
TEST(NameSegmenter, DirectoryNamesAreUtf8) {
    testing::TempDir parent;
    const std::string directory =
        (parent.path() / "\xD0\xBC\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C").string();
    test::TinyModel model;
    std::filesystem::copy(model.path(), directory);
    EXPECT_TRUE(NameSegmenter(directory).analyze("A.Name").segmented);
}

// Gives the message of the runtime_error thrown by the constructor, or an empty string if it
// succeeds. Exceptions of other types pass through and fail the test.
std::string constructionFailure(const test::TinyModel& model) {
    try {
        NameSegmenter segmenter(model.path());
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(NameSegmenter, ConstructionChecksTheSchema) {
    struct Case {
        std::function<void(test::NetworkShape&)> change;
        std::string failure;
    };
    // Each case makes one change to a valid shape. The list O, MAIN, TITLE also lacks types such
    // as hdr, yet the unknown type is reported, so that check comes first. Four and seven fields
    // lie on either side of the allowed five or six. True counts as a repeat of true despite the
    // capital. Fields are matched by position, so renaming the first one fails there.
    const std::vector<Case> cases = {
        {[](test::NetworkShape& s) {
             s.spanTypes = {"O", "MAIN", "TITLE"};
         },
         "segmenter schema has unknown span type: TITLE"},
        {[](test::NetworkShape& s) { s.spanTypes.push_back("codec"); },
         "segmenter schema repeats span type: codec"},
        {[](test::NetworkShape& s) { std::erase(s.spanTypes, "hdr"); },
         "segmenter schema is missing span type: hdr"},
        {[](test::NetworkShape& s) { s.globalFields.resize(4); },
         "segmenter schema needs five or six global fields"},
        {[](test::NetworkShape& s) {
             s.globalFields.push_back({"extra", {"a"}});
         },
         "segmenter schema needs five or six global fields"},
        {[](test::NetworkShape& s) {
             s.globalFields[1].second = {"true", "True"};
         },
         "segmenter schema repeats adult class: True"},
        {[](test::NetworkShape& s) { s.globalFields[0].first = "content"; },
         "segmenter schema expected global field content_kind, found content"},
    };
    for (const Case& c : cases) {
        test::NetworkShape shape = test::tinyNetworkShape();
        c.change(shape);
        EXPECT_EQ(constructionFailure(test::TinyModel(shape)), c.failure);
    }
}

TEST(NameSegmenter, ConstructionFailsOnMissingOrDamagedFiles) {
    for (const char* file : {"segmenter.bin", "character_map.bin", "chinese_japanese.bin",
                             "transliteration_japanese.bin", "transliteration_chinese.bin"}) {
        // A new model for each pass, so that exactly one file is missing each time.
        test::TinyModel model;
        std::filesystem::remove(model.file(file));
        EXPECT_NE(constructionFailure(model), "") << file;
    }
    test::TinyModel damaged;
    test::ArtifactWriter::writeBytes(damaged.file("segmenter.bin"), {'R', 'P', 'S', 'E', 'G', '2'});
    // Searching backwards from position 0 can match only at the very start, so the message must
    // begin with this prefix while the rest stays open.
    EXPECT_EQ(constructionFailure(damaged).rfind("segmenter weights: ", 0), 0u)
        << constructionFailure(damaged);
}

}  // namespace
}  // namespace quorvanite::model
