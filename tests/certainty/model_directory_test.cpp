// certainty.bin in a model directory: optional, checked against the
// directory's network, and carried by every way of parsing.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "certainty/calibrator.hpp"
#include "quorvanite/batch.hpp"
#include "quorvanite/parser.hpp"
#include "quorvanite/quorvanite.h"
#include "support/shipped_model.hpp"
#include "support/tiny_model.hpp"

namespace quorvanite::certainty {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators hand over every byte, including those that formatted reading would
    // skip as white space.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A calibrator whose certainty rises with the mean span confidence, fitted
// (as far as the file says) on the network with the given identity.
std::vector<std::uint8_t> calibratorFile(std::uint64_t identity, float threshold) {
    std::vector<std::uint8_t> out;
    const auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto f32 = [&u32](float v) { u32(std::bit_cast<std::uint32_t>(v)); };
    // The std::string matters: looping over the bare literal would also write its terminating zero
    // and shift every later field by one byte.
    for (const char c : std::string("QVCERTTY")) out.push_back(static_cast<std::uint8_t>(c));
    u32(1);
    u32(kFeatureCount);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(identity >> (8 * i)));
    f32(threshold);
    f32(0.0f);
    // Only feature 1 has a weight, and the intercept is 0, so the score is that feature itself.
    for (std::size_t i = 0; i < kFeatureCount; ++i) f32(i == 1 ? 1.0f : 0.0f);
    u32(2);
    // Both scores, then both probabilities: 0 maps to 0.05 and 1 to 0.95, so a mean of 0.5 gives
    // 0.5. The comma operator runs these calls from left to right, which keeps the bytes in order.
    f32(0.0f), f32(1.0f), f32(0.05f), f32(0.95f);
    // No origin tables, so this file calibrates the overall certainty only.
    u32(0);
    return out;
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // The stream is flushed and closed when the function returns, so a parser created afterwards
    // sees the complete file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint64_t networkIdentity(const test::TinyModel& model) {
    // Computed from the bytes on disk, so it follows whatever network the tiny model wrote.
    return identityOf(readBytes(model.file("segmenter.bin")));
}

// The last two names offer little or nothing to find, yet they must come back with a certainty
// like the rest.
const std::vector<std::string> names = {
    "Show.S01E02.1080p.WEB-DL.x264-GROUP",
    "A.Film.2019.2160p.UHD.BluRay.x265-TEAM",
    "[Sub] Anime - 07 [720p]",
    "plain words",
    "",
};

TEST(CertaintyModelDirectory, WithoutACalibratorTheRecordStatesNoCertainty) {
    const test::TinyModel model;
    rp_parser* parser = nullptr;
    ASSERT_EQ(rp_parser_new(model.path().c_str(), &parser), RP_OK) << rp_global_error_message();
    rp_result* result = nullptr;
    ASSERT_EQ(rp_parse(parser, names[0].c_str(), &result), RP_OK);
    // Zero here means that none is stated: the review flag stays off, although a calibrated
    // certainty of 0 would lie under any positive threshold.
    EXPECT_EQ(rp_certainty(result), 0.0f);
    EXPECT_EQ(rp_needs_review(result), 0);
    rp_result_free(result);
    rp_parser_free(parser);
}

TEST(CertaintyModelDirectory, EveryParsingPathCarriesTheCertainty) {
    const test::TinyModel model;
    // Must come before any parser is created, since the calibrator is loaded along with the model.
    writeFile(fs::path(model.path()) / kFileName, calibratorFile(networkIdentity(model), 0.5f));

    Parser parser(model.path());
    std::vector<ParseResult> single;
    for (const std::string& name : names) {
        single.push_back(parser.parse(name));
        const ReleaseInfo& info = single.back().info;
        // The bounds are the end values of the table. A record the calibrator never touched would
        // keep 0 and fail the lower one.
        EXPECT_GE(info.certainty, 0.05f) << name;
        EXPECT_LE(info.certainty, 0.95f) << name;
        // The comparison is strict: a certainty of exactly 0.5 needs no review.
        EXPECT_EQ(info.needsReview, info.certainty < 0.5f) << name;
    }

    BatchParser batch(model.path(), 2);
    // Results are matched to names by index below, so the batch must keep the order of its input.
    const std::vector<ParseResult> batched = batch.parse(names);
    rp_parser* handle = nullptr;
    ASSERT_EQ(rp_parser_new(model.path().c_str(), &handle), RP_OK) << rp_global_error_message();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Exact equality on purpose: all paths must do the same arithmetic, not merely come close.
        EXPECT_EQ(batched[i].info.certainty, single[i].info.certainty) << names[i];
        EXPECT_EQ(batched[i].info.needsReview, single[i].info.needsReview) << names[i];
        rp_result* result = nullptr;
        ASSERT_EQ(rp_parse(handle, names[i].c_str(), &result), RP_OK);
        // The C interface is held to the same value as the C++ parser, again without a tolerance.
        EXPECT_EQ(rp_certainty(result), single[i].info.certainty) << names[i];
        EXPECT_EQ(rp_needs_review(result), single[i].info.needsReview ? 1 : 0) << names[i];
        rp_result_free(result);
    }
    rp_parser_free(handle);

    // A path is as sure as the name it is read from.
    const ParseResult path = parser.parsePath("/media/" + names[0] + ".mkv");
    // The table's lowest value again, so a path result left at 0 would be caught.
    EXPECT_GE(path.info.certainty, 0.05f);
}

TEST(CertaintyModelDirectory, AStaleOrDamagedCalibratorIsALoadError) {
    struct Case {
        const char* what;
        bool stale;
        const char* message;
    };
    // Each row has one fault only: the stale file is well formed but names another identity, and
    // the damaged one has the right identity but a broken magic.
    for (const Case c : {Case{"fitted on another network", true, "another segmenter.bin"},
                         Case{"damaged", false, "bad magic"}}) {
        // A new model directory per case, so neither sees the other's calibrator.
        const test::TinyModel model;
        // One added to the identity is enough, because it has to match exactly.
        std::vector<std::uint8_t> bytes = calibratorFile(networkIdentity(model) + (c.stale ? 1 : 0), 0.5f);
        if (!c.stale) bytes[0] = 'X';
        writeFile(fs::path(model.path()) / kFileName, bytes);
        rp_parser* parser = nullptr;
        EXPECT_EQ(rp_parser_new(model.path().c_str(), &parser), RP_ERROR_MODEL_LOAD) << c.what;
        // A failed load hands out no handle, so there is nothing to free here.
        EXPECT_EQ(parser, nullptr) << c.what;
        // With no parser to ask, the reason comes from the global error message.
        const std::string message = rp_global_error_message();
        EXPECT_NE(message.find("certainty.bin"), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
}

// After the network is retrained, the shipped calibrator must be refitted.
TEST(CertaintyModelDirectory, TheShippedCalibratorWasFittedOnTheShippedNetwork) {
    // The trained model is optional in a checkout; without it there is nothing to compare.
    if (!test::shippedModelPresent()) GTEST_SKIP() << "no trained model in " << test::shippedModelDirectory;
    const fs::path directory = test::shippedModelDirectory;
    // Elsewhere a missing calibrator is allowed, but a shipped model has to include one.
    ASSERT_TRUE(fs::is_regular_file(directory / kFileName));
    // Declared outside the macro so that the loaded value outlives the statement that checks for
    // exceptions.
    std::optional<Calibrator> calibrator;
    ASSERT_NO_THROW(calibrator = Calibrator::loadFrom(directory))
        << "refit it: training/fit_certainty.py --model models/default";
    ASSERT_TRUE(calibrator.has_value());
    // Neither end would be a useful threshold: no certainty lies below 0, so 0 flags nothing,
    // while 1 flags everything short of full certainty.
    EXPECT_GT(calibrator->threshold(), 0.0f);
    EXPECT_LT(calibrator->threshold(), 1.0f);
}

}  // namespace
}  // namespace quorvanite::certainty
