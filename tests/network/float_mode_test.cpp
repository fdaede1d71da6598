/*
 * Checks which table of float operations is in use after the environment default, after explicit
 * requests and while the scalar kernel path is forced. The mode and the kernel path belong to the
 * whole process, so environment cases run in child processes, and the tests that change them here
 * finish on the baseline. What to expect follows from vectorisedTablesRun, which lets the same
 * tests pass with or without AVX2 and FMA.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "network/dispatch.hpp"
#include "network/floats.hpp"

namespace quorvanite::model {
namespace {

// Needs all of these at once: a build with the tables, a processor with AVX2 and FMA, and a kernel
// path other than scalar. Asking for the active path also resolves the dispatch if that has not
// happened yet.
bool vectorisedTablesRun() {
    return floats::avx2Table() != nullptr && __builtin_cpu_supports("avx2") &&
           __builtin_cpu_supports("fma") && kernels::activePath() != kernels::Path::scalar;
}

// The environment default is read once per process, so each case runs in a
// fresh child process.
TEST(FloatMode, EnvironmentDefault) {
    // The threadsafe style starts the test program anew for the child. A plain fork would inherit
    // an environment default that had already been read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* value;  // null: unset
        FloatMode expected;
    } cases[] = {
        {nullptr, FloatMode::baseline},    {"", FloatMode::baseline},     {"avx2", FloatMode::avx2},
        {"tanhgelu", FloatMode::tanhgelu}, {"AVX2", FloatMode::baseline}, {"avx2 ", FloatMode::baseline},
        {"baseline", FloatMode::baseline},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value ? test.value : "(unset)");
        // Expectations that fail inside the child would not reach the parent, so the outcome
        // travels as the exit code: 0 when both checks hold, 1 otherwise.
        EXPECT_EXIT(
            {
                if (test.value)
                    setenv("QUORVANITE_SEGMENTER_FLOATS", test.value, 1);
                else
                    unsetenv("QUORVANITE_SEGMENTER_FLOATS");
                ensureFloatDefault();
                const FloatTable* expected = &baselineFloats();
                if (vectorisedTablesRun() && test.expected == FloatMode::avx2) expected = floats::avx2Table();
                if (vectorisedTablesRun() && test.expected == FloatMode::tanhgelu)
                    expected = floats::avx2FastGeluTable();
                const bool defaultOk = activeFloats().gelu == expected->gelu &&
                                       fastFloatsInUse() == (expected != &baselineFloats());
                // An explicit choice wins over the environment, later calls
                // of the default change nothing.
                useFastFloats(FloatMode::baseline);
                ensureFloatDefault();
                const bool explicitOk = !fastFloatsInUse();
                std::exit(defaultOk && explicitOk ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(FloatMode, ExplicitModes) {
    // The return value says whether a vectorised table is now in use. It is therefore false for
    // the baseline request below, although that request does take effect.
    EXPECT_EQ(useFastFloats(FloatMode::avx2), vectorisedTablesRun());
    EXPECT_EQ(fastFloatsInUse(), vectorisedTablesRun());
    if (vectorisedTablesRun()) {
        EXPECT_EQ(activeFloats().gelu, floats::avx2Table()->gelu);
    }
    EXPECT_EQ(useFastFloats(FloatMode::tanhgelu), vectorisedTablesRun());
    if (vectorisedTablesRun()) {
        EXPECT_EQ(activeFloats().gelu, floats::avx2FastGeluTable()->gelu);
    }
    EXPECT_FALSE(useFastFloats(FloatMode::baseline));
    EXPECT_FALSE(fastFloatsInUse());
    EXPECT_EQ(&activeFloats(), &baselineFloats());
}

TEST(FloatMode, ScalarKernelPathKeepsTheBaseline) {
    const kernels::Path original = kernels::activePath();
    // Forcing scalar makes both vectorised modes unavailable even on a processor that could run
    // them.
    kernels::forcePath(kernels::Path::scalar);
    EXPECT_FALSE(useFastFloats(FloatMode::avx2));
    EXPECT_FALSE(useFastFloats(FloatMode::tanhgelu));
    EXPECT_FALSE(fastFloatsInUse());
    // The path is restored before the mode is set again, so later tests find the kernel path they
    // would have had without this one.
    kernels::forcePath(original);
    useFastFloats(FloatMode::baseline);
}

}  // namespace
}  // namespace quorvanite::model
