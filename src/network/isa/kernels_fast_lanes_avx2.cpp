// The fast AVX2 family on the lane layout. Activation bytes biased by the zero
// point z meet the signed weight bytes in vpmaddubsw: a broadcast group of
// four activations and eight rows of four weights give 16 saturating 16-bit
// sums of column pairs 4g, 4g + 1 and 4g + 2, 4g + 3, the very pairs (and
// saturations) of the row-layout fast kernels, which pair columns 2k, 2k + 1.
// Widened to 32 bits and added in another order, the totals are the same
// integers; z times the row sum comes off as there, and the finish rounds as
// `finish` does, so the floats are the same too. Half the weight bytes of the
// widened lane kernels and one broadcast per group instead of two.
#include "network/kernels.hpp"

#if defined(__AVX2__)
#include <immintrin.h>

#include "network/isa/lane_quantise_avx2.hpp"
#endif

namespace quorvanite::model::kernels::detail {

#if defined(__AVX2__)
namespace {

// One block of 16 rows (two registers of eight) against Vectors vectors.
template <int ZeroPoint, int Vectors>
inline void fastBlock(const LaneView& matrix, const std::uint8_t* shifted, std::int32_t inputStride,
                      std::int32_t block, std::int32_t vector, const float* scales, std::int32_t scaleStep,
                      float* out) {
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i sums[2][Vectors];
#pragma GCC unroll 4
    for (int h = 0; h < 2; ++h)
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v) sums[h][v] = _mm256_setzero_si256();
    const std::int8_t* weights = matrix.data + static_cast<std::ptrdiff_t>(block) * matrix.groups * 64;
    const std::uint8_t* inputs[Vectors];
#pragma GCC unroll 4
    for (int v = 0; v < Vectors; ++v)
        inputs[v] = shifted + static_cast<std::ptrdiff_t>(vector + v) * inputStride;

    for (std::int32_t g = 0; g < matrix.groups; ++g) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(g) * 64;
        const __m256i rows0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + at));
        const __m256i rows8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + at + 32));
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v) {
            std::int32_t four;
            std::memcpy(&four, inputs[v] + 4 * static_cast<std::ptrdiff_t>(g), sizeof four);
            const __m256i input = _mm256_set1_epi32(four);
            sums[0][v] =
                _mm256_add_epi32(sums[0][v], _mm256_madd_epi16(_mm256_maddubs_epi16(input, rows0), ones));
            sums[1][v] =
                _mm256_add_epi32(sums[1][v], _mm256_madd_epi16(_mm256_maddubs_epi16(input, rows8), ones));
        }
    }
#pragma GCC unroll 4
    for (int h = 0; h < 2; ++h) {
        const std::int32_t row = block * 16 + h * 8;
        if (row >= matrix.rows) break;
        // The lane matrix holds 128 x the row sum.
        const __m256i correction = _mm256_mullo_epi32(
            _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(matrix.corrections + row)),
                              7),
            _mm256_set1_epi32(ZeroPoint));
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v)
            laneFinish(_mm256_sub_epi32(sums[h][v], correction), matrix, row,
                       scales[static_cast<std::ptrdiff_t>(vector + v) * scaleStep],
                       out + static_cast<std::ptrdiff_t>(vector + v) * matrix.rows);
    }
}

// Three vectors at a time: six sums, two weight registers, a broadcast, the
// products in flight and the ones fit the 16 registers.
template <int ZeroPoint>
void fastProduct(const LaneView& matrix, const std::uint8_t* biased, std::int32_t count,
                 std::int32_t inputStride, const float* scales, std::int32_t scaleStep, float* out) {
    if (count <= 0) return;
    const std::uint8_t* shifted = biased;
    if constexpr (ZeroPoint != 128) {
        // The quantiser biased by 128; rebias the whole span (windows may
        // overlap) by z. Values within -(z - 1)..z - 1 stay within one byte;
        // the bytes past the columns meet zero weights whatever they hold.
        const std::size_t span = static_cast<std::size_t>(count - 1) * static_cast<std::size_t>(inputStride) +
                                 4 * static_cast<std::size_t>(matrix.groups);
        std::uint8_t* rebiased = biasedStorage(BiasedFamily::avx2Fast, span);
        const __m256i offset = _mm256_set1_epi8(static_cast<char>(128 - ZeroPoint));
        std::size_t i = 0;
        for (; i + 32 <= span; i += 32)
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(rebiased + i),
                _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(biased + i)), offset));
        for (; i < span; ++i) rebiased[i] = static_cast<std::uint8_t>(biased[i] - (128 - ZeroPoint));
        shifted = rebiased;
    }
    for (std::int32_t b = 0; b < matrix.blocks; ++b) {
        std::int32_t v = 0;
        for (; v + 3 <= count; v += 3)
            fastBlock<ZeroPoint, 3>(matrix, shifted, inputStride, b, v, scales, scaleStep, out);
        switch (count - v) {
            case 2:
                fastBlock<ZeroPoint, 2>(matrix, shifted, inputStride, b, v, scales, scaleStep, out);
                break;
            case 1:
                fastBlock<ZeroPoint, 1>(matrix, shifted, inputStride, b, v, scales, scaleStep, out);
                break;
            default:
                break;
        }
    }
}

}  // namespace

extern const RawLaneKernels avx2FastLaneKernels[5] = {
    {&laneQuantise, &laneQuantiseRows, &fastProduct<64>},
    {&laneQuantise, &laneQuantiseRows, &fastProduct<80>},
    {&laneQuantise, &laneQuantiseRows, &fastProduct<96>},
    {&laneQuantise, &laneQuantiseRows, &fastProduct<112>},
    {&laneQuantise, &laneQuantiseRows, &fastProduct<128>},
};

#else

extern const RawLaneKernels avx2FastLaneKernels[5] = {};

#endif

}  // namespace quorvanite::model::kernels::detail
