/*
 * Checks how the kernel dispatch settles on an instruction-set path, an accuracy and a zero point,
 * and how a file of bad paths can steer that choice. Resolving the dispatch fixes state for the
 * whole process, so tests that depend on it do the work in a child through expectInFreshProcess.
 * The child flattens what it sees into a string, usually with observedState, and that string is
 * compared with one built here by describe or expectedPlain. Feature decoding, self-checks and
 * refusals by forcePath run directly in the test process. Expected values are worked out from what
 * the processor supports, so the same tests hold on different machines.
 */
#include "network/dispatch.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "support/fresh_process.hpp"
#include "network/kernels.hpp"

namespace k = quorvanite::model::kernels;
using quorvanite::testing::Environment;
using quorvanite::testing::expectInFreshProcess;

namespace {

// Listed from the lowest path to the highest. PathNamesAndActivationKinds pairs each entry with a
// name by its index, so the order matters.
constexpr k::Path allPaths[] = {k::Path::scalar, k::Path::avx2, k::Path::avx2vnni, k::Path::avx512vnni};

// The best supported path not above `ceiling`, as the kernel variable picks it.
k::Path bestNotAbove(k::Path ceiling) {
    // Works on the numeric values of the enumerators, so they must rise from scalar at 0 to the
    // most capable path. With avx2vnni as the ceiling on a processor that supports only avx2, the
    // first rank is passed over and avx2 is returned.
    for (int rank = static_cast<int>(ceiling); rank > 0; --rank) {
        if (k::pathSupported(static_cast<k::Path>(rank))) return static_cast<k::Path>(rank);
    }
    return k::Path::scalar;
}

// Both sides of a comparison go through this one format, so a failure shows two lines that differ
// only in the wrong field. A refused AVX2 path reads "scalar demoted=1 refused=avx2 kind=0
// limit=127 accuracy=exact zero=128".
std::string describe(k::Path active, bool demoted, k::Path refused, int kind, int limit, const char* accuracy,
                     int zeroPoint) {
    std::ostringstream out;
    out << k::pathName(active) << " demoted=" << demoted << " refused=" << k::pathName(refused)
        << " kind=" << kind << " limit=" << limit << " accuracy=" << accuracy << " zero=" << zeroPoint;
    return out.str();
}

// Resolves the dispatch and reports everything a caller can observe of it.
std::string observedState() {
    // This has to be a statement of its own. The accuracy is read from the environment only at
    // resolution, and the order in which function arguments are evaluated is unspecified, so
    // asking for the status inside the call below could report values from before it.
    const k::PathStatus status = k::pathStatus();
    return describe(status.active, status.demoted, status.refused, k::activationKind(), k::activationLimit(),
                    k::accuracy() == k::Accuracy::fast ? "fast" : "exact", k::fastZeroPoint());
}

// The state after an undisturbed resolution: nothing demoted, exact accuracy, limit 127 and zero
// point 128. A refused path of scalar stands for no refusal. The kind is asked for by path, so it
// does not depend on what is active in the parent process.
std::string expectedPlain(k::Path active) {
    return describe(active, false, k::Path::scalar, k::activationKind(active), 127, "exact", 128);
}

// A file that cannot be opened reads as an empty string, the same as an empty file. Tests that
// care about the difference ask std::filesystem::exists instead.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // any child process opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A bad-path file in a fresh temporary directory, removed afterwards. The
// re-executed copies of the test find the parent's directory through the
// environment they inherit.
class BadPathFile : public ::testing::Test {
  protected:
    static constexpr const char* directoryVariable = "QUORVANITE_TEST_BAD_PATH_DIRECTORY";

    void SetUp() override {
        // A child must look at the very file its parent prepared, so an inherited directory is
        // adopted and no new one is made.
        if (const char* inherited = std::getenv(directoryVariable)) {
            directory_ = inherited;
        } else {
            // mkdtemp replaces the trailing X characters in place, which is why the pattern is a
            // mutable string and directory_ is taken from it only after the call.
            std::string pattern =
                (std::filesystem::temp_directory_path() / "quorvanite-dispatch-XXXXXX").string();
            ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
            directory_ = pattern;
            ::setenv(directoryVariable, directory_.c_str(), 1);
        }
        // Only the name is formed here. The file does not exist until a test writes it or a
        // self-check creates it, and IsNotTouchedWithoutASelfCheckOrWhenUnwritable relies on that.
        file_ = (std::filesystem::path(directory_) / "bad-paths").string();
    }
    // The variable has to go together with the directory. If it stayed set, the next test of this
    // fixture in the same process would take the parent for a child and adopt a directory that no
    // longer exists.
    void TearDown() override {
        ::unsetenv(directoryVariable);
        std::filesystem::remove_all(directory_);
    }

    // Runs a resolution in a fresh process that remembers bad paths in file_.
    void expectResolution(const Environment& environment, const std::string& expected) {
        // A local copy lets the lambda hold the path itself and not a pointer to the fixture.
        const std::string file = file_;
        expectInFreshProcess(
            environment,
            [file] {
                // The file must be named before observedState resolves the dispatch, because
                // resolution is when it is consulted.
                k::rememberBadPaths(file.c_str());
                return observedState();
            },
            expected);
    }

    std::string directory_;
    std::string file_;
};

}  // namespace

TEST(Dispatch, PathNamesAndActivationKinds) {
    const char* names[] = {"scalar", "avx2", "avx2vnni", "avx512vnni"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(k::pathName(allPaths[i]), names[i]);
        // AVX2 is the one path whose default activations are kind 1, which
        // ProductsRunOnTheActiveKernels feeds as 16-bit values. The others take kind 0, fed as
        // 8-bit values.
        EXPECT_EQ(k::activationKind(allPaths[i]), allPaths[i] == k::Path::avx2 ? 1 : 0);
    }
}

TEST(Dispatch, FeatureBitsDecideEachPath) {
    // Describes a processor that can run every path. Each case below starts from it and takes away
    // a single feature, so a changed result can be put down to that feature alone.
    k::detail::CpuidSnapshot full;
    full.maxLeaf = 7;
    full.leaf1Ecx = (1u << 27) | (1u << 28);
    // A processor flag is not enough by itself: the operating system must also save the registers.
    // Bits 1 and 2 cover the SSE and AVX state that every vector path needs, while bits 5 to 7
    // cover the opmask and ZMM state that only the AVX-512 path needs.
    full.xcr0 = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7);
    // Bit 5 is AVX2, and bits 16, 30 and 31 are AVX-512F, BW and VL. Losing bit 5 rules out all
    // three vector paths, while losing one of the others rules out only AVX-512.
    full.leaf7Ebx = (1u << 5) | (1u << 16) | (1u << 30) | (1u << 31);
    full.leaf7Ecx = 1u << 11;
    full.leaf7Sub1Eax = 1u << 4;

    using Snapshot = k::detail::CpuidSnapshot;
    // Every bit of the table, removed one at a time.
    const std::vector<std::tuple<const char*, std::function<void(Snapshot&)>, bool, bool, bool>> cases = {
        {"nothing", [](Snapshot&) {}, true, true, true},
        {"leaf 7", [](Snapshot& s) { s.maxLeaf = 6; }, false, false, false},
        {"OSXSAVE", [](Snapshot& s) { s.leaf1Ecx &= ~(1u << 27); }, false, false, false},
        {"AVX", [](Snapshot& s) { s.leaf1Ecx &= ~(1u << 28); }, false, false, false},
        {"SSE state", [](Snapshot& s) { s.xcr0 &= ~std::uint64_t{1u << 1}; }, false, false, false},
        {"AVX state", [](Snapshot& s) { s.xcr0 &= ~std::uint64_t{1u << 2}; }, false, false, false},
        {"AVX2", [](Snapshot& s) { s.leaf7Ebx &= ~(1u << 5); }, false, false, false},
        {"AVX-VNNI", [](Snapshot& s) { s.leaf7Sub1Eax = 0; }, true, false, true},
        {"AVX-512F", [](Snapshot& s) { s.leaf7Ebx &= ~(1u << 16); }, true, true, false},
        {"AVX-512BW", [](Snapshot& s) { s.leaf7Ebx &= ~(1u << 30); }, true, true, false},
        {"AVX-512VL", [](Snapshot& s) { s.leaf7Ebx &= ~(1u << 31); }, true, true, false},
        {"AVX-512 VNNI", [](Snapshot& s) { s.leaf7Ecx = 0; }, true, true, false},
        {"opmask state", [](Snapshot& s) { s.xcr0 &= ~std::uint64_t{1u << 5}; }, true, true, false},
        {"upper ZMM state", [](Snapshot& s) { s.xcr0 &= ~std::uint64_t{1u << 6}; }, true, true, false},
        {"high ZMM state", [](Snapshot& s) { s.xcr0 &= ~std::uint64_t{1u << 7}; }, true, true, false},
    };
    // The three flags are the expected avx2, avxVnni and avx512Vnni. The two VNNI paths do not
    // depend on each other: without AVX-VNNI the row reads true, false, true, and without AVX-512
    // VNNI it reads true, true, false.
    for (const auto& [missing, remove, avx2, avxVnni, avx512Vnni] : cases) {
        // A fresh copy for each case keeps the removals from piling up.
        Snapshot snapshot = full;
        remove(snapshot);
        const k::detail::CpuFeatures features = k::detail::decodeFeatures(snapshot);
        EXPECT_EQ(features.avx2, avx2) << "without " << missing;
        EXPECT_EQ(features.avxVnni, avxVnni) << "without " << missing;
        EXPECT_EQ(features.avx512Vnni, avx512Vnni) << "without " << missing;
    }
}

TEST(Dispatch, SelfCheckPassesOnEverySupportedPathAndRefusesOthers) {
    for (const k::Path path : allPaths) {
        // One comparison covers both directions: a supported path must pass its check, and an
        // unsupported one must report false instead of running instructions the processor lacks.
        EXPECT_EQ(k::selfCheck(path), k::pathSupported(path)) << k::pathName(path);
    }
    // The pair constraint changes the weights, not the agreement.
    const bool constrained = k::pairConstraint();
    // The constraint is shared by the whole process, so the value found before is put back after
    // the loop for the tests that follow.
    k::setPairConstraint(true);
    for (const k::Path path : allPaths)
        EXPECT_EQ(k::selfCheck(path), k::pathSupported(path)) << k::pathName(path);
    k::setPairConstraint(constrained);
    // A substituting probe changes the reference kernel's output but not the check.
    k::setUnsignedProbe(true, true);
    for (const k::Path path : allPaths)
        EXPECT_EQ(k::selfCheck(path), k::pathSupported(path)) << k::pathName(path);
    // The probe is process-wide as well and has to be off again before other tests use the
    // kernels.
    k::setUnsignedProbe(false, false);
    // Several tests below take detectPath as the path they expect, which only makes sense if the
    // processor can run it.
    EXPECT_TRUE(k::pathSupported(k::detectPath()));
}

TEST(Dispatch, ForcePathRefusesWhatTheProcessorCannotRun) {
    for (const k::Path path : allPaths) {
        if (k::pathSupported(path)) continue;
        try {
            k::forcePath(path);
            // Reached only when forcePath returned normally, which would leave an unsupported path
            // active.
            ADD_FAILURE() << "forcePath accepted " << k::pathName(path);
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("segmenter kernels: this CPU cannot run ") + k::pathName(path));
        }
    }
    // On a processor that supports all four paths the loop above checks nothing. A value outside
    // the enumeration has to be refused on every machine.
    EXPECT_THROW(k::forcePath(static_cast<k::Path>(9)), std::runtime_error);
}

TEST(Dispatch, ForcePathActivatesASupportedPathAtOnce) {
    for (const k::Path path : allPaths) {
        if (!k::pathSupported(path)) continue;
        // Before any resolution: the environment is then never read.
        expectInFreshProcess(
            {{"QUORVANITE_SEGMENTER_KERNEL", "scalar"}, {"QUORVANITE_SEGMENTER_ACCURACY", "fast"}},
            [path] {
                // Forcing comes first here, so neither variable may show in the result. The
                // expected state has the forced path and exact accuracy although the environment
                // asks for scalar and fast.
                k::forcePath(path);
                return observedState();
            },
            expectedPlain(path));
        // After resolution it only re-applies the table.
        expectInFreshProcess(
            {{"QUORVANITE_SEGMENTER_KERNEL", "scalar"}},
            [path] {
                // Resolves to scalar because of the variable. The forcePath call after it must
                // still reach the higher path, since the variable caps resolution but not an
                // explicit choice.
                k::activePath();
                k::forcePath(path);
                return observedState();
            },
            expectedPlain(path));
    }
}

TEST(Dispatch, KernelVariableCanOnlyLowerThePath) {
    const k::Path detected = k::detectPath();
    // A known name acts as a ceiling and anything else as no ceiling at all. On a processor with
    // AVX2 and AVX-VNNI but no AVX-512, "avx2" gives avx2, while "avx512vnni" gives avx2vnni
    // because a ceiling above the detected path lowers nothing.
    const std::vector<std::pair<std::optional<std::string>, k::Path>> cases = {
        {std::nullopt, detected},
        {"scalar", k::Path::scalar},
        {"avx2", bestNotAbove(k::Path::avx2)},
        {"avx2vnni", bestNotAbove(k::Path::avx2vnni)},
        {"avx512vnni", detected},
        {"AVX2", detected},  // names are case-sensitive
        {"sse", detected},
        {"avx2 ", detected},  // and whole
        {"", detected},
    };
    for (const auto& [value, expected] : cases) {
        expectInFreshProcess({{"QUORVANITE_SEGMENTER_KERNEL", value}}, observedState,
                             expectedPlain(expected));
    }
}

TEST(Dispatch, AccuracyAndZeroPointVariablesSelectTheFastAvx2Kernels) {
    if (!k::pathSupported(k::Path::avx2)) GTEST_SKIP() << "no AVX2 on this processor";
    struct Case {
        const char* accuracy;
        std::optional<std::string> zeroPoint;
        int kind, limit;
        const char* accuracyName;
        int zero;
    };
    // A chosen zero point z gives kind 0 and limit z - 1, so 64 gives 63 and 96 gives 95. Choosing
    // 128 gives the same limit as the default but still switches the kind, so the choice itself
    // counts and not just the value. A refused value such as 100 leaves 128 in place and counts as
    // no choice. Blanks around the number are accepted, but the accuracy must match to the letter.
    // Under exact accuracy the zero point is still recorded, without any effect on kind or limit.
    const Case cases[] = {
        // Without a chosen zero point fast accuracy runs the exact lane kernels.
        {"fast", std::nullopt, 1, 127, "fast", 128}, {"fast", "64", 0, 63, "fast", 64},
        {"fast", " 96 ", 0, 95, "fast", 96},         {"fast", "100", 1, 127, "fast", 128},
        {"fast", "128", 0, 127, "fast", 128},
        {"Fast", "64", 1, 127, "exact", 64},         {"fast ", std::nullopt, 1, 127, "exact", 128},
        {"exact", "64", 1, 127, "exact", 64},
    };
    for (const Case& c : cases) {
        expectInFreshProcess(
            {{"QUORVANITE_SEGMENTER_KERNEL", "avx2"},
             {"QUORVANITE_SEGMENTER_ACCURACY", c.accuracy},
             {"QUORVANITE_SEGMENTER_ZERO_POINT", c.zeroPoint}},
            observedState,
            describe(k::Path::avx2, false, k::Path::scalar, c.kind, c.limit, c.accuracyName, c.zero));
    }
    // The quantiser follows the fast limit.
    expectInFreshProcess(
        {{"QUORVANITE_SEGMENTER_KERNEL", "avx2"},
         {"QUORVANITE_SEGMENTER_ACCURACY", "fast"},
         {"QUORVANITE_SEGMENTER_ZERO_POINT", "64"}},
        [] {
            // Resolves the dispatch so that the fast limit is in force before anything is
            // quantised.
            k::activePath();
            // The largest magnitude, 2.54, maps to the limit, so the first two values become 63
            // and -63 where exact accuracy would reach 127. The third would fall on 31.5, midway
            // between two steps, and is left out of the result.
            const float values[] = {2.54f, -2.54f, 1.27f};
            // One element longer than the input. The last one shows that quantise fills the rest
            // of the requested length with zero.
            std::int8_t out[4];
            k::quantise(values, 3, out, 4);
            return std::to_string(out[0]) + " " + std::to_string(out[1]) + " " + std::to_string(out[3]);
        },
        "63 -63 0");
}

TEST(Dispatch, FastAccuracyChangesNothingOnVnniPaths) {
    for (const k::Path path : {k::Path::avx2vnni, k::Path::avx512vnni}) {
        // Skips a path this processor cannot run, because the variable would then resolve to a
        // lower one.
        if (bestNotAbove(path) != path) continue;
        // The accuracy is still reported as fast, but kind 0 and limit 127 are what these paths
        // use in exact accuracy too.
        expectInFreshProcess(
            {{"QUORVANITE_SEGMENTER_KERNEL", k::pathName(path)}, {"QUORVANITE_SEGMENTER_ACCURACY", "fast"}},
            observedState, describe(path, false, k::Path::scalar, 0, 127, "fast", 128));
    }
}

TEST(Dispatch, AccuracyIsReadAtResolutionNotBefore) {
    expectInFreshProcess(
        {{"QUORVANITE_SEGMENTER_ACCURACY", "fast"}},
        [] {
            // Asking for the accuracy does not resolve the dispatch. Code that asks too early sees
            // the exact default even though the environment says fast, so the active path has to
            // be requested first.
            const bool before = k::accuracy() == k::Accuracy::fast;
            k::activePath();
            const bool after = k::accuracy() == k::Accuracy::fast;
            return std::string(before ? "fast" : "exact") + " then " + (after ? "fast" : "exact");
        },
        "exact then fast");
}

TEST(Dispatch, SettersReapplyTheTableOnAvx2) {
    if (!k::pathSupported(k::Path::avx2)) GTEST_SKIP() << "no AVX2 on this processor";
    expectInFreshProcess(
        {{"QUORVANITE_SEGMENTER_KERNEL", "avx2"}},
        [] {
            std::ostringstream out;
            // Lane kernels: x the exact AVX2 ones, f the fast ones at the zero point, - none.
            const auto lanes = [](const k::LaneKernels* kernels) {
                // The fast table is looked up for the current zero point, so kernels that match
                // neither table print a question mark and fail the comparison.
                return kernels == nullptr                                      ? "-"
                       : kernels == k::avx2LaneKernels()                       ? "x"
                       : kernels == k::avx2FastLaneKernels(k::fastZeroPoint()) ? "f"
                                                                               : "?";
            };
            // Each step prints kind, limit, exact kind, whether the exact product is the AVX2 one,
            // the active lane kernels and the exact lane kernels. The exact kind and product stay
            // the same through all five steps, so callers that need exact products keep them while
            // fast accuracy is on.
            const auto step = [&] {
                out << k::activationKind() << "/" << k::activationLimit() << "/" << k::exactActivationKind()
                    << "/" << (k::exactMatmul() == k::avx2Matmul()) << "/" << lanes(k::laneKernels()) << "/"
                    << lanes(k::exactLaneKernels()) << " ";
            };
            step();
            // Changes nothing yet, because no zero point has been chosen: the state stays
            // 1/127/1/1/x/x.
            k::setAccuracy(k::Accuracy::fast);
            step();
            // Now the fast kernels take over: kind 0, limit 80 - 1 = 79 and fast lane kernels.
            // Exact lane kernels become null, so callers must check for that.
            k::setFastZeroPoint(80);
            step();
            k::setFastZeroPoint(81);  // ignored
            step();
            // Brings back the exact state in full, but the zero point is remembered, which is why
            // the final number is 80.
            k::setAccuracy(k::Accuracy::exact);
            step();
            out << k::fastZeroPoint();
            return out.str();
        },
        "1/127/1/1/x/x 1/127/1/1/x/x 0/79/1/1/f/- 0/79/1/1/f/- 1/127/1/1/x/x 80");
}

TEST(Dispatch, ProductsRunOnTheActiveKernels) {
    // The dispatch-level products agree with the reference on every path, in
    // both accuracies (at zero point 64 the fast kernels are exact too).
    for (const k::Path path : allPaths) {
        if (bestNotAbove(path) != path) continue;
        for (const char* accuracy : {"exact", "fast"}) {
            expectInFreshProcess(
                {{"QUORVANITE_SEGMENTER_KERNEL", k::pathName(path)},
                 {"QUORVANITE_SEGMENTER_ACCURACY", accuracy},
                 {"QUORVANITE_SEGMENTER_ZERO_POINT", "64"}},
                [] {
                    // Nine rows of 70 columns. The formula gives values from -127 to 127, starting
                    // with -127 and -90, and never -128.
                    std::vector<std::int8_t> weights(9 * 70);
                    for (std::size_t i = 0; i < weights.size(); ++i)
                        weights[i] = static_cast<std::int8_t>(i * 37 % 255 - 127);
                    const std::vector<float> scales(9, 1.0f);
                    k::PackedMatrix m;
                    m.pack(weights.data(), scales.data(), 9, 70);
                    // Three vectors of 70 values between -5 and 5. Since 70 is not a multiple of
                    // 11, each vector starts at a different point of the pattern, so mixing up two
                    // of them would change the products.
                    std::vector<float> values(3 * 70);
                    for (std::size_t i = 0; i < values.size(); ++i)
                        values[i] = static_cast<float>(i % 11) - 5.0f;
                    // Three vectors quantised with their own scales, laid out `stride` apart.
                    const int kind = k::activationKind();
                    // Vectors lie m.stride elements apart and not 70, because the quantisers fill
                    // each one up to the packed row length. Only one of the two buffers is filled,
                    // depending on the kind.
                    std::vector<std::int8_t> narrow(static_cast<std::size_t>(3 * m.stride));
                    std::vector<std::int16_t> wide(static_cast<std::size_t>(3 * m.stride));
                    for (int v = 0; v < 3; ++v) {
                        if (kind == 1) {
                            k::quantise16(&values[static_cast<std::size_t>(v * 70)], 70,
                                          &wide[static_cast<std::size_t>(v * m.stride)], m.stride);
                        } else {
                            k::quantise(&values[static_cast<std::size_t>(v * 70)], 70,
                                        &narrow[static_cast<std::size_t>(v * m.stride)], m.stride);
                        }
                    }
                    if (kind == 1) {
                        // The scalar reference reads 8-bit activations. Kind 1 values stay within
                        // the limit of 127, so narrowing them loses nothing.
                        for (std::size_t i = 0; i < wide.size(); ++i)
                            narrow[i] = static_cast<std::int8_t>(wide[i]);
                    }
                    // The kernels receive an untyped pointer, so nothing but this choice makes the
                    // element width match the active kind.
                    const void* input = kind == 1 ? static_cast<const void*>(wide.data()) : narrow.data();
                    std::vector<std::int32_t> batched(27), single(9), reference(27);
                    // Writes nine sums for each vector, so those of vector v start at v * 9, the
                    // same layout the reference loop uses.
                    k::matmul(m, input, 3, m.stride, batched.data());
                    for (int v = 0; v < 3; ++v)
                        k::scalarMatvec()(m, &narrow[static_cast<std::size_t>(v * m.stride)],
                                          &reference[static_cast<std::size_t>(v * 9)]);
                    // Takes the first vector only, which is why its nine results are compared with
                    // the start of the reference.
                    k::matvec(m, input, single.data());
                    // These are integer sums, so they must be equal and no tolerance applies.
                    const bool agree =
                        batched == reference && std::equal(single.begin(), single.end(), reference.begin());
                    return std::string(agree ? "agree" : "differ");
                },
                "agree");
        }
    }
}

TEST_F(BadPathFile, TryingLineOfACrashedCheckRefusesThePath) {
    const k::Path detected = k::detectPath();
    if (detected == k::Path::scalar) GTEST_SKIP() << "no vector path on this processor";
    // Both forms of a record refuse a path: the line of a check that started and never finished,
    // and the bare name.
    for (const std::string& record :
         {std::string("trying ") + k::pathName(detected), std::string(k::pathName(detected))}) {
        const std::string content = "scalar\n" + record + "\n";
        writeFile(file_, content);
        // A refused path drops straight to scalar and not to the next lower vector path, and the
        // status names the path that was refused.
        expectResolution({}, describe(k::Path::scalar, true, detected, 0, 127, "exact", 128));
        EXPECT_EQ(readFile(file_), content);  // left as it was
    }
    if (k::pathSupported(k::Path::avx2)) {
        writeFile(file_, "trying avx2\n");
        // The record is held against the path left after the variable has applied its ceiling, so
        // naming avx2 counts here even on a processor that detects something higher.
        expectResolution({{"QUORVANITE_SEGMENTER_KERNEL", "avx2"}},
                         describe(k::Path::scalar, true, k::Path::avx2, 0, 127, "exact", 128));
        EXPECT_EQ(readFile(file_), "trying avx2\n");
    }
}

TEST_F(BadPathFile, PassedCheckLeavesNoTraceAndTidiesTheFile) {
    const k::Path detected = k::detectPath();
    // When scalar is the detected path there is no self-check, and so nothing that would write or
    // tidy the file.
    if (detected == k::Path::scalar) GTEST_SKIP() << "no vector path on this processor";
    // Records of other paths and unknown lines stay; empty lines go; a last
    // line without its newline is not merged with the check's own line.
    const std::string other = detected == k::Path::avx2 ? "avx2vnni" : "avx2";
    // The other path differs from the detected one, so its records do not refuse anything. Four
    // things are at stake: the unknown line, the blank line, the bare name and the unfinished last
    // line. Only the blank one disappears, and the last gains a newline.
    writeFile(file_, "note\n\n" + other + "\ntrying " + other);
    expectResolution({}, expectedPlain(detected));
    EXPECT_EQ(readFile(file_), "note\n" + other + "\ntrying " + other + "\n");

    // A missing file is created by the check and ends empty.
    std::filesystem::remove(file_);
    expectResolution({}, expectedPlain(detected));
    EXPECT_EQ(readFile(file_), "");
}

TEST_F(BadPathFile, IsNotTouchedWithoutASelfCheckOrWhenUnwritable) {
    // The scalar path needs no self-check, so the file is not even created.
    expectResolution({{"QUORVANITE_SEGMENTER_KERNEL", "scalar"}}, expectedPlain(k::Path::scalar));
    EXPECT_FALSE(std::filesystem::exists(file_));

    // A file in a missing directory records nothing and stops nothing.
    const std::string unreachable = directory_ + "/missing/bad-paths";
    expectInFreshProcess(
        {},
        [unreachable] {
            k::rememberBadPaths(unreachable.c_str());
            return observedState();
        },
        expectedPlain(k::detectPath()));
    // The missing parent directory must not be created as a side effect of trying to record the
    // check.
    EXPECT_FALSE(std::filesystem::exists(directory_ + "/missing"));

    // Forgetting the file before resolution means it is never read.
    writeFile(file_, std::string(k::pathName(k::detectPath())) + "\n");
    expectInFreshProcess(
        {},
        [file = file_] {
            k::rememberBadPaths(file.c_str());
            // A null name clears the one given just before. The file lists the detected path and
            // would demote it if read, so an undisturbed result shows that it was not.
            k::rememberBadPaths(nullptr);
            return observedState();
        },
        expectedPlain(k::detectPath()));
}
