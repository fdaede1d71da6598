// AVX-512 VNNI kernels: as the AVX-VNNI ones, on 64-byte blocks. Exact: the
// dot product adds four unsigned-by-signed byte products into each 32-bit
// lane without intermediate saturation.
#include "model/kernels.hpp"

#include <cstring>

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__) && defined(__AVX512VNNI__)
#define QUORVANITE_HAVE_AVX512_VNNI 1
#include <immintrin.h>
#endif

namespace quorvanite::model::kernels::detail {

#if defined(QUORVANITE_HAVE_AVX512_VNNI)
namespace {

constexpr int block = 64;
constexpr std::int32_t stackBytes = 4096;

// Folds the register onto itself with whole-register shuffles. The zero-masked
// forms avoid the library's "undefined" placeholders, which GCC 12 reports as
// uninitialised reads (in the cast and reduction helpers too).
inline std::int32_t horizontalSum(__m512i v) {
    v = _mm512_add_epi32(v, _mm512_maskz_shuffle_i64x2(0xFF, v, v, 0x4E));
    v = _mm512_add_epi32(v, _mm512_maskz_shuffle_i64x2(0xFF, v, v, 0xB1));
    __m128i sum = _mm512_maskz_extracti32x4_epi32(0xF, v, 0);
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return _mm_cvtsi128_si32(sum);
}

// Adding 128 to a signed byte is flipping its top bit.
inline void biasInto(const std::int8_t* input, std::uint8_t* out, std::size_t length) {
    const __m512i top = _mm512_set1_epi8(static_cast<char>(0x80));
    std::size_t i = 0;
    for (; i + block <= length; i += block) {
        _mm512_storeu_si512(out + i, _mm512_xor_si512(_mm512_loadu_si512(input + i), top));
    }
    for (; i < length; ++i) out[i] = static_cast<std::uint8_t>(input[i] + 128);
}

void matvec(const MatrixView& matrix, const void* activations, std::int32_t* accumulators) {
    if (matrix.stride > stackBytes) {
        referenceMatvec(matrix, activations, accumulators);
        return;
    }
    alignas(64) std::uint8_t biased[stackBytes];
    biasInto(static_cast<const std::int8_t*>(activations), biased, static_cast<std::size_t>(matrix.stride));
    for (std::int32_t r = 0; r < matrix.rows; ++r) {
        const std::int8_t* weights = matrix.data + static_cast<std::ptrdiff_t>(r) * matrix.stride;
        __m512i sum = _mm512_setzero_si512();
        for (std::int32_t c = 0; c < matrix.stride; c += block) {
            sum = _mm512_dpbusd_epi32(sum, _mm512_load_si512(biased + c), _mm512_loadu_si512(weights + c));
        }
        accumulators[r] = horizontalSum(sum) - 128 * matrix.rowSums[r];
    }
}

// Sums of 16 accumulator registers, lane i of the result holding the sum of
// sums[i]: pairs are interleaved and added at ever coarser grains (32-bit,
// 64-bit, then 128-bit lanes), 15 additions instead of 16 separate folds.
inline __m512i horizontalSums16(const __m512i (&sums)[16]) {
    __m512i pairs[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        pairs[i] = _mm512_add_epi32(_mm512_maskz_unpacklo_epi32(0xFFFF, sums[2 * i], sums[2 * i + 1]),
                                    _mm512_maskz_unpackhi_epi32(0xFFFF, sums[2 * i], sums[2 * i + 1]));
    __m512i quads[4];  // each 128-bit lane: partial sums of four registers
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        quads[i] = _mm512_add_epi32(_mm512_maskz_unpacklo_epi64(0xFF, pairs[2 * i], pairs[2 * i + 1]),
                                    _mm512_maskz_unpackhi_epi64(0xFF, pairs[2 * i], pairs[2 * i + 1]));
    __m512i halves[2];  // 128-bit lanes: quads[2i] lanes 0+2, 1+3, quads[2i+1] lanes 0+2, 1+3
#pragma GCC unroll 2
    for (int i = 0; i < 2; ++i)
        halves[i] = _mm512_add_epi32(_mm512_maskz_shuffle_i32x4(0xFFFF, quads[2 * i], quads[2 * i + 1], 0x44),
                                     _mm512_maskz_shuffle_i32x4(0xFFFF, quads[2 * i], quads[2 * i + 1], 0xEE));
    return _mm512_add_epi32(_mm512_maskz_shuffle_i32x4(0xFFFF, halves[0], halves[1], 0x88),
                            _mm512_maskz_shuffle_i32x4(0xFFFF, halves[0], halves[1], 0xDD));
}

template <int Rows, int Vectors>
inline void productBlock(const MatrixView& matrix, const std::uint8_t* biased, std::int32_t inputStride,
                         std::int32_t row, std::int32_t vector, std::int32_t* accumulators) {
    __m512i sums[Rows][Vectors];
#pragma GCC unroll 16
    for (int r = 0; r < Rows; ++r) {
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) sums[r][v] = _mm512_setzero_si512();
    }
    const std::int8_t* weights[Rows];
#pragma GCC unroll 16
    for (int r = 0; r < Rows; ++r)
        weights[r] = matrix.data + static_cast<std::ptrdiff_t>(row + r) * matrix.stride;
    const std::uint8_t* inputs[Vectors];
#pragma GCC unroll 16
    for (int v = 0; v < Vectors; ++v)
        inputs[v] = biased + static_cast<std::ptrdiff_t>(vector + v) * inputStride;

    for (std::int32_t c = 0; c < matrix.stride; c += block) {
        __m512i rowWeights[Rows];
#pragma GCC unroll 16
        for (int r = 0; r < Rows; ++r) rowWeights[r] = _mm512_loadu_si512(weights[r] + c);
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) {
            const __m512i input = _mm512_loadu_si512(inputs[v] + c);
#pragma GCC unroll 16
            for (int r = 0; r < Rows; ++r) sums[r][v] = _mm512_dpbusd_epi32(sums[r][v], input, rowWeights[r]);
        }
    }
    if constexpr (Rows == 4 && Vectors == 4) {
        // Register v * 4 + r holds row r against vector v, so each 128-bit lane
        // of the reduction is the four rows of one vector.
        __m512i ordered[16];
#pragma GCC unroll 16
        for (int v = 0; v < 4; ++v)
#pragma GCC unroll 16
            for (int r = 0; r < 4; ++r) ordered[v * 4 + r] = sums[r][v];
        const __m128i rowSums = _mm_loadu_si128(reinterpret_cast<const __m128i*>(matrix.rowSums + row));
        const __m512i correction =
            _mm512_maskz_slli_epi32(0xFFFF, _mm512_maskz_broadcast_i32x4(0xFFFF, rowSums), 7);  // 128 x row sum
        const __m512i totals = _mm512_sub_epi32(horizontalSums16(ordered), correction);
        alignas(64) std::int32_t lanes[16];
        _mm512_store_si512(lanes, totals);
#pragma GCC unroll 16
        for (int v = 0; v < 4; ++v)
            std::memcpy(accumulators + static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row, lanes + 4 * v,
                        4 * sizeof(std::int32_t));
    } else {
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) {
#pragma GCC unroll 16
            for (int r = 0; r < Rows; ++r) {
                accumulators[static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row + r] =
                    horizontalSum(sums[r][v]) - 128 * matrix.rowSums[row + r];
            }
        }
    }
}

template <int Rows>
inline void vectorsAgainst(const MatrixView& matrix, const std::uint8_t* biased, std::int32_t count,
                           std::int32_t inputStride, std::int32_t row, std::int32_t* accumulators) {
    std::int32_t v = 0;
    for (; v + 4 <= count; v += 4) productBlock<Rows, 4>(matrix, biased, inputStride, row, v, accumulators);
    for (; v < count; ++v) productBlock<Rows, 1>(matrix, biased, inputStride, row, v, accumulators);
}

void matmul(const MatrixView& matrix, const void* activations, std::int32_t count, std::int32_t inputStride,
            std::int32_t* accumulators) {
    if (count <= 0) return;
    // The windows may overlap (inputStride < stride), so bias the whole span once.
    const std::size_t span = static_cast<std::size_t>(count - 1) * static_cast<std::size_t>(inputStride) +
                             static_cast<std::size_t>(matrix.stride);
    std::uint8_t* biased = biasedStorage(BiasedFamily::avx512, span);
    biasInto(static_cast<const std::int8_t*>(activations), biased, span);
    // Four rows by four vectors: 16 accumulators, four weight registers and
    // one input register, well inside the 32 vector registers.
    std::int32_t r = 0;
    for (; r + 4 <= matrix.rows; r += 4)
        vectorsAgainst<4>(matrix, biased, count, inputStride, r, accumulators);
    for (; r < matrix.rows; ++r) vectorsAgainst<1>(matrix, biased, count, inputStride, r, accumulators);
}

}  // namespace

extern const FamilyKernels avx512Kernels = {&matvec, &matmul};

#else

extern const FamilyKernels avx512Kernels = {nullptr, nullptr};

#endif

}  // namespace quorvanite::model::kernels::detail
