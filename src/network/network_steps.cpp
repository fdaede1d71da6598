// The inference steps of the prepared network: matrix products,
// convolutions with their normalisation and GELU, and the transformer layers.
// They run on the active kernel path and float table, with the calling
// thread's scratch buffers.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "network/dispatch.hpp"
#include "network/floats.hpp"
#include "network/segmenter_model.hpp"
#include "network/segmenter_scratch.hpp"

namespace quorvanite::model {

namespace {

using namespace inference;

// Quantises `count` vectors of `cols` values into rows of `stride`, one
// scale per vector (kind 1: 16-bit, else 8-bit). Returns the buffer.
const void* quantiseRows(int kind, const float* inputs, std::int32_t count, std::int32_t cols,
                         std::int32_t stride, float* scales, Scratch& work) {
    // Each vector takes a full stride, not just `cols`, because the packed kernels read whole
    // blocks. The quantisers zero-fill the elements between `cols` and `stride`.
    const std::size_t size = product(count, stride);
    if (kind == 1) {
        std::int16_t* buffer = grown(work.matrixInput16, size);
        // Every vector is quantised on its own, so one with large values does not cost the others
        // precision. The caller must rescale vector v with scales[v].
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

// A short copy inline: the windows of a dilated convolution are a few dozen
// bytes each, too short for a library call to pay off.
inline void copyBytes(std::uint8_t* target, const std::uint8_t* source, std::int32_t count) {
    // Unaligned loads and stores, since a window can start at any multiple of the channel count. A
    // count of 40 takes two 16-byte steps and leaves 8 bytes for memcpy.
    std::int32_t i = 0;
    for (; i + 16 <= count; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
    if (i < count) std::memcpy(target + i, source + i, static_cast<std::size_t>(count - i));
}

}  // namespace

void Segmenter::Prepared::applyMatrix(const Matrix& matrix, const float* inputs, std::int32_t count,
                                      float* outputs) const {
    Timed timed(&threadProfile().matrixSeconds);
    if (count <= 0) return;
    const float* bias = matrix.bias.empty() ? nullptr : matrix.bias.data();
    if (precision == Precision::int8 && matrix.isPacked()) {
        const kernels::PackedMatrix& packed = matrix.packed;
        // This one flag selects the lane kernels, the activation kind and the product below. They
        // have to agree, because activations travel as an untyped pointer and a kernel cannot tell
        // int8 from int16.
        const bool exact = matrix.exact && exactHeadsInUse();
        // Both the kernels and the matrix's own lane data must exist. If either is absent, control
        // falls through to the accumulator route.
        if (const kernels::LaneKernels* lanes = exact ? kernels::exactLaneKernels() : kernels::laneKernels();
            lanes != nullptr && !matrix.lanes.empty()) {
            Scratch& work = scratch();
            float* scales = grown(work.matrixScales, static_cast<std::size_t>(count));
            std::uint8_t* biased = grown(work.matrixBiased, product(count, packed.stride));
            lanes->quantiseRows(inputs, count, matrix.cols, biased, packed.stride, scales);
            // The scale step of 1 gives vector v its own scales[v]. The lane product already
            // applies row scales and the bias stored in the lane matrix, so this branch returns
            // without calling `finish`.
            lanes->product(matrix.lanes, biased, count, packed.stride, scales, 1, outputs);
            return;
        }
        const int kind = exact ? kernels::exactActivationKind() : kernels::activationKind();
        Scratch& work = scratch();
        float* scales = grown(work.matrixScales, static_cast<std::size_t>(count));
        const void* activations = quantiseRows(kind, inputs, count, matrix.cols, packed.stride, scales, work);
        std::int32_t* accumulators = grown(work.matrixAccumulators, product(count, packed.rows));
        if (exact)
            kernels::exactMatmul()(packed, activations, count, packed.stride, accumulators);
        else
            kernels::matmul(packed, activations, count, packed.stride, accumulators);
        // Turns integer sums back into floats. With an accumulator of 1000, a vector scale of
        // 0.02, a row scale of 0.005 and a bias of 0.5, the output is 1000 x 0.02 x 0.005 + 0.5 =
        // 0.6.
        for (std::int32_t v = 0; v < count; ++v)
            kernels::finish(packed, accumulators + product(v, packed.rows), scales[v], bias,
                            outputs + product(v, matrix.rows));
        return;
    }
    const FloatTable& table = activeFloats();
    for (std::int32_t v = 0; v < count; ++v) {
        const float* input = inputs + product(v, matrix.cols);
        float* output = outputs + product(v, matrix.rows);
        for (std::int32_t r = 0; r < matrix.rows; ++r)
            output[r] = table.dot(matrix.weights.data() + product(r, matrix.cols), input, matrix.cols) +
                        (bias ? bias[r] : 0.0f);
    }
}

// Convolves n rows of inChannels values into n rows of outChannels, then normalises each row and
// applies GELU in place. A convolution becomes a matrix product by treating the `width` input rows
// under each position as one long vector. With dilation 1 these windows overlap in the padded
// input and need no copy; otherwise they are gathered first.
void Segmenter::Prepared::applyConv(const Conv& conv, const float* input, std::int32_t n,
                                    float* output) const {
    Timed timed(&threadProfile().convolutionSeconds);
    Scratch& work = scratch();
    const std::int32_t in = conv.inChannels;
    const std::int32_t out = conv.outChannels;
    // For odd widths this keeps one centred window per input row. Width 3 and dilation 2 give pad
    // 2, so 5 rows become 9, and the last window (p = 4) reads rows 4, 6 and 8.
    const std::int32_t pad = (conv.width / 2) * conv.dilation;
    // Widened to 64 bits before doubling the pad, so the row count cannot overflow 32-bit
    // arithmetic.
    const std::size_t paddedSize = product(n + 2 * static_cast<std::int64_t>(pad), in);
    const float* bias = conv.weights.bias.empty() ? nullptr : conv.weights.bias.data();

    if (precision == Precision::int8 && conv.weights.isPacked()) {
        const kernels::PackedMatrix& packed = conv.weights.packed;
        // The last window reads a whole stride; the slack keeps it inside.
        const std::size_t slack =
            static_cast<std::size_t>(std::max<std::int32_t>(64, packed.stride - packed.cols));
        const std::size_t values = product(n, in);
        const std::size_t start = product(pad, in);
        float scale;
        const kernels::LaneKernels* lanes = kernels::laneKernels();
        if (lanes != nullptr && !conv.weights.lanes.empty()) {
            // Padding rows hold the biased zero; the quantiser writes every
            // byte between them.
            std::uint8_t* buffer = grown(work.convBiased, paddedSize + slack);
            std::memset(buffer, 128, start);
            std::memset(buffer + start + values, 128, paddedSize + slack - start - values);
            // The whole input is quantised in one call with one scale, because overlapping windows
            // share the same bytes. Passing the same number for count and padded length stops the
            // quantiser from filling anything past the values.
            scale = lanes->quantise(input, static_cast<std::int32_t>(values), buffer + start,
                                    static_cast<std::int32_t>(values));
            if (conv.dilation == 1) {
                // Consecutive windows start `in` bytes apart: with 4 channels and width 3, window
                // 1 covers bytes 4 to 15. The scale step of 0 makes every window read the single
                // scale.
                lanes->product(conv.weights.lanes, buffer, n, in, &scale, 0, output);
            } else {
                // Bytes past the window's columns are not set here. The product reads at most up
                // to the next multiple of four, where the lane weights are zero, so their content
                // adds nothing.
                std::uint8_t* gathered = grown(work.windowsBiased, product(n, packed.stride));
                // Tap t of window p comes from padded row p + t x dilation. With dilation 2,
                // window 1 takes rows 1, 3 and 5 and lays them side by side in tap order.
                for (std::int32_t p = 0; p < n; ++p)
                    for (std::int32_t t = 0; t < conv.width; ++t)
                        copyBytes(gathered + product(p, packed.stride) + product(t, in),
                                  buffer + product(p + static_cast<std::int64_t>(t) * conv.dilation, in), in);
                lanes->product(conv.weights.lanes, gathered, n, packed.stride, &scale, 0, output);
            }
        } else {
            const int kind = kernels::activationKind();
            const void* padded;
            if (kind == 1) {
                std::int16_t* buffer = zeroedAround(work.convInput16, paddedSize + slack, start, values);
                scale = kernels::quantise16(input, static_cast<std::int32_t>(values), buffer + start,
                                            static_cast<std::int32_t>(values));
                padded = buffer;
            } else {
                std::int8_t* buffer = zeroedAround(work.convInput8, paddedSize + slack, start, values);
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
                const std::size_t rowBytes = static_cast<std::size_t>(in);
                const void* windows;
                if (kind == 1) {
                    // The copies below fill only width x in elements of each stride, while the
                    // kernel reads the full stride, so the tail must hold defined values.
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
                // The gathered windows no longer overlap, so the step between them is the packed
                // stride instead of one input row.
                kernels::matmul(packed, windows, n, packed.stride, accumulators);
            }
            // Unlike in applyMatrix, every position uses the same scale, since the input was
            // quantised as a whole.
            for (std::int32_t p = 0; p < n; ++p)
                kernels::finish(packed, accumulators + product(p, out), scale, bias,
                                output + product(p, out));
        }
    } else {
        float* padded = zeroed(work.paddedFloat, paddedSize);
        // With no rows the input pointer may be null, which memcpy does not accept even for zero
        // bytes.
        if (n > 0) std::memcpy(padded + product(pad, in), input, product(n, in) * sizeof(float));
        const std::int32_t cols = conv.weights.cols;
        for (std::int32_t p = 0; p < n; ++p) {
            for (std::int32_t o = 0; o < out; ++o) {
                // Weights are stored per output channel, then per tap, then per input channel, so
                // `cols` has to equal width x in for the tap offsets to line up.
                const float* weights = conv.weights.weights.data() + product(o, cols);
                float acc = bias ? bias[o] : 0.0f;
                for (std::int32_t t = 0; t < conv.width; ++t) {
                    const float* row = padded + product(p + static_cast<std::int64_t>(t) * conv.dilation, in);
                    const float* tap = weights + product(t, in);
                    for (std::int32_t c = 0; c < in; ++c) acc += tap[c] * row[c];
                }
                output[product(p, out) + o] = acc;
            }
        }
    }

    const FloatTable& table = activeFloats();
    // Both precisions meet here. Source and target are the same buffer, so the raw convolution
    // result is overwritten.
    layerNormRows(table, output, n, out, conv.normWeight.data(), conv.normBias.data(), output);
    if (fastNonlinearities && &table == &baselineFloats()) {
        table.gelu(output, static_cast<int>(product(n, out)));  // element by element: one call will do
    } else if (fastNonlinearities) {
        // The vectorised GELUs treat a call's last n mod 8 values differently.
        for (std::int32_t p = 0; p < n; ++p) table.gelu(output + product(p, out), out);
    } else
        geluExactInPlace(output, static_cast<std::int64_t>(product(n, out)));
}

// Runs one transformer layer on `rows` tokens and updates `sequence` in place. Each half
// normalises a copy, transforms it and adds the result back: first self-attention, then the
// two-layer feed-forward block with GELU.
void Segmenter::Prepared::attention(const EncoderLayer& layer, std::int32_t rows, float* sequence) const {
    const FloatTable& table = activeFloats();
    // applyMatrix uses the same scratch object, but only its matrix buffers. The buffers taken
    // here must stay distinct from those, as they are passed to it as inputs and outputs.
    Scratch& work = scratch();
    const std::int32_t D = tokenChannels;
    // The heads cover all channels only if D is a multiple of `heads`.
    const std::int32_t headDim = D / heads;

    float* normalised = grown(work.normalised, product(rows, D));
    layerNormRows(table, sequence, rows, D, layer.norm1Weight.data(), layer.norm1Bias.data(), normalised);
    // Each row holds query, key and value side by side, hence the offsets D and 2 x D and the step
    // 3 x D below. With D = 64, row 1 has its query at 192, key at 256 and value at 320. The
    // projection must therefore have 3 x D rows.
    float* qkv = grown(work.projections, product(rows, 3 * static_cast<std::int64_t>(D)));
    applyMatrix(layer.inProjection, normalised, rows, qkv);

    float* attended = grown(work.attended, product(rows, D));
    {
        // The inner scope ends the timing before the output projection, which applyMatrix counts
        // under matrixSeconds.
        Timed timed(&threadProfile().attentionSeconds);
        float* scores = grown(work.scores, static_cast<std::size_t>(rows));
        // The factor 1 / sqrt(headDim) keeps the dot products from growing with head size; a
        // headDim of 64 gives 0.125.
        table.attendHeads(qkv, qkv + D, qkv + 2 * D, 3 * D, rows, headDim, heads,
                          1.0f / std::sqrt(static_cast<float>(headDim)), fastNonlinearities, scores, attended,
                          D);
        threadProfile().attentionHeads += heads;
    }
    float* layerOutput = grown(work.layerOutput, product(rows, D));
    applyMatrix(layer.outProjection, attended, rows, layerOutput);
    table.addInto(sequence, layerOutput, static_cast<int>(product(rows, D)));

    // Must follow the addition above, since the second half works on the updated sequence. The
    // `normalised` buffer is free again because the input projection has already consumed it.
    layerNormRows(table, sequence, rows, D, layer.norm2Weight.data(), layer.norm2Bias.data(), normalised);
    const std::int32_t F = layer.linear1.rows;
    float* hidden = grown(work.hidden, product(rows, F));
    applyMatrix(layer.linear1, normalised, rows, hidden);
    if (fastNonlinearities)
        table.gelu(hidden, static_cast<int>(product(rows, F)));
    else
        geluExactInPlace(hidden, static_cast<std::int64_t>(product(rows, F)));
    // Reusing `layerOutput` is possible because the attention result is already added to the
    // sequence. linear2 must give D values per row to match that buffer and the addition.
    applyMatrix(layer.linear2, hidden, rows, layerOutput);
    table.addInto(sequence, layerOutput, static_cast<int>(product(rows, D)));
}

}  // namespace quorvanite::model
