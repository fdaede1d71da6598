/*
 * Supplies scalar float kernels (dot product, layer norm, GELU, softmax, attention heads) and
 * decides at run time which table of kernels callers get. activeFloats hands out the current
 * table, which starts as the scalar one; applyFloatMode swaps in a vectorised table when the
 * processor allows it. An environment variable sets the default once, and useFastFloats applies an
 * explicit choice on top of it. The exact-heads flag and the per-thread scratch buffers stand
 * apart from that selection.
 */
#include "model/floats.hpp"

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>
#include <vector>

#include "model/dispatch.hpp"

namespace quorvanite::model {

namespace {

// ---- baseline arithmetic ------------------------------------------------

// 4098 entries so that an argument rounding up to t = 4096 still finds
// entry i + 1.
struct GeluTable {
    // Entry i holds the GELU of i / 256 - 8, so entry 2048 belongs to 0 and entry 4096 to 8.
    std::array<float, 4098> entries;
    GeluTable() {
        entries[0] = -0.0f;
        for (int i = 1; i < 4098; ++i) entries[i] = geluExact(static_cast<float>(i) / 256.0f - 8.0f);
    }
};

const GeluTable& geluTable() {
    static const GeluTable table;
    return table;
}

float dotBaseline(const float* a, const float* b, int n) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

void addScaledBaseline(float* dst, const float* src, float s, int n) {
    for (int i = 0; i < n; ++i) dst[i] += s * src[i];
}

void addIntoBaseline(float* dst, const float* src, int n) {
    for (int i = 0; i < n; ++i) dst[i] += src[i];
}

// out may be x itself, because mean and inv are finished before the first write. The 1e-5 keeps
// inv finite when the inputs are all equal.
void layerNormBaseline(const float* x, int n, const float* gamma, const float* beta, float* out) {
    if (n < 1) return;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += x[i];
    const float mean = sum / static_cast<float>(n);
    float squares = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float d = x[i] - mean;
        squares += d * d;
    }
    const float variance = squares / static_cast<float>(n);
    const float inv = 1.0f / std::sqrt(variance + 1e-5f);
    for (int i = 0; i < n; ++i) out[i] = (x[i] - mean) * inv * gamma[i] + beta[i];
}

float interpolatedGelu(const float* entry, float v) {
    if (v <= -8.0f) return 0.0f;
    if (v >= 8.0f || std::isnan(v)) return v;
    // For v = 0.001, t is about 2048.256: entry 2048 plus 0.256 of the step to entry 2049. NaN has
    // left by now, as it has no valid conversion to int.
    const float t = (v + 8.0f) * 256.0f;
    const int i = static_cast<int>(t);
    return entry[i] + (t - static_cast<float>(i)) * (entry[i + 1] - entry[i]);
}

void geluBaseline(float* x, int n) {
    const float* entry = geluTable().entries.data();
    for (int i = 0; i < n; ++i) x[i] = interpolatedGelu(entry, x[i]);
}

void softmaxBaseline(float* x, int n) {
    if (n < 1) return;
    float m = x[0];
    // Subtracting the maximum makes the largest argument 0, whose exponential is 1, so for finite
    // scores nothing overflows and the sum is at least 1.
    for (int i = 1; i < n; ++i) m = x[i] > m ? x[i] : m;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        x[i] = polynomialExp(x[i] - m);
        sum += x[i];
    }
    const float inv = 1.0f / sum;
    for (int i = 0; i < n; ++i) x[i] *= inv;
}

// Heads lie side by side in each row: with headDim 32, head 2 starts at column 64. scores needs
// room for tokens floats and is overwritten for each query. out must not overlap the inputs, which
// later tokens still read.
void attendHeadsBaseline(const float* queries, const float* keys, const float* values, int rowStride,
                         int tokens, int headDim, int heads, float scale, bool fastSoftmax, float* scores,
                         float* out, int outStride) {
    for (int h = 0; h < heads; ++h) {
        const int column = h * headDim;
        for (int j = 0; j < tokens; ++j) {
            const float* query = queries + static_cast<std::ptrdiff_t>(j) * rowStride + column;
            for (int t = 0; t < tokens; ++t)
                scores[t] =
                    dotBaseline(query, keys + static_cast<std::ptrdiff_t>(t) * rowStride + column, headDim) *
                    scale;
            if (fastSoftmax)
                softmaxBaseline(scores, tokens);
            else
                softmaxExact(scores, tokens);
            float* target = out + static_cast<std::ptrdiff_t>(j) * outStride + column;
            for (int k = 0; k < headDim; ++k) target[k] = 0.0f;
            for (int t = 0; t < tokens; ++t) {
                const float* value = values + static_cast<std::ptrdiff_t>(t) * rowStride + column;
                for (int k = 0; k < headDim; ++k) target[k] += scores[t] * value[k];
            }
        }
    }
}

// The entries are positional. geluBaseline and softmaxBaseline share a signature, so the compiler
// would not notice them swapped.
const FloatTable baselineTable = {dotBaseline,  addScaledBaseline, addIntoBaseline,    layerNormBaseline,
                                  geluBaseline, softmaxBaseline,   attendHeadsBaseline};

// ---- selection -----------------------------------------------------------

std::atomic<const FloatTable*> activeTable{&baselineTable};
std::atomic<bool> exactHeads{false};
std::once_flag floatDefaultOnce;

}  // namespace

float geluExact(float v) {
    return 0.5f * v * (1.0f + std::erf(v * 0.70710677f));
}

float geluFast(float v) {
    return interpolatedGelu(geluTable().entries.data(), v);
}

float polynomialExp(float x) {
    x = x < -87.0f ? -87.0f : x;
    // Writes x as n * ln 2 + r with r small enough for a short polynomial. For x = -1, n is -1, r
    // about -0.307 and p about 0.736, which 2^-1 halves to 0.368.
    const float n = std::nearbyint(x * 1.442695f);
    const float r = x - n * 0.6931472f;
    const float p =
        1.0f + r * (1.0f + r * (0.5f + r * (0.16666667f +
                                            r * (0.041666668f + r * (0.008333334f + r * 0.0013888889f)))));
    // NaN and huge arguments never reach the integer conversion unchecked.
    if (!(n < 128.0f)) return std::isnan(n) ? n : std::numeric_limits<float>::infinity();
    // The clamp at -87 makes n at least -126, so the biased exponent stays within 1 to 254, the
    // range of normal floats.
    const int exponent = static_cast<int>(n) + 127;
    return p * std::bit_cast<float>(static_cast<std::uint32_t>(exponent) << 23);
}

void softmaxExact(float* x, int n) {
    if (n < 1) return;
    float m = x[0];
    for (int i = 1; i < n; ++i) m = x[i] > m ? x[i] : m;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        x[i] = std::exp(x[i] - m);
        sum += x[i];
    }
    const float inv = 1.0f / sum;
    for (int i = 0; i < n; ++i) x[i] *= inv;
}

const FloatTable& activeFloats() {
    return *activeTable.load(std::memory_order_acquire);
}
const FloatTable& baselineFloats() {
    return baselineTable;
}

// Returns true only when a vectorised table was installed. Asking for the baseline, or for a table
// that is null or unsupported here, installs the baseline and returns false.
bool applyFloatMode(FloatMode mode) {
    const FloatTable* wanted = nullptr;
    if (mode == FloatMode::avx2) wanted = floats::avx2Table();
    if (mode == FloatMode::tanhgelu) wanted = floats::avx2FastGeluTable();
    // The vectorised tables need FMA besides the AVX2 that a non-scalar
    // kernel path guarantees.
    __builtin_cpu_init();  // this may run before the processor model is initialised
    if (wanted != nullptr && __builtin_cpu_supports("fma") &&
        kernels::activePath() != kernels::Path::scalar) {
        activeTable.store(wanted, std::memory_order_release);
        return true;
    }
    activeTable.store(&baselineTable, std::memory_order_release);
    return false;
}

void ensureFloatDefault() {
    std::call_once(floatDefaultOnce, [] {
        const char* value = std::getenv("QUORVANITE_SEGMENTER_FLOATS");
        const std::string_view text = value ? value : "";
        FloatMode mode = FloatMode::baseline;
        if (text == "avx2") mode = FloatMode::avx2;
        if (text == "tanhgelu") mode = FloatMode::tanhgelu;
        // This must not go through useFastFloats, which would enter the same call_once again.
        applyFloatMode(mode);
    });
}

bool useFastFloats(FloatMode mode) {
    // Settling the default first keeps a later ensureFloatDefault from overwriting this explicit
    // choice.
    ensureFloatDefault();
    return applyFloatMode(mode);
}

bool fastFloatsInUse() {
    return activeTable.load(std::memory_order_acquire) != &baselineTable;
}

void useExactHeads(bool on) {
    exactHeads.store(on, std::memory_order_relaxed);
}
bool exactHeadsInUse() {
    return exactHeads.load(std::memory_order_relaxed);
}

namespace floats::detail {

// Each thread has one buffer per Scratch value. It grows but never shrinks, and old contents are
// not cleared. A larger request for the same buffer may move it, so earlier pointers to it are
// then invalid.
float* scratch(Scratch which, std::int64_t count) {
    thread_local std::array<std::vector<float>, 3> storage;
    std::vector<float>& buffer = storage[static_cast<int>(which)];
    if (static_cast<std::int64_t>(buffer.size()) < count) buffer.resize(static_cast<std::size_t>(count));
    return buffer.data();
}

}  // namespace floats::detail
}  // namespace quorvanite::model
