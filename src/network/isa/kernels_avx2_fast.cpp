// Fast AVX2 kernels: int8 activations biased to unsigned by the zero point z,
// multiplied by the signed weights with the 16-bit saturating pair sums of
// vpmaddubsw, widened to 32 bits; z times the row sum is taken off at the end.
// Activations within -(z-1)..z-1 keep every biased byte within 1..2z-1; a pair
// saturates only when both weights share a sign and are large, which the pair
// constraint rules out.
#include "network/kernels.hpp"

#if defined(__AVX2__)
#include <immintrin.h>

#include "network/isa/kernel_sums_avx2.hpp"
#endif

namespace quorvanite::model::kernels::detail {

#if defined(__AVX2__)
namespace {

// Works in two stages: biasInto copies the activations with the zero point added, then
// productBlock reads that copy and cancels the shift through matrix.rowSums. matvec keeps the copy
// on the stack, while matmul takes a buffer from biasedStorage and lets vectorsAgainst split the
// vectors into fours and singles. The zero point is a template argument, so avx2FastKernels
// carries one pair of entry points per value. Blocks of 32 bytes are loaded up to matrix.stride,
// which must therefore be a multiple of 32.
constexpr int block = 32;
constexpr std::int32_t stackBytes = 4096;

// Halves the number of live lanes three times, so lane 0 ends up with the total of all eight.
inline std::int32_t horizontalSum(__m256i v) {
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return _mm_cvtsi128_si32(sum);
}

template <int ZeroPoint>
inline void biasInto(const std::int8_t* input, std::uint8_t* out, std::size_t length) {
    // A zero point of 128 becomes the bit pattern 0x80, and the byte addition wraps modulo 256, so
    // -127 still turns into 1.
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(ZeroPoint));
    std::size_t i = 0;
    for (; i + block <= length; i += block) {
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_add_epi8(values, bias));
    }
    // The scalar tail gives the same bytes as the vector loop and keeps reads and writes within
    // length.
    for (; i < length; ++i) out[i] = static_cast<std::uint8_t>(input[i] + ZeroPoint);
}

template <int ZeroPoint, int Rows, int Vectors>
inline void productBlock(const MatrixView& matrix, const std::uint8_t* biased, std::int32_t inputStride,
                         std::int32_t row, std::int32_t vector, std::int32_t* accumulators) {
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i sums[Rows][Vectors];
#pragma GCC unroll 16
    for (int r = 0; r < Rows; ++r) {
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) sums[r][v] = _mm256_setzero_si256();
    }
    const std::int8_t* weights[Rows];
#pragma GCC unroll 16
    for (int r = 0; r < Rows; ++r)
        weights[r] = matrix.data + static_cast<std::ptrdiff_t>(row + r) * matrix.stride;
    const std::uint8_t* inputs[Vectors];
#pragma GCC unroll 16
    for (int v = 0; v < Vectors; ++v)
        inputs[v] = biased + static_cast<std::ptrdiff_t>(vector + v) * inputStride;

    // Padding columns are summed too, and a zero activation there has become ZeroPoint, so rowSums
    // must cover the whole stride for the correction to cancel.
    for (std::int32_t c = 0; c < matrix.stride; c += block) {
        __m256i rowWeights[Rows];
#pragma GCC unroll 16
        for (int r = 0; r < Rows; ++r) {
            rowWeights[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights[r] + c));
        }
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) {
            const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inputs[v] + c));
#pragma GCC unroll 16
            for (int r = 0; r < Rows; ++r) {
                // The unsigned operand must come first. With zero point 64 bytes reach 127, so
                // even two weights of -128 give -32512, which fits 16 bits; with 128 bytes reach
                // 255, and two weights of 127 would give 64770, clipped to 32767.
                const __m256i pairs = _mm256_maddubs_epi16(input, rowWeights[r]);
                // Multiplying by ones adds neighbouring 16-bit sums into 32-bit lanes, so the
                // running total is not kept in 16 bits.
                sums[r][v] = _mm256_add_epi32(sums[r][v], _mm256_madd_epi16(pairs, ones));
            }
        }
    }
    if constexpr (Rows == 2 && Vectors == 4) {
        alignas(32) std::int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), blockSums2x4(sums));
#pragma GCC unroll 16
        for (int v = 0; v < 4; ++v)
#pragma GCC unroll 16
            for (int r = 0; r < 2; ++r)
                accumulators[static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row + r] =
                    lanes[2 * v + r] - ZeroPoint * matrix.rowSums[row + r];
        return;
    }
#pragma GCC unroll 16
    for (int v = 0; v < Vectors; ++v) {
#pragma GCC unroll 16
        for (int r = 0; r < Rows; ++r) {
            // The biased sum exceeds the true one by ZeroPoint times the row sum. Activations 3,
            // -2 with weights 5, 4 and zero point 64 give 67 * 5 + 62 * 4 = 583; taking off 64 * 9
            // = 576 leaves 7.
            accumulators[static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row + r] =
                horizontalSum(sums[r][v]) - ZeroPoint * matrix.rowSums[row + r];
        }
    }
}

template <int ZeroPoint>
void matvec(const MatrixView& matrix, const void* activations, std::int32_t* accumulators) {
    // A stride beyond the stack buffer goes to the reference routine, which receives the original
    // activations, not biased ones.
    if (matrix.stride > stackBytes) {
        referenceMatvec(matrix, activations, accumulators);
        return;
    }
    // Left uninitialised because just the first stride bytes are written and later read.
    alignas(32) std::uint8_t biased[stackBytes];
    biasInto<ZeroPoint>(static_cast<const std::int8_t*>(activations), biased,
                        static_cast<std::size_t>(matrix.stride));
    std::int32_t r = 0;
    for (; r + 2 <= matrix.rows; r += 2) productBlock<ZeroPoint, 2, 1>(matrix, biased, 0, r, 0, accumulators);
    if (r < matrix.rows) productBlock<ZeroPoint, 1, 1>(matrix, biased, 0, r, 0, accumulators);
}

template <int ZeroPoint, int Rows>
inline void vectorsAgainst(const MatrixView& matrix, const std::uint8_t* biased, std::int32_t count,
                           std::int32_t inputStride, std::int32_t row, std::int32_t* accumulators) {
    std::int32_t v = 0;
    for (; v + 4 <= count; v += 4) {
        productBlock<ZeroPoint, Rows, 4>(matrix, biased, inputStride, row, v, accumulators);
    }
    for (; v < count; ++v)
        productBlock<ZeroPoint, Rows, 1>(matrix, biased, inputStride, row, v, accumulators);
}

template <int ZeroPoint>
void matmul(const MatrixView& matrix, const void* activations, std::int32_t count, std::int32_t inputStride,
            std::int32_t* accumulators) {
    // Must precede the span computation: count - 1 would be negative for zero and turn into a huge
    // unsigned size.
    if (count <= 0) return;
    // The windows may overlap (inputStride < stride), so bias the whole span once.
    const std::size_t span = static_cast<std::size_t>(count - 1) * static_cast<std::size_t>(inputStride) +
                             static_cast<std::size_t>(matrix.stride);
    // Three windows of stride 64 at inputStride 32 need 2 * 32 + 64 = 128 bytes instead of 192.
    // The copy is filled once, before any row is processed, and reused by all row groups.
    std::uint8_t* biased = biasedStorage(BiasedFamily::avx2Fast, span);
    biasInto<ZeroPoint>(static_cast<const std::int8_t*>(activations), biased, span);
    std::int32_t r = 0;
    for (; r + 2 <= matrix.rows; r += 2) {
        vectorsAgainst<ZeroPoint, 2>(matrix, biased, count, inputStride, r, accumulators);
    }
    if (r < matrix.rows) vectorsAgainst<ZeroPoint, 1>(matrix, biased, count, inputStride, r, accumulators);
}

}  // namespace

// Entry i serves zero point 64 + 16 * i, so index 3 is 112; the order of the entries is part of
// the contract with callers.
extern const FamilyKernels avx2FastKernels[5] = {
    {&matvec<64>, &matmul<64>},   {&matvec<80>, &matmul<80>},   {&matvec<96>, &matmul<96>},
    {&matvec<112>, &matmul<112>}, {&matvec<128>, &matmul<128>},
};

#else

// Same length as the AVX2 table, with null entries, so indexing stays valid and a null test shows
// that the kernels are absent.
extern const FamilyKernels avx2FastKernels[5] = {};

#endif

}  // namespace quorvanite::model::kernels::detail
