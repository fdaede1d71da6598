// Lane-layout kernels of the AVX2 path: the weights widened to 16 bits, eight
// rows by two columns per register, and each broadcast pair of activations
// meets eight rows in one multiply-add of pairs, so no sum is ever folded
// across lanes and only round4(cols) columns are read. Exact: a pair of
// products of values within -128..127 is far inside the 32-bit lanes.
#include "network/kernels.hpp"

#if defined(__AVX2__)
#include <immintrin.h>

#include "network/isa/lane_quantise_avx2.hpp"
#endif

namespace quorvanite::model::kernels::detail {

#if defined(__AVX2__)
namespace {

// Blocks of 16 rows (two registers each) against Vectors vectors.
template <int Blocks, int Vectors>
inline void laneBlock(const LaneView& matrix, const std::int16_t* inputs, std::int32_t inputStride,
                      std::int32_t block, std::int32_t vector, const float* scales, std::int32_t scaleStep,
                      float* out) {
    __m256i sums[2 * Blocks][Vectors];
#pragma GCC unroll 4
    for (int h = 0; h < 2 * Blocks; ++h)
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v) sums[h][v] = _mm256_setzero_si256();
    const std::ptrdiff_t blockValues = static_cast<std::ptrdiff_t>(matrix.groups) * 64;
    const std::int16_t* weights = matrix.wide + static_cast<std::ptrdiff_t>(block) * blockValues;
    const std::int16_t* rows[Vectors];
#pragma GCC unroll 4
    for (int v = 0; v < Vectors; ++v)
        rows[v] = inputs + static_cast<std::ptrdiff_t>(vector + v) * inputStride;

    for (std::int32_t g = 0; g < matrix.groups; ++g) {
        __m256i pairs[Vectors][2];
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v) {
            std::int32_t first;
            std::int32_t second;
            std::memcpy(&first, rows[v] + 4 * static_cast<std::ptrdiff_t>(g), sizeof first);
            std::memcpy(&second, rows[v] + 4 * static_cast<std::ptrdiff_t>(g) + 2, sizeof second);
            pairs[v][0] = _mm256_set1_epi32(first);
            pairs[v][1] = _mm256_set1_epi32(second);
        }
#pragma GCC unroll 4
        for (int h = 0; h < 2 * Blocks; ++h) {
            // Half h: rows 8 (h % 2) .. of block h / 2; its two registers hold
            // columns 0-1 and 2-3 of the group.
            const std::int16_t* run =
                weights + (h / 2) * blockValues + static_cast<std::ptrdiff_t>(g) * 64 + 32 * (h % 2);
            const __m256i columns01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run));
            const __m256i columns23 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run + 16));
#pragma GCC unroll 4
            for (int v = 0; v < Vectors; ++v)
                sums[h][v] =
                    _mm256_add_epi32(sums[h][v], _mm256_add_epi32(_mm256_madd_epi16(columns01, pairs[v][0]),
                                                                  _mm256_madd_epi16(columns23, pairs[v][1])));
        }
    }
    // The sums are of signed products already: no correction for the bias of 128.
#pragma GCC unroll 4
    for (int h = 0; h < 2 * Blocks; ++h) {
        const std::int32_t row = block * 16 + h * 8;
        if (row >= matrix.rows) break;
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v)
            laneFinish(sums[h][v], matrix, row, scales[static_cast<std::ptrdiff_t>(vector + v) * scaleStep],
                       out + static_cast<std::ptrdiff_t>(vector + v) * matrix.rows);
    }
}

template <int Blocks>
inline void laneVectors(const LaneView& matrix, const std::int16_t* inputs, std::int32_t count,
                        std::int32_t inputStride, std::int32_t block, const float* scales,
                        std::int32_t scaleStep, float* out) {
    std::int32_t v = 0;
    for (; v + 3 <= count; v += 3)
        laneBlock<Blocks, 3>(matrix, inputs, inputStride, block, v, scales, scaleStep, out);
    switch (count - v) {
        case 2:
            laneBlock<Blocks, 2>(matrix, inputs, inputStride, block, v, scales, scaleStep, out);
            break;
        case 1:
            laneBlock<Blocks, 1>(matrix, inputs, inputStride, block, v, scales, scaleStep, out);
            break;
        default:
            break;
    }
}

// One block (two registers of rows) by three vectors: six accumulators, six
// broadcast pairs and the two weight registers of a half fit the 16
// registers (two blocks by three vectors spilled in the inner loop).
void laneProduct(const LaneView& matrix, const std::uint8_t* biased, std::int32_t count,
                 std::int32_t inputStride, const float* scales, std::int32_t scaleStep, float* out) {
    if (count <= 0) return;
    // The windows may overlap (inputStride < the columns read), so widen the whole span once.
    const std::size_t span = static_cast<std::size_t>(count - 1) * static_cast<std::size_t>(inputStride) +
                             4 * static_cast<std::size_t>(matrix.groups);
    auto* inputs = reinterpret_cast<std::int16_t*>(biasedStorage(BiasedFamily::wideLanes, 2 * span + 32));
    const __m256i offset = _mm256_set1_epi16(128);
    std::size_t i = 0;
    for (; i + 16 <= span; i += 16)
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(inputs + i),
            _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(biased + i))), offset));
    for (; i < span; ++i) inputs[i] = static_cast<std::int16_t>(biased[i] - 128);
    for (std::int32_t b = 0; b < matrix.blocks; ++b)
        laneVectors<1>(matrix, inputs, count, inputStride, b, scales, scaleStep, out);
}

}  // namespace

extern const RawLaneKernels avx2LaneKernels = {&laneQuantise, &laneQuantiseRows, &laneProduct};

#else

extern const RawLaneKernels avx2LaneKernels = {nullptr, nullptr, nullptr};

#endif

}  // namespace quorvanite::model::kernels::detail
