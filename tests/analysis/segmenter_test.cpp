/*
 * Tests segmenter inference from a generated artifact to decoded spans. Artifacts are written to a
 * temporary file, loaded as weights and run on seeded random names; the predictions are then
 * compared with a reference network, with another precision or kernel path, or with a second run.
 * Span decoding is tested apart from the network, on predictions written by hand. Kernel path,
 * accuracy, float mode and exact heads are settings outside the segmenter, so a test that changes
 * one has to put it back before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "network/dispatch.hpp"
#include "support/encoded_names.hpp"
#include "network/floats.hpp"
#include "support/network_artifact.hpp"
#include "support/reference_network.hpp"
#include "network/segmenter_model.hpp"
#include "network/stage_timing.hpp"
#include "support/temp_directory.hpp"

namespace quorvanite::model {
namespace {

using test::ArtifactWriter;
using test::NetworkShape;

// The returned weights are built before the local directory object is destroyed, so the file is in
// place for the whole load.
Weights loadWeights(const ArtifactWriter& writer) {
    test::TempDirectory dir;
    writer.write(dir.file("segmenter.bin"));
    return Weights::load(dir.file("segmenter.bin"));
}

// The empty name comes first, whatever the count, so each test using this list covers it. The
// other sizes follow 1 + (i * 7) % 40: 8, 15, 22, 29, 36, then 3 for i = 6, which mixes short and
// long names. The same seed gives the same list.
std::vector<EncodedName> sampleNames(std::uint32_t seed, int count) {
    std::mt19937 random(seed);
    std::vector<EncodedName> names = {test::emptyName()};
    for (int i = 1; i < count; ++i) names.push_back(test::encodedName(random, 1 + (i * 7) % 40));
    return names;
}

// On a tie the first index wins, and an empty vector gives 0.
std::size_t argmax(const std::vector<float>& values) {
    return static_cast<std::size_t>(std::max_element(values.begin(), values.end()) - values.begin());
}

// Float32 inference against the plain double-precision forward pass, for a
// float artifact and an int8 one (dequantised at float32).
TEST(SegmenterInference, Float32MatchesTheReferenceForwardPass) {
    for (bool int8 : {false, true}) {
        NetworkShape shape;
        shape.int8Matrices = int8;
        shape.int8Tables = int8;
        shape.seed = 5;
        const ArtifactWriter artifact = test::networkArtifact(shape);
        const Segmenter segmenter(loadWeights(artifact), Precision::float32);
        const test::ReferenceNetwork reference(artifact, shape);
        for (const EncodedName& name : sampleNames(21, 12)) {
            const Prediction got = segmenter.run(name);
            const test::ReferencePrediction want = reference.run(name);
            // These sizes are asserted, not just expected, because the loops below index both
            // predictions by the reference's counts.
            ASSERT_EQ(got.boundaries.size(), want.boundaries.size());
            ASSERT_EQ(got.types.size(), want.types.size());
            ASSERT_EQ(got.globals.size(), want.globals.size());
            for (std::size_t j = 0; j < want.boundaries.size(); ++j) {
                EXPECT_NEAR(got.boundaries[j], want.boundaries[j], 2e-5);
                for (std::size_t k = 0; k < want.types[j].size(); ++k)
                    EXPECT_NEAR(got.types[j][k], want.types[j][k], 2e-5);
            }
            for (std::size_t g = 0; g < want.globals.size(); ++g)
                for (std::size_t k = 0; k < want.globals[g].size(); ++k)
                    EXPECT_NEAR(got.globals[g][k], want.globals[g][k], 2e-5);
        }
    }
}

TEST(SegmenterInference, Int8AgreesWithFloat32) {
    NetworkShape shape;
    shape.seed = 9;
    // Both segmenters get the same weights, so the differences measured come from the precision
    // alone.
    const Weights weights = loadWeights(test::networkArtifact(shape));
    const Segmenter int8(weights, Precision::int8);
    const Segmenter float32(weights, Precision::float32);
    int tokens = 0, sameType = 0, sameBoundary = 0;
    double largestGlobalDifference = 0;
    for (const EncodedName& name : sampleNames(33, 60)) {
        const Prediction a = int8.run(name);
        const Prediction b = float32.run(name);
        ASSERT_EQ(a.types.size(), b.types.size());
        for (std::size_t j = 0; j < a.types.size(); ++j) {
            ++tokens;
            // Each comparison adds 0 or 1, so the sums count the tokens that agree. A boundary
            // agrees when both values lie on the same side of 0.5, the threshold that span
            // decoding uses, however far apart they are.
            sameType += argmax(a.types[j]) == argmax(b.types[j]);
            sameBoundary += (a.boundaries[j] > 0.5f) == (b.boundaries[j] > 0.5f);
        }
        // The empty name adds no tokens above but still has global outputs, so it counts towards
        // this maximum.
        for (std::size_t g = 0; g < a.globals.size(); ++g)
            for (std::size_t k = 0; k < a.globals[g].size(); ++k)
                largestGlobalDifference =
                    std::max(largestGlobalDifference, double(std::fabs(a.globals[g][k] - b.globals[g][k])));
    }
    // The cast comes before the division; two ints would divide to 0 or 1. The 59 names that are
    // not empty keep the token count above zero.
    const double typeShare = double(sameType) / tokens, boundaryShare = double(sameBoundary) / tokens;
    RecordProperty("type_argmax_agreement", std::to_string(typeShare));
    RecordProperty("boundary_agreement", std::to_string(boundaryShare));
    std::printf(
        "int8 vs float32 over %d tokens: type argmax %.4f, boundary side %.4f, global max diff %.4f\n",
        tokens, typeShare, boundaryShare, largestGlobalDifference);
    EXPECT_GE(typeShare, 0.95);
    EXPECT_GE(boundaryShare, 0.95);
    EXPECT_LT(largestGlobalDifference, 0.05);
}

// A prediction and a span list kept from name to name, long names before short
// ones and the empty name among them, read exactly as fresh ones.
TEST(SegmenterInference, ReusedPredictionMatchesAFreshOne) {
    NetworkShape shape;
    shape.seed = 13;
    const Segmenter segmenter(loadWeights(test::networkArtifact(shape)), Precision::int8);
    std::vector<EncodedName> names = sampleNames(41, 12);
    std::reverse(names.begin(), names.end());  // longest first, the empty name last
    // Both objects live outside the loop on purpose, so each run meets the contents left by the
    // name before. The sizes go 38, 31, 24, 17, 10, 3, then 36 down to 8 and the empty name, which
    // makes the buffers shrink, grow and shrink again. A stale token or span would show up as a
    // difference from the fresh result.
    Prediction reused;
    std::vector<PredictedSpan> reusedSpans;
    for (const EncodedName& name : names) {
        segmenter.run(name, reused);
        const Prediction fresh = segmenter.run(name);
        // Exact equality is right here: both runs do the same arithmetic on the same input, so
        // even a rounding difference would mean that old contents leaked in.
        EXPECT_EQ(reused.boundaries, fresh.boundaries);
        EXPECT_EQ(reused.types, fresh.types);
        EXPECT_EQ(reused.globals, fresh.globals);
        Segmenter::spans(name, reused, reusedSpans);
        const std::vector<PredictedSpan> freshSpans = Segmenter::spans(name, fresh);
        ASSERT_EQ(reusedSpans.size(), freshSpans.size());
        for (std::size_t i = 0; i < freshSpans.size(); ++i) {
            EXPECT_EQ(reusedSpans[i].type, freshSpans[i].type);
            EXPECT_EQ(reusedSpans[i].start, freshSpans[i].start);
            EXPECT_EQ(reusedSpans[i].end, freshSpans[i].end);
            EXPECT_EQ(reusedSpans[i].confidence, freshSpans[i].confidence);
        }
    }
}

TEST(SegmenterInference, NameWithoutTokens) {
    NetworkShape shape;
    shape.int8Matrices = false;
    const ArtifactWriter artifact = test::networkArtifact(shape);
    const Segmenter segmenter(loadWeights(artifact), Precision::float32);
    const EncodedName name = test::emptyName();
    const Prediction prediction = segmenter.run(name);
    EXPECT_TRUE(prediction.boundaries.empty());
    EXPECT_TRUE(prediction.types.empty());
    // The global heads answer even without tokens, with 3 and 2 classes; only the outputs per
    // token are empty.
    ASSERT_EQ(prediction.globals.size(), 2u);
    EXPECT_EQ(prediction.globals[0].size(), 3u);
    EXPECT_EQ(prediction.globals[1].size(), 2u);
    // The token stage ran on one all-zero pooled token.
    const test::ReferencePrediction want = test::ReferenceNetwork(artifact, shape).run(name);
    EXPECT_NEAR(prediction.globals[0][1], want.globals[0][1], 2e-5);
    EXPECT_TRUE(Segmenter::spans(name, prediction).empty());
    EXPECT_STRNE(prediction.kernelPath, "");
}

// The reference kernel's probe counts every row it multiplies: float32
// precision must not reach it, int8 precision must.
TEST(SegmenterInference, Float32CallsNoIntegerKernel) {
    // The path is saved so that the last line can restore it. The checks in between are EXPECTs,
    // which carry on after a failure, so the restoring calls are still reached.
    const kernels::Path original = kernels::activePath();
    const Weights weights = loadWeights(test::networkArtifact());
    const Segmenter float32(weights, Precision::float32);
    const Segmenter int8(weights, Precision::int8);
    std::mt19937 random(2);
    const EncodedName name = test::encodedName(random, 20);
    // The rows are counted in the scalar kernel, so that path has to be forced before either run;
    // otherwise a zero would prove nothing.
    kernels::forcePath(kernels::Path::scalar);
    kernels::setUnsignedProbe(true, false);
    kernels::resetUnsignedProbe();
    float32.run(name);
    EXPECT_EQ(kernels::unsignedProbe().rows, 0u);
    // This run shows that the probe works, which gives the zero count above its meaning.
    int8.run(name);
    EXPECT_GT(kernels::unsignedProbe().rows, 0u);
    kernels::setUnsignedProbe(false, false);
    kernels::forcePath(original);
}

TEST(SegmenterInference, OutOfRangeInputsAreAbsorbed) {
    const Segmenter segmenter(loadWeights(test::networkArtifact()));
    std::mt19937 random(4);
    const EncodedName name = test::encodedName(random, 30);  // more tokens than the 6 positions
    // The two copies differ just in the entries changed below. clamped holds the nearest valid
    // row, so equal predictions mean that 100000 was read as 139 and -5 as 0.
    EncodedName clamped = name, wild = name;
    clamped.characterIds[3] = 139;  // last row of the 140-row table
    wild.characterIds[3] = 100000;
    clamped.scriptIds[4] = 0;
    wild.scriptIds[4] = -5;
    // clamped keeps the token numbers that encodedName gave its first and last characters.
    // Equality therefore also expects that leaving these two characters out of pooling changes no
    // output.
    wild.tokenOfCharacter.front() = -1;  // out of range as unsigned: left out of pooling
    wild.tokenOfCharacter.back() = 1 << 30;
    const Prediction a = segmenter.run(clamped);
    const Prediction b = segmenter.run(wild);
    EXPECT_EQ(a.boundaries, b.boundaries);
    EXPECT_EQ(a.types, b.types);
    EXPECT_EQ(a.globals, b.globals);
}

// Fills just the two fields that the decoding cases need; globals and timings keep their defaults.
Prediction handMade(std::vector<float> boundaries, std::vector<std::vector<float>> types) {
    Prediction prediction;
    prediction.boundaries = std::move(boundaries);
    prediction.types = std::move(types);
    return prediction;
}

// The ranges are character positions with the end excluded, and they may leave gaps, as between 3
// and 4 in the case data. A span runs from the start of its first token to the end of its last.
EncodedName tokensAt(std::vector<TokenRange> ranges) {
    EncodedName name;
    name.tokenRanges = std::move(ranges);
    return name;
}

// A boundary above 0.5 starts a new run of tokens, and each run gets the type with the highest
// mean probability, which is also its confidence. In the third case the last two tokens form one
// run with means 0.45, 0.4 and 0.15, so type 0 wins and no span results, although the last token
// alone favours type 1.
TEST(SegmenterSpans, Decoding) {
    const EncodedName four = tokensAt({{0, 3}, {4, 6}, {7, 9}, {9, 12}});
    // Each vector holds one token's probabilities by type. Its largest entry is at index 1 for
    // title, 2 for year and 0 for other, the type that yields no span.
    const std::vector<float> title = {0.1f, 0.7f, 0.2f}, year = {0.2f, 0.2f, 0.6f},
                             other = {0.8f, 0.1f, 0.1f};
    const struct {
        const char* what;
        EncodedName name;
        Prediction prediction;
        std::vector<PredictedSpan> expected;
    } cases[] = {
        {"exactly 0.5 opens no span",
         four,
         handMade({0.99f, 0.2f, 0.9f, 0.5f}, {title, title, year, year}),
         {{1, 0, 6, 0.7f}, {2, 7, 12, 0.6f}}},
        {"first token's boundary is ignored",
         four,
         handMade({0.0f, 0.2f, 0.51f, 0.1f}, {title, title, year, year}),
         {{1, 0, 6, 0.7f}, {2, 7, 12, 0.6f}}},
        {"runs of type 0 give no span",
         four,
         handMade({0.0f, 0.9f, 0.9f, 0.2f}, {other, title, other, title}),
         {{1, 4, 6, 0.7f}}},
        {"a tie with type 0 gives no span",
         tokensAt({{0, 1}, {1, 2}}),
         handMade({0.0f, 0.0f}, {{0.6f, 0.4f, 0.0f}, {0.4f, 0.6f, 0.0f}}),
         {}},
        {"a tie between two types takes the first",
         tokensAt({{0, 1}, {1, 2}}),
         handMade({0.0f, 0.0f}, {{0.0f, 0.6f, 0.4f}, {0.0f, 0.4f, 0.6f}}),
         {{1, 0, 2, 0.5f}}},
        {"one token", tokensAt({{2, 5}}), handMade({0.1f}, {year}), {{2, 2, 5, 0.6f}}},
        {"fewer than two types", tokensAt({{2, 5}}), handMade({0.1f}, {{1.0f}}), {}},
        {"no tokens", tokensAt({}), handMade({}, {}), {}},
        {"prediction shorter than the tokens", four, handMade({0.1f, 0.9f}, {title, year}), {}},
    };
    for (const auto& test : cases) {
        const std::vector<PredictedSpan> got = Segmenter::spans(test.name, test.prediction);
        EXPECT_EQ(got.size(), test.expected.size()) << test.what;
        // Stopping at the shorter list keeps a wrong span count from reading past the end, while
        // the spans that exist are still compared.
        for (std::size_t i = 0; i < std::min(got.size(), test.expected.size()); ++i) {
            EXPECT_EQ(got[i].type, test.expected[i].type) << test.what;
            EXPECT_EQ(got[i].start, test.expected[i].start) << test.what;
            EXPECT_EQ(got[i].end, test.expected[i].end) << test.what;
            // The confidence is a mean of floats, so it is compared within a few units of rounding
            // instead of bit for bit.
            EXPECT_FLOAT_EQ(got[i].confidence, test.expected[i].confidence) << test.what;
        }
    }
}

TEST(SegmenterInference, ProfileCounters) {
    const StageTimingScope timings(true);
    NetworkShape shape;
    shape.layers = 3;
    shape.heads = 4.0f;
    const Segmenter segmenter(loadWeights(test::networkArtifact(shape)));
    std::mt19937 random(8);
    const EncodedName name = test::encodedName(random, 25);
    // This run comes before the reset, so its counts are discarded and just the next run is
    // measured.
    segmenter.run(name);
    resetProfileCounters();
    const Prediction prediction = segmenter.run(name);
    const ProfileCounters counters = profileCounters();
    EXPECT_EQ(counters.runs, 1);
    // Every head of every layer counts once per run: 3 layers with 4 heads make 12.
    EXPECT_EQ(counters.attentionHeads, 3 * 4);
    // The two values are kept in different units and types, so a factor of 0.999 leaves room for
    // rounding.
    EXPECT_GE(counters.runSeconds, prediction.runMicros / 1e6 * 0.999);
    EXPECT_GT(counters.convolutionSeconds, 0.0);
    EXPECT_GT(counters.matrixSeconds, 0.0);
    // The three stages are separate parts of a run, so their sum cannot exceed its total; the rest
    // is time spent outside them.
    EXPECT_LE(counters.convolutionSeconds + counters.matrixSeconds + counters.attentionSeconds,
              counters.runSeconds);
    EXPECT_GT(prediction.runMicros, 0.0f);
    EXPECT_GE(prediction.runMicros, prediction.characterMicros + prediction.tokenMicros);
    // Counters belong to their thread.
    std::thread([] { EXPECT_EQ(profileCounters().runs, 0); }).join();
    resetProfileCounters();
    EXPECT_EQ(profileCounters().runs, 0);
}

// Unasked, no stage reads the clock: every timing stays zero, while the runs
// and attention heads are still counted.
TEST(SegmenterInference, StageTimingsOnlyWhenAsked) {
    NetworkShape shape;
    shape.layers = 2;
    const Segmenter segmenter(loadWeights(test::networkArtifact(shape)));
    std::mt19937 random(9);
    const EncodedName name = test::encodedName(random, 25);
    // The scope sits after the construction of the segmenter and before the reset, so the run
    // below is untimed from its start.
    const StageTimingScope timings(false);
    resetProfileCounters();
    const Prediction prediction = segmenter.run(name);
    const ProfileCounters counters = profileCounters();
    EXPECT_EQ(counters.runs, 1);
    EXPECT_GT(counters.attentionHeads, 0);
    // Comparing with exactly zero is deliberate: a single clock reading added anywhere could leave
    // a small positive value.
    EXPECT_EQ(counters.runSeconds, 0.0);
    EXPECT_EQ(counters.convolutionSeconds + counters.matrixSeconds + counters.attentionSeconds, 0.0);
    EXPECT_EQ(prediction.runMicros, 0.0f);
    EXPECT_EQ(prediction.characterMicros + prediction.tokenMicros, 0.0f);
    {
        const StageTimingScope asked(true);
        EXPECT_GT(segmenter.run(name).runMicros, 0.0f);
    }
    // The inner scope has ended here, so the setting must be back to the outer scope's false, not
    // left at true.
    EXPECT_FALSE(stageTimings());
    resetProfileCounters();
}

// At exact accuracy every kernel path computes the same integers, so the
// prediction is the same bit for bit.
TEST(SegmenterInference, EveryKernelPathGivesTheSamePrediction) {
    const kernels::Path original = kernels::activePath();
    // The network is built once, before any path is forced, and then run on each path, so the test
    // also covers changing the path after construction.
    const Segmenter segmenter(loadWeights(test::networkArtifact()));
    const std::vector<EncodedName> names = sampleNames(44, 12);
    std::vector<Prediction> baseline;
    kernels::forcePath(kernels::Path::scalar);
    for (const EncodedName& name : names) baseline.push_back(segmenter.run(name));
    int compared = 0;
    for (kernels::Path path : {kernels::Path::avx2, kernels::Path::avx2vnni, kernels::Path::avx512vnni}) {
        // The processor may lack a path; it is left out and not counted as compared.
        if (!kernels::pathSupported(path)) continue;
        kernels::forcePath(path);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const Prediction got = segmenter.run(names[i]);
            // Confirms that the forced path really ran. Without this check, a silent fallback to
            // scalar would match the baseline and pass.
            EXPECT_STREQ(got.kernelPath, kernels::pathName(path));
            EXPECT_EQ(got.boundaries, baseline[i].boundaries) << kernels::pathName(path);
            EXPECT_EQ(got.types, baseline[i].types) << kernels::pathName(path);
            EXPECT_EQ(got.globals, baseline[i].globals) << kernels::pathName(path);
        }
        ++compared;
    }
    // Has to come before the skip, because GTEST_SKIP returns from the test at once.
    kernels::forcePath(original);
    if (compared == 0) GTEST_SKIP() << "only the scalar path runs here";
}

// Share of tokens whose type argmax agrees between two runs of the same names.
double typeAgreement(const std::vector<Prediction>& a, const std::vector<Prediction>& b) {
    int tokens = 0, same = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[i].types.size(); ++j) {
            ++tokens;
            same += argmax(a[i].types[j]) == argmax(b[i].types[j]);
        }
    return tokens ? double(same) / tokens : 1.0;
}

std::vector<Prediction> runAll(const Segmenter& segmenter, const std::vector<EncodedName>& names) {
    std::vector<Prediction> out;
    for (const EncodedName& name : names) out.push_back(segmenter.run(name));
    return out;
}

// The fast AVX2 kernels (zero point 128 and 64) and the vectorised float
// tables only move results at rounding level.
TEST(SegmenterInference, FastArithmeticStaysClose) {
    const Segmenter segmenter(loadWeights(test::networkArtifact()));
    const std::vector<EncodedName> names = sampleNames(71, 30);
    const kernels::Path original = kernels::activePath();
    // Taken before any fast setting is switched on, so it can serve as the exact reference for the
    // loops below.
    const std::vector<Prediction> exact = runAll(segmenter, names);

    for (FloatMode mode : {FloatMode::avx2, FloatMode::tanhgelu}) {
        // A false result means that the mode cannot be used here, so there is nothing to compare.
        if (!useFastFloats(mode)) continue;
        EXPECT_GE(typeAgreement(exact, runAll(segmenter, names)), 0.97);
    }
    // Goes back to the baseline before the possible return below, and keeps the float tables out
    // of the kernel comparison that follows.
    useFastFloats(FloatMode::baseline);

    if (!kernels::pathSupported(kernels::Path::avx2)) return;
    // At zero point 128 the fast kernel's pair sums saturate unless the
    // weights were packed under the pair constraint.
    kernels::setPairConstraint(true);
    // The constraint acts while the weights are packed, so it is on just for this construction.
    // Packing under it can alter the weights, which is why this network gets an exact reference of
    // its own.
    const Segmenter constrained(loadWeights(test::networkArtifact()));
    kernels::setPairConstraint(false);
    // Has to run before fast accuracy is set, or the reference itself would be approximate.
    const std::vector<Prediction> constrainedExact = runAll(constrained, names);
    kernels::forcePath(kernels::Path::avx2);
    kernels::setAccuracy(kernels::Accuracy::fast);
    for (std::int32_t zeroPoint : {64, 128}) {
        kernels::setFastZeroPoint(zeroPoint);
        // Zero point 64 uses the ordinary network and 128 the constrained one. Each is compared
        // with its own exact run, so the share measures the fast arithmetic and not the packing.
        const Segmenter& network = zeroPoint == 128 ? constrained : segmenter;
        const std::vector<Prediction>& reference = zeroPoint == 128 ? constrainedExact : exact;
        EXPECT_GE(typeAgreement(reference, runAll(network, names)), 0.97) << zeroPoint;
        // The same comparison is repeated with exact heads on top of the fast kernels; the flag is
        // cleared again before the next zero point.
        useExactHeads(true);
        EXPECT_GE(typeAgreement(reference, runAll(network, names)), 0.97) << zeroPoint;
        useExactHeads(false);
    }
    kernels::setFastZeroPoint(128);
    kernels::setAccuracy(kernels::Accuracy::exact);
    kernels::forcePath(original);
}

TEST(SegmenterInference, ExactHeadsChangeNothingAtExactAccuracy) {
    const Segmenter segmenter(loadWeights(test::networkArtifact()));
    for (const EncodedName& name : sampleNames(52, 6)) {
        const Prediction plain = segmenter.run(name);
        useExactHeads(true);
        const Prediction exact = segmenter.run(name);
        // Switched off before the comparison, so the next name's plain run starts without it.
        useExactHeads(false);
        EXPECT_EQ(plain.types, exact.types);
        EXPECT_EQ(plain.globals, exact.globals);
    }
}

TEST(SegmenterInference, ThreadsShareOneNetwork) {
    const Segmenter segmenter(loadWeights(test::networkArtifact()));
    const std::vector<EncodedName> names = sampleNames(61, 16);
    std::vector<Prediction> alone;
    for (const EncodedName& name : names) alone.push_back(segmenter.run(name));
    // Both inner vectors exist before the threads start and each thread appends just to its own,
    // so the results need no lock.
    std::vector<std::vector<Prediction>> results(2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (std::size_t i = 0; i < names.size(); ++i)
                    results[t].push_back(
                        segmenter.run(names[(i + static_cast<std::size_t>(t) * 5) % names.size()]));
        });
    // Joining first makes all results visible to this thread before they are read.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 2; ++t)
        for (std::size_t r = 0; r < results[t].size(); ++r) {
            // Thread 1 starts five names later than thread 0, so the two usually work on different
            // names at the same moment. The index here repeats that shift: result 20 of thread 1
            // is name (20 % 16 + 5) % 16 = 9, which it parsed in its second round.
            const Prediction& want =
                alone[(r % names.size() + static_cast<std::size_t>(t) * 5) % names.size()];
            EXPECT_EQ(results[t][r].types, want.types);
            EXPECT_EQ(results[t][r].globals, want.globals);
        }
}

}  // namespace
}  // namespace quorvanite::model
