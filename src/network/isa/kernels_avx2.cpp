// Exact AVX2 kernels on 16-bit activations: weights are sign-extended to 16
// bits and multiplied pairwise into 32-bit sums, which cannot overflow for
// activations within -127..127, so the result equals the reference.
#include "network/kernels.hpp"

#if defined(__AVX2__)
#include <immintrin.h>

#include "network/isa/kernel_sums_avx2.hpp"
#endif

namespace quorvanite::model::kernels::detail {

#if defined(__AVX2__)
namespace {

// Multiplies int8 weight rows by int16 activation vectors and leaves one 32-bit sum per row and
// vector. matvec and matmul step through the rows in pairs with a single-row remainder, and matmul
// also groups vectors through vectorsAgainst; both end in productBlock, which does the arithmetic
// and stores the sums. Columns are read 32 at a time up to matrix.stride, so the stride must be a
// multiple of 32 for the reads to stay inside a row. The entry points are published through
// avx2Kernels.
constexpr int block = 32;

// Folds eight lanes to four, two and one: 0x4E swaps the 64-bit halves, 0xB1 swaps neighbours.
// Lanes 1..8 become 6, 8, 10, 12, then 16, 20, 16, 20, then 36.
inline std::int32_t horizontalSum(__m256i v) {
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return _mm_cvtsi128_si32(sum);
}

// Rows r..r+Rows-1 against vectors v..v+Vectors-1; activations int16.
template <int Rows, int Vectors>
inline void productBlock(const MatrixView& matrix, const std::int16_t* activations, std::int32_t inputStride,
                         std::int32_t row, std::int32_t vector, std::int32_t* accumulators) {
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
    const std::int16_t* inputs[Vectors];
#pragma GCC unroll 16
    for (int v = 0; v < Vectors; ++v)
        inputs[v] = activations + static_cast<std::ptrdiff_t>(vector + v) * inputStride;

    // Runs over the stride rather than a column count, so padding takes part in the sum and adds
    // nothing only where the weight or the activation is zero.
    for (std::int32_t c = 0; c < matrix.stride; c += block) {
        __m256i low[Rows];
        __m256i high[Rows];
#pragma GCC unroll 16
        for (int r = 0; r < Rows; ++r) {
            low[r] = _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights[r] + c)));
            high[r] =
                _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights[r] + c + 16)));
        }
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) {
            const __m256i inputLow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inputs[v] + c));
            const __m256i inputHigh =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inputs[v] + c + 16));
#pragma GCC unroll 16
            for (int r = 0; r < Rows; ++r) {
                // A pair of products is at most 2 * 128 * 127 = 32512 in magnitude, and each
                // 32-bit lane gains two such pairs per 32 columns.
                sums[r][v] = _mm256_add_epi32(sums[r][v], _mm256_madd_epi16(low[r], inputLow));
                sums[r][v] = _mm256_add_epi32(sums[r][v], _mm256_madd_epi16(high[r], inputHigh));
            }
        }
    }
    // Eight sums fill one register exactly, so this shape shares a single reduction. Lane 2 * v +
    // r goes to row r of vector v: with 5 matrix rows, row 2 and vector 4, lane 5 lands at (4 + 2)
    // * 5 + 2 + 1 = 33.
    if constexpr (Rows == 2 && Vectors == 4) {
        alignas(32) std::int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), blockSums2x4(sums));
#pragma GCC unroll 16
        for (int v = 0; v < 4; ++v)
#pragma GCC unroll 16
            for (int r = 0; r < 2; ++r)
                accumulators[static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row + r] =
                    lanes[2 * v + r];
        return;
    }
#pragma GCC unroll 16
    for (int v = 0; v < Vectors; ++v) {
#pragma GCC unroll 16
        for (int r = 0; r < Rows; ++r) {
            accumulators[static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row + r] =
                horizontalSum(sums[r][v]);
        }
    }
}

void matvec(const MatrixView& matrix, const void* activations, std::int32_t* accumulators) {
    const auto* input = static_cast<const std::int16_t*>(activations);
    std::int32_t r = 0;
    for (; r + 2 <= matrix.rows; r += 2) productBlock<2, 1>(matrix, input, 0, r, 0, accumulators);
    // The pair loop leaves at most one row: 5 rows run as 0-1, 2-3 and then 4 alone.
    if (r < matrix.rows) productBlock<1, 1>(matrix, input, 0, r, 0, accumulators);
}

// Rows outermost: two weight rows stay in registers and the first-level
// cache while every vector passes over them.
template <int Rows>
inline void vectorsAgainst(const MatrixView& matrix, const std::int16_t* input, std::int32_t count,
                           std::int32_t inputStride, std::int32_t row, std::int32_t* accumulators) {
    std::int32_t v = 0;
    for (; v + 4 <= count; v += 4) productBlock<Rows, 4>(matrix, input, inputStride, row, v, accumulators);
    // Seven vectors run as one group of four and three singles; a count of zero writes nothing.
    for (; v < count; ++v) productBlock<Rows, 1>(matrix, input, inputStride, row, v, accumulators);
}

void matmul(const MatrixView& matrix, const void* activations, std::int32_t count, std::int32_t inputStride,
            std::int32_t* accumulators) {
    const auto* input = static_cast<const std::int16_t*>(activations);
    std::int32_t r = 0;
    for (; r + 2 <= matrix.rows; r += 2)
        vectorsAgainst<2>(matrix, input, count, inputStride, r, accumulators);
    if (r < matrix.rows) vectorsAgainst<1>(matrix, input, count, inputStride, r, accumulators);
}

}  // namespace

// A const at namespace scope has internal linkage by default; extern makes the table visible to
// other translation units.
extern const FamilyKernels avx2Kernels = {&matvec, &matmul};

#else

// Keeps the symbol defined in builds without AVX2, so a caller must test the entries for null
// before calling.
extern const FamilyKernels avx2Kernels = {nullptr, nullptr};

#endif

}  // namespace quorvanite::model::kernels::detail
