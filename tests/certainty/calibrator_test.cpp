// The certainty calibrator file: what a sound file computes, and that every
// kind of damage is a load error naming the file rather than a crash or a
// silently wrong certainty.
#include "certainty/calibrator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvanite::certainty {
namespace {

// Writes a calibrator file field by field, so a test can damage any one.
struct FileWriter {
    // The layout is simply the order of the calls: nothing here records field names or offsets, so
    // a reordered call shifts everything after it.
    std::vector<std::uint8_t> bytes;

    // Adds no length and no terminator, so a magic of another length would also move every later
    // field.
    FileWriter& raw(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    FileWriter& u8(std::uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    FileWriter& u32(std::uint32_t value) {
        // Low byte first, whatever the host's own byte order: 1 is written as 01 00 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    FileWriter& u64(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    FileWriter& f32(float value) {
        std::uint32_t bits = 0;
        // Copies the bit pattern unchanged, so a NaN reaches the file as a NaN.
        std::memcpy(&bits, &value, 4);
        return u32(bits);
    }
    FileWriter& floats(const std::vector<float>& values) {
        // Writes no count of its own; where the format needs one, the caller writes it first.
        for (const float value : values) f32(value);
        return *this;
    }
};

// What a sound file holds; tests change one member and write it.
struct Spec {
    std::string magic = "QVCERTTY";
    std::uint32_t version = 1;
    // Written separately from the size of weights, so a test can make the stated count disagree
    // with the weights that follow.
    std::uint32_t featureCount = kFeatureCount;
    std::uint64_t identity = 42;
    float threshold = 0.4f;
    float intercept = -1.0f;
    // With all weights zero the score is the intercept alone, whatever the features are.
    std::vector<float> weights = std::vector<float>(kFeatureCount, 0.0f);
    // Knots of the certainty table, paired by index with probabilities: score -2 gives 0.1, 0
    // gives 0.5 and 2 gives 0.9, with straight lines between.
    std::vector<float> scores = {-2.0f, 0.0f, 2.0f};
    std::vector<float> probabilities = {0.1f, 0.5f, 0.9f};
    std::uint8_t originField = static_cast<std::uint8_t>(Field::year);
    std::vector<float> originConfidences = {0.0f, 1.0f};
    std::vector<float> originProbabilities = {0.2f, 0.6f};
    bool trailingByte = false;

    // Counts come from scores and originConfidences alone. A test that changes the length of
    // either must change its probabilities to match, or the tables after it are read from the
    // wrong place.
    std::vector<std::uint8_t> bytes() const {
        FileWriter w;
        w.raw(magic)
            .u32(version)
            .u32(featureCount)
            .u64(identity)
            .f32(threshold)
            .f32(intercept)
            .floats(weights);
        w.u32(static_cast<std::uint32_t>(scores.size())).floats(scores).floats(probabilities);
        // One origin table: its field as a single byte, then its knot count, then all confidences
        // before all probabilities.
        w.u32(1).u8(originField).u32(static_cast<std::uint32_t>(originConfidences.size()));
        w.floats(originConfidences).floats(originProbabilities);
        if (trailingByte) w.u8(0);
        return w.bytes;
    }
};

TEST(CertaintyCalibrator, ScoresThroughTheTableFlatBeyondItsEnds) {
    Spec spec;
    spec.weights[0] = 2.0f;  // span_confidence_min
    const Calibrator calibrator = Calibrator::parse(spec.bytes());
    EXPECT_EQ(calibrator.segmenterIdentity(), 42u);
    EXPECT_FLOAT_EQ(calibrator.threshold(), 0.4f);
    struct Case {
        float feature;  // score = -1 + 2 * feature
        float certainty;
    };
    // Feature 0 gives score -1, halfway between the knots -2 and 0, so 0.1 + 0.5 * 0.4 = 0.3.
    // Feature -5 gives -11 and feature 9 gives 17, both beyond the table, where the end values 0.1
    // and 0.9 hold.
    for (const Case c : {Case{-5.0f, 0.1f}, Case{-0.5f, 0.1f}, Case{0.0f, 0.3f}, Case{0.5f, 0.5f},
                         Case{1.0f, 0.7f}, Case{1.5f, 0.9f}, Case{9.0f, 0.9f}}) {
        Features features{};
        features[0] = c.feature;
        EXPECT_NEAR(calibrator.certainty(features), c.certainty, 1e-6) << c.feature;
    }
}

TEST(CertaintyCalibrator, SetsTheRecordAndCalibratesTheTabledOrigins) {
    Spec spec;
    spec.intercept = 1.0f;  // certainty 0.7 whatever the features: above the threshold
    const Calibrator calibrator = Calibrator::parse(spec.bytes());
    ReleaseInfo info;
    // Both origins start at 0.5, so a difference afterwards can only come from the table, which
    // Spec gives to the year alone.
    info.origins.push_back({Field::year, "2020", "2020", 0, 4, 0.5f, false});
    info.origins.push_back({Field::title, "Show", "Show", 5, 9, 0.5f, false});
    calibrator.assess(Analysis{}, info);
    EXPECT_NEAR(info.certainty, 0.7f, 1e-6);
    EXPECT_FALSE(info.needsReview);
    // 0.5 lies halfway between the confidences 0 and 1, so 0.2 + 0.5 * (0.6 - 0.2) = 0.4.
    EXPECT_NEAR(info.origins[0].confidence, 0.4f, 1e-6);  // the year's table
    EXPECT_FLOAT_EQ(info.origins[1].confidence, 0.5f);    // no table: as the mapping gave it

    // Score -3 lies below the first knot, so certainty is 0.1, under the threshold of 0.4. The
    // record is reused, which shows that assess overwrites an earlier certainty and review flag;
    // its year confidence was already calibrated once, so the origins are not compared again.
    spec.intercept = -3.0f;
    Calibrator::parse(spec.bytes()).assess(Analysis{}, info);
    EXPECT_NEAR(info.certainty, 0.1f, 1e-6);
    EXPECT_TRUE(info.needsReview);
}

TEST(CertaintyCalibrator, DamagedFilesAreLoadErrors) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*damage)(Spec&);
        // A fragment that must appear in the error, so a file refused for the wrong reason still
        // fails the test.
        const char* message;
    };
    const Case cases[] = {
        {"magic", [](Spec& s) { s.magic = "QVCERTTZ"; }, "bad magic"},
        {"version", [](Spec& s) { s.version = 2; }, "version 2"},
        {"feature count", [](Spec& s) { s.featureCount = kFeatureCount + 1; }, "refit"},
        {"threshold", [](Spec& s) { s.threshold = 1.5f; }, "threshold"},
        {"weight", [](Spec& s) { s.weights[3] = std::numeric_limits<float>::quiet_NaN(); }, "finite"},
        {"one knot", [](Spec& s) { s.scores = {0.0f}, s.probabilities = {0.5f}; }, "knots"},
        {"knots fall",
         [](Spec& s) {
             s.scores = {0.0f, -1.0f, 2.0f};
         },
         "do not rise"},
        {"repeated knot",
         [](Spec& s) {
             // Equal neighbours are refused as well as falling ones: a segment of zero width has
             // no slope to interpolate along.
             s.scores = {0.0f, 0.0f, 2.0f};
         },
         "do not rise"},
        {"probability falls",
         [](Spec& s) {
             s.probabilities = {0.5f, 0.4f, 0.9f};
         },
         "probabilities"},
        {"probability above 1",
         [](Spec& s) {
             // These still rise, so only the upper bound of 1 can refuse them; the case before
             // stays in range and only falls.
             s.probabilities = {0.5f, 0.9f, 1.5f};
         },
         "probabilities"},
        {"origin field", [](Spec& s) { s.originField = 200; }, "no known field"},
        {"origin confidence",
         [](Spec& s) {
             s.originConfidences = {0.0f, 1.5f};
         },
         "within 0 to 1"},
        {"trailing byte", [](Spec& s) { s.trailingByte = true; }, "after its last table"},
    };
    for (const Case& c : cases) {
        // A fresh Spec for each case, so damage never carries over into the next.
        Spec spec;
        c.damage(spec);
        try {
            Calibrator::parse(spec.bytes());
            // Reached only if parse returns. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("certainty.bin"), std::string::npos) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
    }
}

TEST(CertaintyCalibrator, EveryTruncationIsALoadError) {
    const std::vector<std::uint8_t> whole = Spec{}.bytes();
    // Stops one byte short of the whole, which is a valid file. Cuts that fall exactly between two
    // fields are covered along with those inside one.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_THROW(Calibrator::parse(cut), std::runtime_error) << size << " bytes";
    }
}

TEST(CertaintyCalibrator, AbsurdCountsAreRefusedBeforeAnythingIsReserved) {
    // Built by hand because Spec takes its counts from real vectors and could not state one this
    // large.
    FileWriter w;
    w.raw("QVCERTTY")
        .u32(1)
        .u32(kFeatureCount)
        .u64(1)
        .f32(0.5f)
        .f32(0.0f)
        .floats(std::vector<float>(kFeatureCount));
    // Claims 4294967295 knots with no bytes behind them. Reserving first would ask for about 16
    // GiB per float table, and the resulting std::bad_alloc or std::length_error is not a
    // std::runtime_error, so the check below would fail.
    w.u32(0xFFFFFFFFu);
    EXPECT_THROW(Calibrator::parse(w.bytes), std::runtime_error);
}

}  // namespace
}  // namespace quorvanite::certainty
