// Int8 matrix products of the segmentation network: the packed weight layout,
// the activation quantisers, the final rescale, the reference kernel and the
// vectorised kernel families. Which kernel runs is chosen in dispatch.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quorvanite/export.h"

namespace quorvanite::model::kernels {

enum class Path : std::uint8_t;  // defined in dispatch.hpp

// One int8 weight matrix in kernel layout. Rows are padded with zeros to
// `stride` so that every kernel reads whole blocks and never masks.
struct QUORVANITE_API PackedMatrix {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::int32_t stride = 0;
    std::vector<std::int8_t> data;      // rows x stride
    std::vector<float> scales;          // one per row
    std::vector<std::int32_t> rowSums;  // sum of each row's packed weights

    // weights: rows x cols row-major; rowScales: rows floats. May be called
    // again on the same object; it resizes and overwrites.
    void pack(const std::int8_t* weights, const float* rowScales, std::int32_t rows, std::int32_t cols);
};

// The same weights regrouped for kernels that keep one output row per 32-bit
// lane: blocks of 16 rows, each block a run of column groups of four bytes per
// row (group-major), so that one broadcast group of four activations meets
// 16 rows at once and no sum is ever folded across lanes. Rows and columns
// past the matrix are zero. Derived once from a packed matrix and its bias.
struct QUORVANITE_API LaneMatrix {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::int32_t groups = 0;                // cols rounded up to 4, over 4
    std::int32_t blocks = 0;                // rows rounded up to 16, over 16
    std::vector<std::int8_t> data;          // blocks x groups x 16 x 4
    std::vector<std::int32_t> corrections;  // 128 x row sum, blocks x 16
    std::vector<float> scales;              // row scales, blocks x 16
    std::vector<float> bias;                // bias or zeros, blocks x 16
    // The same weights widened to 16 bits for the kernels that multiply
    // pairs of 16-bit values: per block and group, four runs of eight rows by
    // two columns (rows 0-7 columns 0-1, rows 0-7 columns 2-3, then rows 8-15
    // likewise), blocks x groups x 64 values.
    std::vector<std::int16_t> wide;

    void build(const PackedMatrix& packed, const float* bias, std::size_t biasCount);
    bool empty() const { return data.empty(); }
};

// Activations are `stride` elements: int8 (kind 0) or int16 holding -127..127
// (kind 1). A batched call reads `count` vectors `inputStride` elements apart
// and writes count x rows accumulators, vector after vector.
using MatvecKernel = void (*)(const PackedMatrix& matrix, const void* activations,
                              std::int32_t* accumulators);
using MatmulKernel = void (*)(const PackedMatrix& matrix, const void* activations, std::int32_t count,
                              std::int32_t inputStride, std::int32_t* accumulators);

// Quantise `count` floats with one scale, zero-fill up to `padded`; returns
// the scale. quantise uses activationLimit(); quantise16 always 127.
QUORVANITE_API float quantise(const float* values, std::int32_t count, std::int8_t* out, std::int32_t padded);
QUORVANITE_API float quantise16(const float* values, std::int32_t count, std::int16_t* out,
                                std::int32_t padded);

// out[r] = float(acc[r]) * scale * scales[r] + bias[r]; bias may be null.
QUORVANITE_API void finish(const PackedMatrix& matrix, const std::int32_t* accumulators, float scale,
                           const float* bias, float* out);

// The reference kernel (exact, activation kind 0, optional unsigned probe).
QUORVANITE_API void matvecScalar(const PackedMatrix& matrix, const void* activations,
                                 std::int32_t* accumulators);

// Kernel getters; null when the build lacks the family (or, for the fast
// family, when the zero point is not 64, 80, 96, 112 or 128).
QUORVANITE_API MatvecKernel scalarMatvec();
QUORVANITE_API MatvecKernel avx2Matvec();
QUORVANITE_API MatmulKernel avx2Matmul();
QUORVANITE_API MatvecKernel avx2FastMatvec(std::int32_t zeroPoint);
QUORVANITE_API MatmulKernel avx2FastMatmul(std::int32_t zeroPoint);
QUORVANITE_API MatvecKernel avx2VnniMatvec();
QUORVANITE_API MatmulKernel avx2VnniMatmul();
QUORVANITE_API MatvecKernel avx512VnniMatvec();
QUORVANITE_API MatmulKernel avx512VnniMatmul();

// Kernels on the lane layout, for the path that has them. `quantise` is
// `quantise` above with every output biased by 128 into a byte (padding
// included); `product` takes `count` such vectors `inputStride` bytes apart,
// reads round4(cols) bytes of each, and writes count x rows floats exactly as
// the active exact kernel followed by `finish` would, with the scale of
// vector v at scales[v * scaleStep] and the matrix's own bias.
struct LaneKernels {
    float (*quantise)(const float* values, std::int32_t count, std::uint8_t* out, std::int32_t padded);
    // `quantise` of `count` vectors of `cols` values back to back, into rows
    // `stride` bytes apart; scales[v] gets the scale of vector v.
    void (*quantiseRows)(const float* values, std::int32_t count, std::int32_t cols, std::uint8_t* out,
                         std::int32_t stride, float* scales);
    void (*product)(const LaneMatrix& matrix, const std::uint8_t* biased, std::int32_t count,
                    std::int32_t inputStride, const float* scales, std::int32_t scaleStep, float* out);
};

// The lane kernels of a family, or null in a build without it. The SSE2
// ones need nothing beyond x86-64 and serve the scalar path.
QUORVANITE_API const LaneKernels* avx512LaneKernels();
QUORVANITE_API const LaneKernels* avx2VnniLaneKernels();
QUORVANITE_API const LaneKernels* avx2LaneKernels();
QUORVANITE_API const LaneKernels* sse2LaneKernels();
// The fast AVX2 family on the lane layout: the bytes biased by the zero
// point instead of 128 (the quantisers clamp to zero point - 1), the same
// saturating pair sums as avx2FastMatmul() and so, after `finish`, the same
// floats. Null as avx2FastMatmul() is.
QUORVANITE_API const LaneKernels* avx2FastLaneKernels(std::int32_t zeroPoint);

// Batched product made of one active matrix-vector call per vector.
QUORVANITE_API void loopedMatmul(const PackedMatrix& matrix, const void* activations, std::int32_t count,
                                 std::int32_t inputStride, std::int32_t* accumulators);

// Block width of a path, and the process-wide packing quantum (fixed at first
// use from the best path the processor allows and QUORVANITE_STRIDE_QUANTUM).
QUORVANITE_API std::int32_t strideQuantum(Path path);
QUORVANITE_API std::int32_t strideQuantum();

// Pair constraint: keeps the fast kernel's 16-bit pair sums from saturating.
// Initially on exactly when QUORVANITE_PAIR_CONSTRAINT starts with "1".
QUORVANITE_API bool pairConstraint();
QUORVANITE_API void setPairConstraint(bool on);

struct PackingStats {
    std::int64_t matrices = 0;
    std::int64_t logicalElements = 0;
    std::int64_t packedElements = 0;
    std::int64_t elementsAt32 = 0;
    std::int64_t elementsAt16 = 0;
    std::int32_t worstCols = 0;
    std::int32_t worstStride = 0;
    std::int64_t pairsExamined = 0;
    std::int64_t pairsAdjusted = 0;
    std::int64_t excessRemoved = 0;
};

QUORVANITE_API PackingStats packingStats();
QUORVANITE_API void resetPackingStats();

// Totals of the reference kernel's emulation of the fast kernel at zero point
// 128, summed over every thread that ran it.
struct ProbeCounters {
    std::uint64_t rows = 0;
    std::uint64_t pairs = 0;
    std::uint64_t saturatedPairs = 0;
    std::uint64_t mismatchedRows = 0;
    std::uint64_t totalDifference = 0;
    std::int32_t maxDifference = 0;
};

QUORVANITE_API void setUnsignedProbe(bool enabled, bool substitute);
QUORVANITE_API ProbeCounters unsignedProbe();
QUORVANITE_API void resetUnsignedProbe();

namespace detail {

// What the instruction-set files see of a packed matrix. They get raw
// pointers only, so they never instantiate a shared inline function (a
// vector accessor, say) with their instruction set enabled, which the linker
// could then pick for the rest of the library.
struct MatrixView {
    const std::int8_t* data;
    const std::int32_t* rowSums;
    std::int32_t rows;
    std::int32_t cols;
    std::int32_t stride;
};

// What they see of a lane matrix.
struct LaneView {
    const std::int8_t* data;
    const std::int32_t* corrections;
    const float* scales;
    const float* bias;
    std::int32_t rows;
    std::int32_t groups;
    std::int32_t blocks;
    const std::int16_t* wide;
};

struct RawLaneKernels {
    float (*quantise)(const float* values, std::int32_t count, std::uint8_t* out, std::int32_t padded,
                      float limit);
    void (*quantiseRows)(const float* values, std::int32_t count, std::int32_t cols, std::uint8_t* out,
                         std::int32_t stride, float* scales, float limit);
    void (*product)(const LaneView& matrix, const std::uint8_t* biased, std::int32_t count,
                    std::int32_t inputStride, const float* scales, std::int32_t scaleStep, float* out);
};

using RawMatvec = void (*)(const MatrixView& matrix, const void* activations, std::int32_t* accumulators);
using RawMatmul = void (*)(const MatrixView& matrix, const void* activations, std::int32_t count,
                           std::int32_t inputStride, std::int32_t* accumulators);

struct FamilyKernels {
    RawMatvec matvec;
    RawMatmul matmul;
};

// Defined by the instruction-set files (null members when compiled without
// their instruction set).
extern const FamilyKernels avx2Kernels;
extern const FamilyKernels avx2FastKernels[5];  // zero points 64, 80, 96, 112, 128
extern const FamilyKernels avxVnniKernels;
extern const FamilyKernels avx512Kernels;
extern const RawLaneKernels avx512LaneKernels;  // null members without AVX-512
extern const RawLaneKernels avxVnniLaneKernels;  // null members without AVX-VNNI
extern const RawLaneKernels avx2LaneKernels;     // null members without AVX2
extern const RawLaneKernels avx2FastLaneKernels[5];  // zero points as avx2FastKernels

// The product of the 16-bit lane kernels: the biased activations are widened
// back to signed 16-bit values once (the whole span the windows cover), then
// each broadcast pair meets eight rows in one multiply-add of pairs.
// Exact: no pair of products comes near the 32-bit range.
void sse2LaneProduct(const LaneView& matrix, const std::uint8_t* biased, std::int32_t count,
                     std::int32_t inputStride, const float* scales, std::int32_t scaleStep, float* out);

// Exact reference product, used by the biased families when a row is too wide
// for their stack buffer.
void referenceMatvec(const MatrixView& matrix, const void* activations, std::int32_t* accumulators);

enum class BiasedFamily : int { avx2Fast = 0, avxVnni = 1, avx512 = 2, wideLanes = 3 };

// Thread-local byte buffer of a biased family, grown to at least `bytes`
// (rounded up to 32) and never shrunk.
std::uint8_t* biasedStorage(BiasedFamily family, std::size_t bytes);

}  // namespace detail
}  // namespace quorvanite::model::kernels
