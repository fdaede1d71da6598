// Inference of the segmentation network: character convolutions, pooling
// into tokens, the transformer token stage and the heads, plus span decoding.
// All mutable state is thread-local, so one prepared network serves any
// number of threads.
#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/dispatch.hpp"
#include "model/floats.hpp"
#include "model/segmenter_model.hpp"
#include "model/stage_timing.hpp"

namespace quorvanite::model {

namespace {

// One set of counters per thread: updates need no lock, and a thread reads and resets its own
// figures alone, so totals over several threads have to be gathered on each of them.
thread_local ProfileCounters profileStorage;

// The steady clock does not jump when the wall clock is adjusted, so a difference of two readings
// is a true duration; a single reading means nothing by itself.
std::int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The subtraction happens in 64-bit integers before the conversion, since a float could not hold
// two large clock readings precisely enough to tell them apart. A gap of 2,500 ns gives 2.5.
float microsBetween(std::int64_t from, std::int64_t to) {
    return static_cast<float>(to - from) / 1000.0f;
}

// Adds the scope's duration to a seconds counter, also when it is left by an
// exception; reads no clock while the thread's stage timings are off.
class Timed {
  public:
    // The timing switch is sampled once, here. A null counter then records "off" for the whole
    // scope, so switching timings on midway cannot produce a duration measured from a start of 0.
    explicit Timed(double* counter)
        : counter_(stageTimings() ? counter : nullptr), start_(counter_ != nullptr ? steadyNanos() : 0) {}
    ~Timed() {
        if (counter_ != nullptr) *counter_ += static_cast<double>(steadyNanos() - start_) / 1e9;
    }
    // A copy would add the same stretch of time to the counter a second time when it is destroyed.
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

  private:
    // Has to stay declared before start_: members are initialised in declaration order, and start_
    // looks at counter_ to decide whether to read the clock.
    double* counter_;
    std::int64_t start_;
};

// Growable per-thread buffers of the stages; they keep their capacity, so a
// thread stops allocating once it has seen its longest name.
struct Scratch {
    // characterStage reads one and writes the other, swapping after each convolution, because a
    // convolution needs its neighbours' unmodified input.
    std::vector<float> features[2];       // ping-pong buffers of the character stage
    std::vector<std::int8_t> convInput8;  // padded quantised convolution input
    std::vector<std::int16_t> convInput16;
    std::vector<std::int8_t> windows8;  // gathered windows of dilated convolutions
    std::vector<std::int16_t> windows16;
    std::vector<float> paddedFloat;  // padded float convolution input
    std::vector<std::int32_t> convAccumulators;
    std::vector<std::int8_t> matrixInput8;  // quantised inputs of applyMatrix
    std::vector<std::int16_t> matrixInput16;
    std::vector<float> matrixScales;
    std::vector<std::int32_t> matrixAccumulators;
    std::vector<std::uint8_t> convBiased;  // the same inputs biased by 128 for the lane kernels
    std::vector<std::uint8_t> windowsBiased;
    std::vector<std::uint8_t> matrixBiased;
    std::vector<float> normalised;  // transformer layer intermediates
    std::vector<float> projections;
    std::vector<float> attended;
    std::vector<float> layerOutput;
    std::vector<float> hidden;
    std::vector<float> scores;
    std::vector<float> characterFeatures;  // the stages' results and the heads' intermediates
    std::vector<float> tokenFeatures;
    std::vector<float> summary;
    std::vector<float> tokens;
    std::vector<float> projected;
    std::vector<float> sequence;
    std::vector<float> headRows;
    std::vector<float> headHidden;
    std::vector<float> logits;
    std::vector<float> typeLogits;
    std::vector<float> globalHidden;
};

// Callers on one thread share this one object. That works because applyMatrix writes only to the
// matrix* buffers, so attention can hold pointers into the others while calling it. A new helper
// that borrows a buffer must not pick one its caller is still using.
Scratch& scratch() {
    thread_local Scratch storage;
    return storage;
}

// Never shrinks and does not clear: the contents are whatever an earlier call left, so the caller
// must write what it reads. Growing may reallocate, which invalidates pointers taken earlier from
// the same buffer.
template <typename T>
T* grown(std::vector<T>& buffer, std::size_t size) {
    if (buffer.size() < size) buffer.resize(size);
    return buffer.data();
}

// Clears the requested part on every call, not just after growth, because a reused buffer still
// holds an earlier name's values. The size test avoids handing memset the null pointer an empty
// vector may return.
template <typename T>
T* zeroed(std::vector<T>& buffer, std::size_t size) {
    T* data = grown(buffer, size);
    if (size > 0) std::memset(data, 0, size * sizeof(T));
    return data;
}

// Taking 64-bit parameters widens 32-bit counts before they are multiplied: 50,000 x 50,000 is
// 2,500,000,000, too much for a 32-bit int. Arguments must not be negative, or the cast gives a
// huge size.
std::size_t product(std::int64_t a, std::int64_t b) {
    return static_cast<std::size_t>(a * b);
}

void geluExactInPlace(float* x, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) x[i] = geluExact(x[i]);
}

// The baseline table's GELU, whichever table is active.
void geluFastInPlace(float* x, std::int64_t n) {
    baselineFloats().gelu(x, static_cast<int>(n));
}

// Quantises `count` vectors of `cols` values into rows of `stride`, one
// scale per vector (kind 1: 16-bit, else 8-bit). Returns the buffer.
const void* quantiseRows(int kind, const float* inputs, std::int32_t count, std::int32_t cols,
                         std::int32_t stride, float* scales, Scratch& work) {
    // The element type behind the returned pointer depends on `kind`, so the kernel that consumes
    // it must be chosen by the same kind. The rows stay usable until the next call that writes the
    // same scratch buffer.
    const std::size_t size = product(count, stride);
    if (kind == 1) {
        std::int16_t* buffer = grown(work.matrixInput16, size);
        // Source vectors lie `cols` apart and quantised rows `stride` apart. With cols 100 and
        // stride 128, vector 2 is read from index 200 and written from index 256.
        for (std::int32_t v = 0; v < count; ++v)
            scales[v] =
                kernels::quantise16(inputs + product(v, cols), cols, buffer + product(v, stride), stride);
        return buffer;
    }
    std::int8_t* buffer = grown(work.matrixInput8, size);
    for (std::int32_t v = 0; v < count; ++v)
        scales[v] = kernels::quantise(inputs + product(v, cols), cols, buffer + product(v, stride), stride);
    return buffer;
}

}  // namespace

// Returns a copy, so the caller's figures stay fixed while this thread goes on counting.
ProfileCounters profileCounters() {
    return profileStorage;
}
void resetProfileCounters() {
    profileStorage = ProfileCounters{};
}

// ---- prepared network steps ------------------------------------------------

void Segmenter::Prepared::applyMatrix(const Matrix& matrix, const float* inputs, std::int32_t count,
                                      float* outputs) const {
    Timed timed(&profileStorage.matrixSeconds);
    // Nothing is written to `outputs` in this case.
    if (count <= 0) return;
    const float* bias = matrix.bias.empty() ? nullptr : matrix.bias.data();
    // Both conditions matter: a matrix without packed weights takes the float path at the end even
    // when the network runs at int8 precision.
    if (precision == Precision::int8 && matrix.isPacked()) {
        const kernels::PackedMatrix& packed = matrix.packed;
        // The lane kernels come first whenever this processor path offers them and the matrix has
        // its lane layout; the exact and ordinary integer kernels below are reached otherwise, so
        // `matrix.exact` has no influence here.
        if (const kernels::LaneKernels* lanes = kernels::laneKernels();
            lanes != nullptr && !matrix.lanes.empty()) {
            Scratch& work = scratch();
            float* scales = grown(work.matrixScales, static_cast<std::size_t>(count));
            std::uint8_t* biased = grown(work.matrixBiased, product(count, packed.stride));
            lanes->quantiseRows(inputs, count, matrix.cols, biased, packed.stride, scales);
            // The 1 goes with an array of one scale per vector; applyConv passes 0 together with
            // the address of a single scale shared by its windows.
            lanes->product(matrix.lanes, biased, count, packed.stride, scales, 1, outputs);
            return;
        }
        // This one flag selects both the activation width used for quantising and the matmul that
        // reads the result. The two choices must stay tied together, since a kernel fed the other
        // width would misread the untyped buffer.
        const bool exact = matrix.exact && exactHeadsInUse();
        const int kind = exact ? kernels::exactActivationKind() : kernels::activationKind();
        Scratch& work = scratch();
        float* scales = grown(work.matrixScales, static_cast<std::size_t>(count));
        const void* activations = quantiseRows(kind, inputs, count, matrix.cols, packed.stride, scales, work);
        std::int32_t* accumulators = grown(work.matrixAccumulators, product(count, packed.rows));
        if (exact)
            kernels::exactMatmul()(packed, activations, count, packed.stride, accumulators);
        else
            kernels::matmul(packed, activations, count, packed.stride, accumulators);
        // Each vector was quantised with its own scale, so its integer sums must be finished with
        // that same scale. Accumulators advance by packed.rows and outputs by matrix.rows,
        // matching how each buffer is laid out.
        for (std::int32_t v = 0; v < count; ++v)
            kernels::finish(packed, accumulators + product(v, packed.rows), scales[v], bias,
                            outputs + product(v, matrix.rows));
        return;
    }
    // Float path: the weights are stored row after row, `cols` values each, and every output is
    // one dot product plus its bias, or plus 0 for a matrix without one.
    const FloatTable& table = activeFloats();
    for (std::int32_t v = 0; v < count; ++v) {
        const float* input = inputs + product(v, matrix.cols);
        float* output = outputs + product(v, matrix.rows);
        for (std::int32_t r = 0; r < matrix.rows; ++r)
            output[r] = table.dot(matrix.weights.data() + product(r, matrix.cols), input, matrix.cols) +
                        (bias ? bias[r] : 0.0f);
    }
}

// Maps n rows of inChannels to n rows of outChannels, then applies layer norm and GELU in place on
// the output. The integer and float branches differ only in how they form the weighted sums; both
// lay the input out with the same padding and meet again at the normalisation. `output` must not
// overlap `input`.
void Segmenter::Prepared::applyConv(const Conv& conv, const float* input, std::int32_t n,
                                    float* output) const {
    Timed timed(&profileStorage.convolutionSeconds);
    Scratch& work = scratch();
    const std::int32_t in = conv.inChannels;
    const std::int32_t out = conv.outChannels;
    // Rows of zeros added on each side so that an odd width yields one output per character. Width
    // 5 with dilation 2 gives pad 4: the taps of window p fall on padded rows p, p+2, p+4, p+6 and
    // p+8, which are characters p-4 to p+4.
    const std::int32_t pad = (conv.width / 2) * conv.dilation;
    // With n = 10, pad = 4 and 8 input channels this is 18 rows or 144 values. The last window, p
    // = 9, puts its fifth tap on row 17, the last one.
    const std::size_t paddedSize = product(n + 2 * static_cast<std::int64_t>(pad), in);
    const float* bias = conv.weights.bias.empty() ? nullptr : conv.weights.bias.data();

    if (precision == Precision::int8 && conv.weights.isPacked()) {
        const kernels::PackedMatrix& packed = conv.weights.packed;
        // The last window reads a whole stride; the slack keeps it inside.
        const std::size_t slack =
            static_cast<std::size_t>(std::max<std::int32_t>(64, packed.stride - packed.cols));
        // The whole name is quantised as a single vector of this length, giving one scale.
        // Overlapping windows read the same rows, so a scale per row would leave a window's sum
        // without a common factor.
        const std::size_t values = product(n, in);
        const std::size_t start = product(pad, in);
        float scale;
        const kernels::LaneKernels* lanes = kernels::laneKernels();
        if (lanes != nullptr && !conv.weights.lanes.empty()) {
            // Padding rows hold the biased zero.
            std::uint8_t* buffer = grown(work.convBiased, paddedSize + slack);
            // The fill has to come before quantising, which then overwrites the character rows
            // from `start`. It covers the slack as well, where bytes from a longer earlier name
            // could otherwise remain.
            std::memset(buffer, 128, paddedSize + slack);
            scale = lanes->quantise(input, static_cast<std::int32_t>(values), buffer + start,
                                    static_cast<std::int32_t>(values));
            if (conv.dilation == 1) {
                lanes->product(conv.weights.lanes, buffer, n, in, &scale, 0, output);
            } else {
                // A dilated window's taps are not adjacent in the padded buffer, so each window is
                // first copied together: with width 3 and dilation 2, window p collects rows p,
                // p+2 and p+4 side by side, in the tap order the weights use.
                std::uint8_t* gathered = grown(work.windowsBiased, product(n, packed.stride));
                for (std::int32_t p = 0; p < n; ++p)
                    for (std::int32_t t = 0; t < conv.width; ++t)
                        std::memcpy(gathered + product(p, packed.stride) + product(t, in),
                                    buffer + product(p + static_cast<std::int64_t>(t) * conv.dilation, in),
                                    static_cast<std::size_t>(in));
                lanes->product(conv.weights.lanes, gathered, n, packed.stride, &scale, 0, output);
            }
        } else {
            // Unlike applyMatrix, convolutions have no exact variant here, so the ordinary
            // activation kind decides both the buffer type and the kernel's input.
            const int kind = kernels::activationKind();
            const void* padded;
            if (kind == 1) {
                // Without the bias a quantised zero is plain 0, so clearing the buffer sets up the
                // padding rows and the slack in one go.
                std::int16_t* buffer = zeroed(work.convInput16, paddedSize + slack);
                scale = kernels::quantise16(input, static_cast<std::int32_t>(values), buffer + start,
                                            static_cast<std::int32_t>(values));
                padded = buffer;
            } else {
                std::int8_t* buffer = zeroed(work.convInput8, paddedSize + slack);
                scale = kernels::quantise(input, static_cast<std::int32_t>(values), buffer + start,
                                          static_cast<std::int32_t>(values));
                padded = buffer;
            }

            std::int32_t* accumulators = grown(work.convAccumulators, product(n, out));
            if (conv.dilation == 1) {
                // Window p starts at row p and is exactly the tap-major row the
                // packed weights expect; weights past `cols` are zero.
                kernels::matmul(packed, padded, n, in, accumulators);
            } else {
                const std::size_t windowsSize = product(n, packed.stride);
                // A count of elements that equals bytes for 8-bit data only; the 16-bit branch
                // multiplies it by the element size.
                const std::size_t rowBytes = static_cast<std::size_t>(in);
                const void* windows;
                if (kind == 1) {
                    // Clearing leaves zeros between the end of a window's taps and the packed
                    // stride, instead of values gathered for an earlier name.
                    std::int16_t* gathered = zeroed(work.windows16, windowsSize);
                    const auto* source = static_cast<const std::int16_t*>(padded);
                    for (std::int32_t p = 0; p < n; ++p)
                        for (std::int32_t t = 0; t < conv.width; ++t)
                            std::memcpy(
                                gathered + product(p, packed.stride) + product(t, in),
                                source + product(p + static_cast<std::int64_t>(t) * conv.dilation, in),
                                rowBytes * sizeof(std::int16_t));
                    windows = gathered;
                } else {
                    std::int8_t* gathered = zeroed(work.windows8, windowsSize);
                    const auto* source = static_cast<const std::int8_t*>(padded);
                    for (std::int32_t p = 0; p < n; ++p)
                        for (std::int32_t t = 0; t < conv.width; ++t)
                            std::memcpy(
                                gathered + product(p, packed.stride) + product(t, in),
                                source + product(p + static_cast<std::int64_t>(t) * conv.dilation, in),
                                rowBytes);
                    windows = gathered;
                }
                kernels::matmul(packed, windows, n, packed.stride, accumulators);
            }
            // One scale serves every position here, in contrast to applyMatrix, because the input
            // was quantised as a whole.
            for (std::int32_t p = 0; p < n; ++p)
                kernels::finish(packed, accumulators + product(p, out), scale, bias,
                                output + product(p, out));
        }
    } else {
        float* padded = zeroed(work.paddedFloat, paddedSize);
        // The character rows land after the first `pad` rows of zeros. An empty name skips the
        // copy and leaves only padding.
        if (n > 0) std::memcpy(padded + product(pad, in), input, product(n, in) * sizeof(float));
        const std::int32_t cols = conv.weights.cols;
        for (std::int32_t p = 0; p < n; ++p) {
            for (std::int32_t o = 0; o < out; ++o) {
                const float* weights = conv.weights.weights.data() + product(o, cols);
                // The sum starts from the bias and adds tap by tap, channel by channel. Float
                // addition depends on order, so rearranging these loops can change the last bits
                // of the result.
                float acc = bias ? bias[o] : 0.0f;
                for (std::int32_t t = 0; t < conv.width; ++t) {
                    // `p` already points `pad` rows before the character, so tap 0 reads the
                    // leftmost neighbour and tap width/2 reads the character itself.
                    const float* row = padded + product(p + static_cast<std::int64_t>(t) * conv.dilation, in);
                    const float* tap = weights + product(t, in);
                    for (std::int32_t c = 0; c < in; ++c) acc += tap[c] * row[c];
                }
                output[product(p, out) + o] = acc;
            }
        }
    }

    const FloatTable& table = activeFloats();
    layerNormRows(table, output, n, out, conv.normWeight.data(), conv.normBias.data(), output);
    // Comparing addresses tells whether the active table is the baseline one.
    if (fastNonlinearities && &table == &baselineFloats()) {
        table.gelu(output, static_cast<int>(product(n, out)));  // element by element: one call will do
    } else if (fastNonlinearities) {
        // The vectorised GELUs treat a call's last n mod 8 values differently.
        for (std::int32_t p = 0; p < n; ++p) table.gelu(output + product(p, out), out);
    } else
        geluExactInPlace(output, static_cast<std::int64_t>(product(n, out)));
}

// One pre-norm transformer layer, updating `sequence` in place. Each of its two halves normalises
// a copy, transforms it and adds the outcome back: first attention across the rows, then a
// two-matrix feed-forward step on each row separately. The additions must come after the
// normalised copy is taken, since the sequence itself carries the residual.
void Segmenter::Prepared::attention(const EncoderLayer& layer, std::int32_t rows, float* sequence) const {
    const FloatTable& table = activeFloats();
    Scratch& work = scratch();
    const std::int32_t D = tokenChannels;
    // Whole-number division: the channels must divide evenly among the heads for the heads to span
    // the full row. 64 channels and 4 heads give 16 each, and a score factor of 1/sqrt(16) = 0.25.
    const std::int32_t headDim = D / heads;

    float* normalised = grown(work.normalised, product(rows, D));
    layerNormRows(table, sequence, rows, D, layer.norm1Weight.data(), layer.norm1Bias.data(), normalised);
    // One projection yields all three inputs of attention. A row holds D query values, then D key
    // values, then D value values, which is why the call below passes offsets 0, D and 2D with a
    // row step of 3D.
    float* qkv = grown(work.projections, product(rows, 3 * static_cast<std::int64_t>(D)));
    applyMatrix(layer.inProjection, normalised, rows, qkv);

    float* attended = grown(work.attended, product(rows, D));
    {
        // The inner braces end this timer before the output projection, whose time applyMatrix
        // adds to the matrix counter; widening the scope would count it twice.
        Timed timed(&profileStorage.attentionSeconds);
        float* scores = grown(work.scores, static_cast<std::size_t>(rows));
        table.attendHeads(qkv, qkv + D, qkv + 2 * D, 3 * D, rows, headDim, heads,
                          1.0f / std::sqrt(static_cast<float>(headDim)), fastNonlinearities, scores, attended,
                          D);
        profileStorage.attentionHeads += heads;
    }
    float* layerOutput = grown(work.layerOutput, product(rows, D));
    applyMatrix(layer.outProjection, attended, rows, layerOutput);
    // Once this sum is done, layerOutput is free again and the feed-forward half reuses it.
    table.addInto(sequence, layerOutput, static_cast<int>(product(rows, D)));

    // Has to read the sequence after the attention result was added. Overwriting `normalised` is
    // fine because the query, key and value projection has already consumed it.
    layerNormRows(table, sequence, rows, D, layer.norm2Weight.data(), layer.norm2Bias.data(), normalised);
    const std::int32_t F = layer.linear1.rows;
    float* hidden = grown(work.hidden, product(rows, F));
    applyMatrix(layer.linear1, normalised, rows, hidden);
    // One call spans all rows, so a vectorised table's different tail falls at the end of the
    // whole buffer. Splitting the call by row could change the results.
    if (fastNonlinearities)
        table.gelu(hidden, static_cast<int>(product(rows, F)));
    else
        geluExactInPlace(hidden, static_cast<std::int64_t>(product(rows, F)));
    applyMatrix(layer.linear2, hidden, rows, layerOutput);
    table.addInto(sequence, layerOutput, static_cast<int>(product(rows, D)));
}

// ---- stages ------------------------------------------------------------------

void Segmenter::characterStage(const EncodedName& encoded, std::vector<float>& characterFeatures) const {
    const Prepared& net = *prepared_;
    Scratch& work = scratch();
    const std::int32_t n = static_cast<std::int32_t>(encoded.characterIds.size());
    // Forces an id into the table: with 300 rows, -1 reads row 0 and 500 reads row 299. Each table
    // needs at least one row, as clamping to an inverted range is undefined.
    const auto row = [](std::int32_t id, std::int32_t rows) { return std::clamp(id, 0, rows - 1); };

    // A script or case list shorter than the character list reads as row 0
    // rather than past its end.
    const auto id = [](const std::vector<std::int32_t>& ids, std::int32_t i) {
        return static_cast<std::size_t>(i) < ids.size() ? ids[i] : 0;
    };

    std::vector<float>* input = &work.features[0];
    input->resize(product(n, net.embeddingWidth));
    for (std::int32_t i = 0; i < n; ++i) {
        // A character's row is its character, script and case vectors laid end to end;
        // embeddingWidth has to equal the sum of the three widths for the copies to fill it
        // exactly.
        float* target = input->data() + product(i, net.embeddingWidth);
        const std::int32_t c = row(encoded.characterIds[i], net.charRows);
        const std::int32_t s = row(id(encoded.scriptIds, i), net.scriptRows);
        const std::int32_t k = row(id(encoded.caseIds, i), net.caseRows);
        std::copy_n(net.charEmbeddings.data() + product(c, net.charWidth), net.charWidth, target);
        std::copy_n(net.scriptEmbeddings.data() + product(s, net.scriptWidth), net.scriptWidth,
                    target + net.charWidth);
        std::copy_n(net.caseEmbeddings.data() + product(k, net.caseWidth), net.caseWidth,
                    target + net.charWidth + net.scriptWidth);
    }

    for (std::size_t k = 0; k < net.convs.size(); ++k) {
        const Prepared::Conv& conv = net.convs[k];
        // The last convolution writes straight into the caller's vector; earlier ones take the
        // scratch buffer not being read. Three convolutions run from features[0] to features[1],
        // back to features[0], then to characterFeatures.
        std::vector<float>* output = k + 1 == net.convs.size()
                                         ? &characterFeatures
                                         : &work.features[input == &work.features[0] ? 1 : 0];
        // The vector's exact size matters, not just its capacity: pool divides it by the channel
        // count to learn how many characters there are.
        output->resize(product(n, conv.outChannels));
        net.applyConv(conv, input->data(), n, output->data());
        input = output;
    }
}

// Reduces the characters of each token to one row by taking the largest value per channel, so the
// result does not depend on how many characters a token has or on their order. A token no
// character maps to ends up as zeros.
void Segmenter::pool(const EncodedName& encoded, const std::vector<float>& characterFeatures,
                     std::vector<float>& tokenFeatures) const {
    const std::int32_t C = prepared_->charChannels;
    // A name without tokens still gets one row, so the token stage always has something beside the
    // summary rows to work on.
    const std::size_t tokens = std::max<std::size_t>(1, encoded.tokenAnchors.size());
    // Minus infinity loses to every ordinary value, so the first character of a token sets its row
    // even when its features are negative; starting from 0 would hide them.
    tokenFeatures.assign(tokens * static_cast<std::size_t>(C), -std::numeric_limits<float>::infinity());
    // Stops at the shorter of the two lists, so neither is read past its end.
    const std::size_t bags =
        std::min(encoded.tokenOfCharacter.size(), characterFeatures.size() / static_cast<std::size_t>(C));
    for (std::size_t i = 0; i < bags; ++i) {
        // The unsigned conversion lets one comparison reject both bad cases: -1 becomes
        // 4,294,967,295 and fails the range test just as an index that is too large does.
        const auto j = static_cast<std::uint32_t>(encoded.tokenOfCharacter[i]);
        if (j >= tokens) continue;
        float* target = tokenFeatures.data() + product(j, C);
        const float* source = characterFeatures.data() + product(static_cast<std::int64_t>(i), C);
        // maxps(source, target) is std::max(target, source), NaNs and signed
        // zeros included: it returns its second operand unless the first is larger.
        std::int32_t c = 0;
        // Four channels at a time, with the scalar loop taking the rest: for 10 channels, 0 to 7
        // go here and 8 and 9 below. The operand order is what keeps both loops in agreement.
        for (; c + 4 <= C; c += 4)
            _mm_storeu_ps(target + c, _mm_max_ps(_mm_loadu_ps(source + c), _mm_loadu_ps(target + c)));
        for (; c < C; ++c) target[c] = std::max(target[c], source[c]);
    }
    // An infinity left in an untouched row would spread through the projection and attention into
    // every other token.
    for (float& value : tokenFeatures)
        if (value == -std::numeric_limits<float>::infinity()) value = 0.0f;
}

// Builds a sequence of G summary rows followed by T token rows, lets the layers mix them, and
// splits it at the same place afterwards. The summary rows thereby gather information from the
// whole name for the global heads, while the token rows feed the boundary and type heads.
void Segmenter::tokenStage(const EncodedName& /*encoded*/, const std::vector<float>& tokenFeatures,
                           std::vector<float>& summary, std::vector<float>& tokens) const {
    const Prepared& net = *prepared_;
    const std::int32_t C = net.charChannels;
    const std::int32_t D = net.tokenChannels;
    const std::int32_t G = net.summaryTokens;
    // Derived from the pooled features rather than the token anchors, so it is 1, not 0, for a
    // name without tokens.
    const auto T = static_cast<std::int32_t>(tokenFeatures.size() / static_cast<std::size_t>(C));

    Scratch& work = scratch();
    std::vector<float>& projected = work.projected;
    projected.resize(product(T, D));
    net.applyMatrix(net.project, tokenFeatures.data(), T, projected.data());

    const std::int32_t rows = G + T;
    std::vector<float>& sequence = work.sequence;
    sequence.resize(product(rows, D));
    // Copied anew for every name because the layers overwrite the sequence in place.
    std::copy(net.summary.begin(), net.summary.end(), sequence.begin());
    for (std::int32_t j = 0; j < T; ++j) {
        // Each token is given its distance from both ends. For T = 5 and j = 1 this takes row 1 of
        // the first table and row 3 of the second. Longer names share the last row: with 64
        // positions, token 70 uses row 63.
        const float* start = net.positions.data() + product(std::min(j, net.maxPositions - 1), D);
        const float* end =
            net.positionsFromEnd.data() + product(std::min(T - 1 - j, net.maxPositions - 1), D);
        const float* own = projected.data() + product(j, D);
        float* target = sequence.data() + product(G + j, D);
        for (std::int32_t d = 0; d < D; ++d) target[d] = start[d] + own[d] + end[d];
    }
    for (const Prepared::EncoderLayer& layer : net.layers) net.attention(layer, rows, sequence.data());

    // Both results are copied out, so the sequence buffer can be reused for the next name.
    summary.assign(sequence.begin(), sequence.begin() + static_cast<std::ptrdiff_t>(product(G, D)));
    tokens.assign(sequence.begin() + static_cast<std::ptrdiff_t>(product(G, D)), sequence.end());
}

// ---- run and decoding ----------------------------------------------------------

Prediction Segmenter::run(const EncodedName& encoded) const {
    // Read once for the whole run, so the readings are either all real or all 0. With timings off
    // the microsecond fields of the prediction therefore come out as 0.
    const bool timed = stageTimings();
    const auto now = [timed] { return timed ? steadyNanos() : std::int64_t{0}; };
    const std::int64_t t0 = now();
    profileStorage.runs += 1;
    Prediction prediction;
    {
        const Prepared& net = *prepared_;
        const std::int32_t C = net.charChannels;
        const std::int32_t D = net.tokenChannels;
        // The heads take their fast GELU from the baseline table, whereas the convolutions and
        // layers use the active one.
        const auto gelu = [&](float* values, std::int64_t n) {
            if (net.fastNonlinearities)
                geluFastInPlace(values, n);
            else
                geluExactInPlace(values, n);
        };

        // The buffers are the thread's own and keep their capacity, so a
        // thread stops allocating for the network once it saw its longest name.
        Scratch& work = scratch();
        // Taken after the thread's buffers exist, so their first construction is left out of
        // runMicros. The runSeconds counter starts from t0 and includes it.
        const std::int64_t t1 = now();
        std::vector<float>& characterFeatures = work.characterFeatures;
        // A network without convolutions leaves this vector untouched; clearing it keeps the
        // previous name's features from being pooled.
        characterFeatures.clear();
        characterStage(encoded, characterFeatures);
        const std::int64_t t2 = now();
        std::vector<float>& tokenFeatures = work.tokenFeatures;
        std::vector<float>& summary = work.summary;
        std::vector<float>& tokens = work.tokens;
        pool(encoded, characterFeatures, tokenFeatures);
        tokenStage(encoded, tokenFeatures, summary, tokens);
        const std::int64_t t3 = now();

        // May be 0 although `tokens` then holds one row, because pooling makes at least one. The
        // per-token heads are skipped in that case and the global heads still run.
        const auto T = static_cast<std::int32_t>(encoded.tokenAnchors.size());
        prediction.boundaries.resize(static_cast<std::size_t>(T));
        prediction.types.resize(static_cast<std::size_t>(T));
        if (T > 0) {
            const std::int32_t width = C + D;
            const auto bags = static_cast<std::int64_t>(encoded.characterIds.size());
            std::vector<float>& rows = work.headRows;
            // Resets the rows as well as sizing them, which is what makes a skipped anchor read as
            // zeros and not as a former name's features.
            rows.assign(product(T, width), 0.0f);
            for (std::int32_t j = 0; j < T; ++j) {
                float* row = rows.data() + product(j, width);
                const std::int64_t anchor = encoded.tokenAnchors[j];
                if (anchor >= 0 && anchor < bags)  // an anchor outside the name contributes zeros
                    std::copy_n(characterFeatures.data() + product(anchor, C), C, row);
                std::copy_n(tokens.data() + product(j, D), D, row + C);
            }
            std::vector<float>& hidden = work.headHidden;
            hidden.resize(product(T, net.splitHidden.rows));
            net.applyMatrix(net.splitHidden, rows.data(), T, hidden.data());
            gelu(hidden.data(), static_cast<std::int64_t>(hidden.size()));
            std::vector<float>& logits = work.logits;
            logits.resize(product(T, net.splitOutput.rows));
            net.applyMatrix(net.splitOutput, hidden.data(), T, logits.data());
            const std::int32_t K = net.typeHead.rows;
            std::vector<float>& typeLogits = work.typeLogits;
            typeLogits.resize(product(T, K));
            net.applyMatrix(net.typeHead, tokens.data(), T, typeLogits.data());

            // The two split logits become a probability by softmax. Subtracting the larger one
            // first keeps the exponentials at or below 1, so large logits cannot overflow: 100 and
            // 98 become 1 and about 0.135, a boundary probability of about 0.119. The step of 2
            // requires splitOutput to have two rows.
            for (std::int32_t j = 0; j < T; ++j) {
                const float l0 = logits[product(j, 2)];
                const float l1 = logits[product(j, 2) + 1];
                const float m = std::max(l0, l1);
                const float e0 = std::exp(l0 - m);
                const float e1 = std::exp(l1 - m);
                prediction.boundaries[j] = e1 * (1.0f / (0.0f + e0 + e1));
                std::vector<float>& types = prediction.types[j];
                types.assign(typeLogits.begin() + static_cast<std::ptrdiff_t>(product(j, K)),
                             typeLogits.begin() + static_cast<std::ptrdiff_t>(product(j + 1, K)));
                // Turns the scores into probabilities, which spans relies on when it adds them
                // over several tokens.
                softmaxExact(types.data(), K);
            }
        }

        const std::int32_t G = net.summaryTokens;
        const std::int32_t H = net.globalTrunk.rows;
        std::vector<float>& hiddenG = work.globalHidden;
        hiddenG.resize(product(G, H));
        net.applyMatrix(net.globalTrunk, summary.data(), G, hiddenG.data());
        gelu(hiddenG.data(), static_cast<std::int64_t>(hiddenG.size()));
        prediction.globals.reserve(net.globalHeads.size());
        // Head g reads summary row g alone, so the network needs at least as many summary tokens
        // as global heads. Each head may have a different number of classes, hence a vector of its
        // own.
        for (std::size_t g = 0; g < net.globalHeads.size(); ++g) {
            const Matrix& head = net.globalHeads[g];
            std::vector<float> distribution(static_cast<std::size_t>(head.rows));
            net.applyMatrix(head, hiddenG.data() + product(static_cast<std::int64_t>(g), H), 1,
                            distribution.data());
            softmaxExact(distribution.data(), head.rows);
            prediction.globals.push_back(std::move(distribution));
        }

        const std::int64_t t4 = now();
        // One snapshot supplies both fields below, so the path name and the demotion flag describe
        // the same moment.
        const kernels::PathStatus status = kernels::pathStatus();
        prediction.kernelPath = kernels::pathName(status.active);
        prediction.kernelDemoted = status.demoted;
        prediction.characterMicros = microsBetween(t1, t2);
        prediction.tokenMicros = microsBetween(t2, t3);
        prediction.runMicros = microsBetween(t1, t4);
    }
    if (timed) profileStorage.runSeconds += static_cast<double>(steadyNanos() - t0) / 1e9;
    return prediction;
}

// Cuts the tokens into runs at the predicted boundaries, gives each run the type with the highest
// summed probability and returns the typed runs in order, without overlap. Runs whose best type is
// 0 are left out, so the spans need not cover the whole name.
std::vector<PredictedSpan> Segmenter::spans(const EncodedName& encoded, const Prediction& prediction) {
    std::vector<PredictedSpan> result;
    const std::size_t N = encoded.tokenRanges.size();
    // A prediction that does not cover every token (it belongs to another
    // name) decodes to nothing rather than being read past its end.
    if (N == 0 || prediction.types.size() < N || prediction.boundaries.size() < N) return result;
    // The first token fixes the number of types; a later token with fewer simply adds nothing for
    // the missing ones.
    const std::size_t K = prediction.types[0].size();
    std::vector<float> sums(K);
    std::size_t s = 0;
    // A token opens a new run only when its boundary probability is above 0.5. Probabilities 0.9,
    // 0.2, 0.5 and 0.7 give runs of tokens 0 to 2 and token 3. The first token starts a run
    // whatever its own value, and since e is at least s + 1 the loop always advances.
    while (s < N) {
        std::size_t e = s + 1;
        while (e < N && prediction.boundaries[e] <= 0.5f) ++e;
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (std::size_t t = s; t < e; ++t) {
            const std::vector<float>& types = prediction.types[t];
            for (std::size_t k = 0; k < K && k < types.size(); ++k) sums[k] += types[k];
        }
        // The strict comparison lets the lower index win a tie. With no types at all, best stays 0
        // and the run is dropped before sums is read.
        std::size_t best = 0;
        for (std::size_t k = 1; k < K; ++k)
            if (sums[k] > sums[best]) best = k;
        if (best != 0) {
            PredictedSpan span;
            span.type = static_cast<std::int32_t>(best);
            span.start = encoded.tokenRanges[s].start;
            // `e` is one past the run, so its last token is e - 1. Anything between the ranges of
            // two joined tokens falls inside the span.
            span.end = encoded.tokenRanges[e - 1].end;
            // The mean over the run, comparable between short and long spans: 0.8 and 0.6 for two
            // tokens give 0.7.
            span.confidence = sums[best] / static_cast<float>(e - s);
            result.push_back(span);
        }
        s = e;
    }
    return result;
}

}  // namespace quorvanite::model
