// Single-precision primitives of the segmentation network (everything that is
// not an int8 matrix product), in three interchangeable tables: a portable
// baseline and two AVX2+FMA tables that differ only in their GELU. One table
// is active per process.
#pragma once

#include <cstdint>

#include "quorvanite/export.h"

namespace quorvanite::model {

struct FloatTable {
    float (*dot)(const float* a, const float* b, int n);
    void (*addScaled)(float* dst, const float* src, float s, int n);
    void (*addInto)(float* dst, const float* src, int n);
    // out may be x itself.
    void (*layerNorm)(const float* x, int n, const float* gamma, const float* beta, float* out);
    void (*gelu)(float* x, int n);
    void (*softmax)(float* x, int n);
    // Multi-head attention over one sequence without a mask. Queries, keys
    // and values of token t start at t * rowStride in their arrays; head h
    // uses columns h * headDim .. (h + 1) * headDim - 1. Without fastSoftmax
    // every exponential is the platform's. `scores` (tokens floats) is used
    // by the baseline only.
    void (*attendHeads)(const float* queries, const float* keys, const float* values, int rowStride,
                        int tokens, int headDim, int heads, float scale, bool fastSoftmax, float* scores,
                        float* out, int outStride);
};

enum class FloatMode : std::uint8_t { baseline = 0, avx2 = 1, tanhgelu = 2 };

// The table every network computation goes through.
QUORVANITE_API const FloatTable& activeFloats();
QUORVANITE_API const FloatTable& baselineFloats();

// Installs the table of `mode`; a vectorised table only when it exists, the
// processor has FMA and the kernel path is not scalar (resolving the kernel
// dispatch). Returns whether a vectorised table is now active.
QUORVANITE_API bool applyFloatMode(FloatMode mode);
// Once per process: applies QUORVANITE_SEGMENTER_FLOATS ("avx2", "tanhgelu",
// anything else baseline).
QUORVANITE_API void ensureFloatDefault();
// An explicit choice, which always wins over the environment.
QUORVANITE_API bool useFastFloats(FloatMode mode);
QUORVANITE_API bool fastFloatsInUse();

// Run the matrices marked exact on exact integer kernels even in fast accuracy.
QUORVANITE_API void useExactHeads(bool on);
QUORVANITE_API bool exactHeadsInUse();

// The table's layerNorm of `rows` rows of n values back to back (out may be
// x). Same results as one call per row; the baseline interleaves its rows.
QUORVANITE_API void layerNormRows(const FloatTable& table, const float* x, int rows, int n, const float* gamma,
                                  const float* beta, float* out);

// The baseline table's interpolated GELU of one value.
QUORVANITE_API float geluFast(float v);
// 0.5 v (1 + erf(v / sqrt 2)) with the platform's erff.
QUORVANITE_API float geluExact(float v);
// The baseline's polynomial exponential (argument clamped below at -87).
QUORVANITE_API float polynomialExp(float x);
// Softmax whose exponentials are the platform's expf.
QUORVANITE_API void softmaxExact(float* x, int n);
// x[i] = expf(x[i]), the platform's exponential (four at a time on the
// vector paths, with the same bits).
QUORVANITE_API void platformExp(float* x, int n);

namespace floats {

// The vectorised tables, or null in a build without AVX2 and FMA.
QUORVANITE_API const FloatTable* avx2Table();
QUORVANITE_API const FloatTable* avx2FastGeluTable();

namespace detail {
// Thread-local float buffers of the vectorised attention, grown to at least
// `count` floats and never shrunk. Kept outside the instruction-set file so
// that no shared template is ever compiled with AVX2 enabled.
enum class Scratch : int { keyTranspose = 0, scoreMatrix = 1, valuePack = 2 };
float* scratch(Scratch which, std::int64_t count);

// The baseline table's GELU (over its interpolation table), attention (fast
// softmax only), row-wise layer normalisation and addition on wider registers, with the baseline's results to the
// last bit; null members in a build without the instruction set.
struct WideBaseline {
    void (*gelu)(float* x, int n, const float* table);
    void (*attendHeads)(const float* queries, const float* keys, const float* values, int rowStride, int tokens,
                        int headDim, int heads, float scale, float* out, int outStride);
    void (*layerNormRows)(const float* x, int rows, int n, const float* gamma, const float* beta, float* out);
    void (*addInto)(float* dst, const float* src, int n);
};
extern const WideBaseline avx512Baseline;
extern const WideBaseline avx2Baseline;
// The 8-lane baseline attention of the queries from `from` on. The 16-lane
// form hands it a last block of eight queries or fewer: a 256-bit pass over
// them costs less than a mostly empty 512-bit one, with the same bits.
struct QueryAttention {
    void (*attendFrom)(const float* queries, const float* keys, const float* values, int rowStride, int tokens,
                       int headDim, int heads, float scale, float* out, int outStride, int from);
};
extern const QueryAttention avx2QueryAttention;
// The baseline forms of the active kernel path's instruction set (AVX-512,
// or AVX2 on the AVX2 and AVX-VNNI paths), else null.
const WideBaseline* wideBaseline();

// The vectorised tables' attention (fast softmax only) on wider registers,
// with their results to the last bit; null member without the instruction set.
struct WideFused {
    void (*attendHeads)(const float* queries, const float* keys, const float* values, int rowStride, int tokens,
                        int headDim, int heads, float scale, float* out, int outStride);
};
extern const WideFused avx512Fused;
// Those forms when the AVX-512 kernel path is active, else null.
const WideFused* wideFused();

// The platform's expf on four values at a time, bit for bit (glibc's FMA
// form): x[i] = expf(x[i] - shift). Null member in a build without AVX2 and FMA.
struct WideExponentials {
    void (*shiftedExp)(float* x, int n, float shift);
};
extern const WideExponentials fmaExponentials;
// Those forms on a vector kernel path of a processor with FMA, else null.
const WideExponentials* wideExponentials();
}  // namespace detail

}  // namespace floats
}  // namespace quorvanite::model
