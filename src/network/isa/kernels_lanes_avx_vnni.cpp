// Lane-layout kernels of the AVX-VNNI path: one output row per 32-bit lane,
// a broadcast group of four biased activations meets eight rows in one
// dot-product instruction (each 16-row block is two registers), so no sum is
// ever folded across lanes and only round4(cols) columns are read. Exact:
// vpdpbusd adds four unsigned-by-signed byte products into each lane without
// intermediate saturation; 128 times the row sum is taken off at the end.
#include "network/kernels.hpp"

#if defined(__AVX2__) && defined(__AVXVNNI__)
#include <immintrin.h>

#include "network/isa/lane_quantise_avx2.hpp"
#endif

namespace quorvanite::model::kernels::detail {

#if defined(__AVX2__) && defined(__AVXVNNI__)
namespace {

// sum += the dot products of four unsigned by four signed bytes per lane. In
// these unrolled loops GCC 12 copies each accumulator of the intrinsic into a
// spare register and back (two moves per dot product, and spills); the
// instruction written out updates the register in place.
inline void dotInto(__m256i& sum, __m256i unsignedBytes, __m256i signedBytes) {
    __asm__("%{vex%} vpdpbusd %2, %1, %0" : "+x"(sum) : "x"(unsignedBytes), "xm"(signedBytes));
}

// Halves (eight-row registers) of consecutive blocks against Vectors vectors.
template <int Halves, int Vectors>
inline void laneBlock(const LaneView& matrix, const std::uint8_t* biased, std::int32_t inputStride,
                      std::int32_t half, std::int32_t vector, const float* scales, std::int32_t scaleStep,
                      float* out) {
    __m256i sums[Halves][Vectors];
#pragma GCC unroll 4
    for (int h = 0; h < Halves; ++h)
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v) sums[h][v] = _mm256_setzero_si256();
    const std::ptrdiff_t blockBytes = static_cast<std::ptrdiff_t>(matrix.groups) * 64;
    // Half h of the run starts in block (half + h) / 2, at byte 32 x ((half + h) % 2) of each group.
    const std::int8_t* weights[Halves];
#pragma GCC unroll 4
    for (int h = 0; h < Halves; ++h)
        weights[h] = matrix.data + ((half + h) / 2) * blockBytes + 32 * ((half + h) % 2);
    const std::uint8_t* inputs[Vectors];
#pragma GCC unroll 4
    for (int v = 0; v < Vectors; ++v)
        inputs[v] = biased + static_cast<std::ptrdiff_t>(vector + v) * inputStride;

    for (std::int32_t g = 0; g < matrix.groups; ++g) {
        __m256i rowWeights[Halves];
#pragma GCC unroll 4
        for (int h = 0; h < Halves; ++h)
            rowWeights[h] = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(weights[h] + static_cast<std::ptrdiff_t>(g) * 64));
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v) {
            std::int32_t four;
            std::memcpy(&four, inputs[v] + 4 * static_cast<std::ptrdiff_t>(g), sizeof four);
            const __m256i input = _mm256_set1_epi32(four);
#pragma GCC unroll 4
            for (int h = 0; h < Halves; ++h) dotInto(sums[h][v], input, rowWeights[h]);
        }
    }
#pragma GCC unroll 4
    for (int h = 0; h < Halves; ++h) {
        const std::int32_t row = (half + h) * 8;
        const __m256i correction =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(matrix.corrections + row));
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v)
            laneFinish(_mm256_sub_epi32(sums[h][v], correction), matrix, row,
                       scales[static_cast<std::ptrdiff_t>(vector + v) * scaleStep],
                       out + static_cast<std::ptrdiff_t>(vector + v) * matrix.rows);
    }
}

template <int Halves>
inline void laneVectors(const LaneView& matrix, const std::uint8_t* biased, std::int32_t count,
                        std::int32_t inputStride, std::int32_t half, const float* scales,
                        std::int32_t scaleStep, float* out) {
    std::int32_t v = 0;
    for (; v + 3 <= count; v += 3)
        laneBlock<Halves, 3>(matrix, biased, inputStride, half, v, scales, scaleStep, out);
    switch (count - v) {
        case 2:
            laneBlock<Halves, 2>(matrix, biased, inputStride, half, v, scales, scaleStep, out);
            break;
        case 1:
            laneBlock<Halves, 1>(matrix, biased, inputStride, half, v, scales, scaleStep, out);
            break;
        default:
            break;
    }
}

// Four halves (32 rows) by three vectors: 12 accumulators, the weights and
// one broadcast input within the 16 registers. Halves past the last row are
// skipped.
void laneProduct(const LaneView& matrix, const std::uint8_t* biased, std::int32_t count,
                 std::int32_t inputStride, const float* scales, std::int32_t scaleStep, float* out) {
    if (count <= 0) return;
    const std::int32_t halves = (matrix.rows + 7) / 8;
    std::int32_t h = 0;
    for (; h + 4 <= halves; h += 4)
        laneVectors<4>(matrix, biased, count, inputStride, h, scales, scaleStep, out);
    switch (halves - h) {
        case 3:
            laneVectors<3>(matrix, biased, count, inputStride, h, scales, scaleStep, out);
            break;
        case 2:
            laneVectors<2>(matrix, biased, count, inputStride, h, scales, scaleStep, out);
            break;
        case 1:
            laneVectors<1>(matrix, biased, count, inputStride, h, scales, scaleStep, out);
            break;
        default:
            break;
    }
}

}  // namespace

extern const RawLaneKernels avxVnniLaneKernels = {&laneQuantise, &laneQuantiseRows, &laneProduct};

#else

extern const RawLaneKernels avxVnniLaneKernels = {nullptr, nullptr, nullptr};

#endif

}  // namespace quorvanite::model::kernels::detail
