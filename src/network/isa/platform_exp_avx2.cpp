// The platform's single-precision exponential, four values at a time: glibc's
// expf (the FMA form the library picks on processors with FMA) step for step
// in double precision, with its 2^(i/32) table, so every result is the
// float that expf itself returns. Arguments off its ordinary path (exponent
// field above 0x42a: magnitudes of about 88 and more, infinities, NaN) and
// the last n mod 4 values go to expf itself. Like the other instruction-set
// files, this one defines only functions of its own (and calls the C expf,
// not the C++ inline overload).
#include "network/floats.hpp"

#if defined(__AVX2__) && defined(__FMA__)

#include <immintrin.h>

#include <math.h>

#include <cstdint>
#include <cstring>

namespace quorvanite::model::floats::detail {
namespace {

// The bit patterns of 2^(i/32) as doubles less i << 47, i = 0 .. 31
// (glibc's __exp2f_data.tab): entry k mod 32 plus k << 47 is 2^(k/32).
alignas(32) constexpr std::uint64_t powers[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540};

inline __m256d constant(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return _mm256_set1_pd(value);
}

// expf of four values; returns a bit per lane that the ordinary path does not cover.
inline int exp4(__m128 v, float* out) {
    const __m128i top = _mm_and_si128(_mm_srli_epi32(_mm_castps_si128(v), 20), _mm_set1_epi32(0x7ff));
    const int unusual = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(top, _mm_set1_epi32(0x42a))));
    const __m256d x = _mm256_cvtps_pd(v);
    const __m256d invLn2N = constant(0x40471547652b82fe);  // 32 / ln 2
    const __m256d shift = constant(0x4338000000000000);    // 1.5 x 2^52: rounds to an integer
    const __m256d shifted = _mm256_fmadd_pd(invLn2N, x, shift);
    const __m256i k = _mm256_castpd_si256(shifted);
    const __m256d r = _mm256_fmsub_pd(invLn2N, x, _mm256_sub_pd(shifted, shift));
    const __m256i power = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(powers),
                                                 _mm256_and_si256(k, _mm256_set1_epi64x(31)), 8);
    const __m256d scale = _mm256_castsi256_pd(_mm256_add_epi64(power, _mm256_slli_epi64(k, 47)));
    const __m256d z = _mm256_fmadd_pd(r, constant(0x3ebc6af84b912394), constant(0x3f2ebfce50fac4f3));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d y = _mm256_fmadd_pd(r, constant(0x3f962e42ff0c52d6), _mm256_set1_pd(1.0));
    y = _mm256_fmadd_pd(z, r2, y);
    _mm_storeu_ps(out, _mm256_cvtpd_ps(_mm256_mul_pd(y, scale)));
    return unusual;
}

// x[i] = expf(x[i] - shift); each difference rounded to float first, as the
// scalar form does.
void shiftedExp(float* x, int n, float shift) {
    const __m128 by = _mm_set1_ps(shift);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_sub_ps(_mm_loadu_ps(x + i), by);
        alignas(16) float in[4];
        _mm_store_ps(in, v);
        const int unusual = exp4(v, x + i);
        if (unusual != 0)
            for (int k = 0; k < 4; ++k)
                if ((unusual >> k) & 1) x[i + k] = expf(in[k]);
    }
    for (; i < n; ++i) x[i] = expf(x[i] - shift);
}

}  // namespace

extern const WideExponentials fmaExponentials = {&shiftedExp};

}  // namespace quorvanite::model::floats::detail

#else

namespace quorvanite::model::floats::detail {
extern const WideExponentials fmaExponentials = {nullptr};
}

#endif
