// Inference of the segmentation network: character convolutions, pooling
// into tokens, the transformer token stage and the heads, plus span decoding.
// All mutable state is thread-local, so one prepared network serves any
// number of threads.
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "network/dispatch.hpp"
#include "network/floats.hpp"
#include "network/segmenter_model.hpp"
#include "network/segmenter_scratch.hpp"
#include "network/stage_timing.hpp"

namespace quorvanite::model {

namespace inference {

// Built on a thread's first call and returned by reference, so callers add to their own thread's
// counters without a lock.
ProfileCounters& threadProfile() {
    thread_local ProfileCounters counters;
    return counters;
}

// Every call on one thread returns the same object. run holds references into it while the stages
// fetch it again, so a stage may only write members that its callers are not still using:
// characterStage works in features, tokenStage in projected and sequence.
Scratch& scratch() {
    thread_local Scratch storage;
    return storage;
}

}  // namespace inference

using namespace inference;

// Returns a copy of the calling thread's counters; runs made on other threads are not in it.
ProfileCounters profileCounters() {
    return threadProfile();
}
void resetProfileCounters() {
    threadProfile() = ProfileCounters{};
}

// The network is held through a shared pointer to const, so copies of a Segmenter share one
// prepared network.
Segmenter::Segmenter(const Weights& weights, Precision precision)
    : prepared_(prepareNetwork(weights, precision)) {}

const std::vector<std::string>& Segmenter::spanTypes() const {
    return prepared_->spanTypes;
}
const std::vector<Segmenter::GlobalField>& Segmenter::globalFields() const {
    return prepared_->globalFields;
}
std::int32_t Segmenter::charChannels() const {
    return prepared_->charChannels;
}
std::int32_t Segmenter::tokenChannels() const {
    return prepared_->tokenChannels;
}
Precision Segmenter::precision() const {
    return prepared_->precision;
}

// ---- stages ------------------------------------------------------------------

void Segmenter::characterStage(const EncodedName& encoded, std::vector<float>& characterFeatures) const {
    // Turns each character into a row of numbers by joining three embeddings, then passes the rows
    // through the convolutions in order. The result has one row per character, as wide as the last
    // convolution's output.
    const Prepared& net = *prepared_;
    Scratch& work = scratch();
    const std::int32_t n = static_cast<std::int32_t>(encoded.characterIds.size());
    // Ids outside the table fall on its nearest end instead of reading beyond it: with 100 rows,
    // -3 reads row 0 and 250 reads row 99. The table needs at least one row, since std::clamp
    // requires the lower bound not to exceed the upper.
    const auto row = [](std::int32_t id, std::int32_t rows) { return std::clamp(id, 0, rows - 1); };

    // A script or case list shorter than the character list reads as row 0
    // rather than past its end.
    const auto id = [](const std::vector<std::int32_t>& ids, std::int32_t i) {
        return static_cast<std::size_t>(i) < ids.size() ? ids[i] : 0;
    };

    // The ping-pong buffers only grow: every value a stage reads was written
    // for this name, so they need no zeroing.
    float* input = grown(work.features[0], product(n, net.embeddingWidth));
    for (std::int32_t i = 0; i < n; ++i) {
        // One row holds the character, script and case embeddings side by side, so the three
        // widths together must fit in embeddingWidth.
        float* target = input + product(i, net.embeddingWidth);
        const std::int32_t c = row(encoded.characterIds[i], net.charRows);
        const std::int32_t s = row(id(encoded.scriptIds, i), net.scriptRows);
        const std::int32_t k = row(id(encoded.caseIds, i), net.caseRows);
        copyFloats(target, net.charEmbeddings.data() + product(c, net.charWidth), net.charWidth);
        copyFloats(target + net.charWidth, net.scriptEmbeddings.data() + product(s, net.scriptWidth),
                   net.scriptWidth);
        copyFloats(target + net.charWidth + net.scriptWidth,
                   net.caseEmbeddings.data() + product(k, net.caseWidth), net.caseWidth);
    }

    // Without convolutions the loop below writes nothing, and the vector would still hold the
    // features of the thread's previous name.
    if (net.convs.empty()) characterFeatures.clear();
    for (std::size_t k = 0; k < net.convs.size(); ++k) {
        const Prepared::Conv& conv = net.convs[k];
        float* output;
        if (k + 1 == net.convs.size()) {
            characterFeatures.resize(product(n, conv.outChannels));
            output = characterFeatures.data();
        } else {
            // Input and output never share a buffer: the embeddings lie in features[0],
            // convolution 0 writes features[1], convolution 1 writes features[0] again, and so on.
            // The last one writes straight into the caller's vector, which saves a copy.
            output = grown(work.features[k % 2 == 0 ? 1 : 0], product(n, conv.outChannels));
        }
        net.applyConv(conv, input, n, output);
        input = output;
    }
}

void Segmenter::pool(const EncodedName& encoded, const std::vector<float>& characterFeatures,
                     std::vector<float>& tokenFeatures) const {
    // Takes, for each token and channel, the maximum over the characters that belong to the token.
    // Minus infinity is the starting value because any finite feature replaces it, including
    // negative ones that a start at 0 would hide.
    const std::int32_t C = prepared_->charChannels;
    // A name without tokens still gets one row, which ends up as zeros, so the token stage always
    // has a row to work on.
    const std::size_t tokens = std::max<std::size_t>(1, encoded.tokenAnchors.size());
    tokenFeatures.assign(tokens * static_cast<std::size_t>(C), -std::numeric_limits<float>::infinity());
    // Taking the shorter of the two lengths keeps both reads in bounds when the token map and the
    // features disagree.
    const std::size_t bags =
        std::min(encoded.tokenOfCharacter.size(), characterFeatures.size() / static_cast<std::size_t>(C));
    for (std::size_t i = 0; i < bags; ++i) {
        // The unsigned cast lets one comparison reject both kinds of bad index: -1 becomes
        // 4294967295, which is above any real token count, so characters outside every token are
        // skipped.
        const auto j = static_cast<std::uint32_t>(encoded.tokenOfCharacter[i]);
        if (j >= tokens) continue;
        float* target = tokenFeatures.data() + product(j, C);
        const float* source = characterFeatures.data() + product(static_cast<std::int64_t>(i), C);
        // maxps(source, target) is std::max(target, source), NaNs and signed
        // zeros included: it returns its second operand unless the first is larger.
        std::int32_t c = 0;
        for (; c + 4 <= C; c += 4)
            _mm_storeu_ps(target + c, _mm_max_ps(_mm_loadu_ps(source + c), _mm_loadu_ps(target + c)));
        // Handles the channels left over when C is not a multiple of four; with C = 10 the vector
        // loop covers 0 to 7 and this one 8 and 9.
        for (; c < C; ++c) target[c] = std::max(target[c], source[c]);
    }
    // Rows no character reached become 0; four values at a time.
    const __m128 untouched = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    float* values = tokenFeatures.data();
    const std::size_t count = tokenFeatures.size();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 v = _mm_loadu_ps(values + i);
        // The comparison sets all bits in lanes equal to minus infinity, and andnot clears exactly
        // those lanes to 0. The other lanes pass through unchanged.
        _mm_storeu_ps(values + i, _mm_andnot_ps(_mm_cmpeq_ps(v, untouched), v));
    }
    for (; i < count; ++i)
        if (values[i] == -std::numeric_limits<float>::infinity()) values[i] = 0.0f;
}

void Segmenter::tokenStage(const EncodedName& /*encoded*/, const std::vector<float>& tokenFeatures,
                           std::vector<float>& summary, std::vector<float>& tokens) const {
    // Builds one sequence of G summary rows followed by T token rows, runs the encoder layers over
    // it and splits it again at row G. The summary rows feed the global heads in run, the token
    // rows the boundary and type heads.
    const Prepared& net = *prepared_;
    const std::int32_t C = net.charChannels;
    const std::int32_t D = net.tokenChannels;
    const std::int32_t G = net.summaryTokens;
    // Counted from the pooled rows and not from the anchors, because pool produces one row even
    // for a name without tokens.
    const auto T = static_cast<std::int32_t>(tokenFeatures.size() / static_cast<std::size_t>(C));

    Scratch& work = scratch();
    std::vector<float>& projected = work.projected;
    projected.resize(product(T, D));
    net.applyMatrix(net.project, tokenFeatures.data(), T, projected.data());

    const std::int32_t rows = G + T;
    std::vector<float>& sequence = work.sequence;
    sequence.resize(product(rows, D));
    std::copy(net.summary.begin(), net.summary.end(), sequence.begin());
    // Each token gets two position rows, one counted from the start and one from the end.
    // Distances beyond the table share its last row: with maxPositions 4 and T = 6, token 0 uses
    // start row 0 and end row 3, token 5 uses start row 3 and end row 0.
    for (std::int32_t j = 0; j < T; ++j) {
        const float* start = net.positions.data() + product(std::min(j, net.maxPositions - 1), D);
        const float* end =
            net.positionsFromEnd.data() + product(std::min(T - 1 - j, net.maxPositions - 1), D);
        const float* own = projected.data() + product(j, D);
        float* target = sequence.data() + product(G + j, D);
        for (std::int32_t d = 0; d < D; ++d) target[d] = start[d] + own[d] + end[d];
    }
    // Each layer rewrites the sequence in place and takes the previous layer's result as its
    // input, so their order matters.
    for (const Prepared::EncoderLayer& layer : net.layers) net.attention(layer, rows, sequence.data());

    summary.assign(sequence.begin(), sequence.begin() + static_cast<std::ptrdiff_t>(product(G, D)));
    tokens.assign(sequence.begin() + static_cast<std::ptrdiff_t>(product(G, D)), sequence.end());
}

// ---- run and decoding ----------------------------------------------------------

Prediction Segmenter::run(const EncodedName& encoded) const {
    Prediction prediction;
    run(encoded, prediction);
    return prediction;
}

// Runs the character stage, pooling and the token stage, then the heads: boundary and type for
// each token, and one distribution per global field. The prediction is overwritten field by field,
// so one kept from a longer name leaves nothing behind.
void Segmenter::run(const EncodedName& encoded, Prediction& prediction) const {
    const bool timed = stageTimings();
    // With timing off every reading is 0 and the clock is never read.
    const auto now = [timed] { return timed ? steadyNanos() : std::int64_t{0}; };
    const std::int64_t t0 = now();
    threadProfile().runs += 1;
    {
        const Prepared& net = *prepared_;
        const std::int32_t C = net.charChannels;
        const std::int32_t D = net.tokenChannels;
        const auto gelu = [&](float* values, std::int64_t n) {
            if (net.fastNonlinearities)
                geluFastInPlace(values, n);
            else
                geluExactInPlace(values, n);
        };

        // The buffers are the thread's own and keep their capacity, so a
        // thread stops allocating for the network once it saw its longest name.
        Scratch& work = scratch();
        const std::int64_t t1 = now();
        std::vector<float>& characterFeatures = work.characterFeatures;
        characterStage(encoded, characterFeatures);
        const std::int64_t t2 = now();
        std::vector<float>& tokenFeatures = work.tokenFeatures;
        std::vector<float>& summary = work.summary;
        std::vector<float>& tokens = work.tokens;
        pool(encoded, characterFeatures, tokenFeatures);
        tokenStage(encoded, tokenFeatures, summary, tokens);
        const std::int64_t t3 = now();

        // Unlike in tokenStage, T can be 0 here. The per-token outputs are then empty, while the
        // global heads below still run on the summary rows.
        const auto T = static_cast<std::int32_t>(encoded.tokenAnchors.size());
        prediction.boundaries.resize(static_cast<std::size_t>(T));
        prediction.types.resize(static_cast<std::size_t>(T));
        if (T > 0) {
            const std::int32_t width = C + D;
            const auto bags = static_cast<std::int64_t>(encoded.characterIds.size());
            std::vector<float>& rows = work.headRows;
            rows.resize(product(T, width));
            for (std::int32_t j = 0; j < T; ++j) {
                // The boundary head sees C features of the token's anchor character followed by
                // the D features of the token itself. The type head further down reads the token
                // features alone.
                float* row = rows.data() + product(j, width);
                const std::int64_t anchor = encoded.tokenAnchors[j];
                if (anchor >= 0 && anchor < bags)
                    copyFloats(row, characterFeatures.data() + product(anchor, C), C);
                else  // an anchor outside the name contributes zeros
                    std::fill_n(row, C, 0.0f);
                copyFloats(row + C, tokens.data() + product(j, D), D);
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

            // Both exponentials of every token in one pass.
            for (std::int32_t j = 0; j < T; ++j) {
                const float l0 = logits[product(j, 2)];
                const float l1 = logits[product(j, 2) + 1];
                // Subtracting the larger logit leaves the ratio of the exponentials unchanged and
                // makes the largest exponent 0, so the exponential cannot overflow: 1000 and 998
                // become 0 and -2.
                const float m = std::max(l0, l1);
                logits[product(j, 2)] = l0 - m;
                logits[product(j, 2) + 1] = l1 - m;
            }
            platformExp(logits.data(), 2 * T);
            for (std::int32_t j = 0; j < T; ++j) {
                const float e0 = logits[product(j, 2)];
                const float e1 = logits[product(j, 2) + 1];
                // This is the second value of a two-way softmax. For shifted logits -2 and 0 the
                // exponentials are about 0.135 and 1, which gives 1 / 1.135, or about 0.88. One of
                // the two is exp(0), so the divisor does not come near zero.
                prediction.boundaries[j] = e1 * (1.0f / (0.0f + e0 + e1));
                std::vector<float>& types = prediction.types[j];
                types.assign(typeLogits.begin() + static_cast<std::ptrdiff_t>(product(j, K)),
                             typeLogits.begin() + static_cast<std::ptrdiff_t>(product(j + 1, K)));
                softmaxExact(types.data(), K);
            }
        }

        const std::int32_t G = net.summaryTokens;
        const std::int32_t H = net.globalTrunk.rows;
        std::vector<float>& hiddenG = work.globalHidden;
        hiddenG.resize(product(G, H));
        net.applyMatrix(net.globalTrunk, summary.data(), G, hiddenG.data());
        gelu(hiddenG.data(), static_cast<std::int64_t>(hiddenG.size()));
        // Resizing keeps the inner vectors of an earlier name, and with them their capacity.
        prediction.globals.resize(net.globalHeads.size());
        for (std::size_t g = 0; g < net.globalHeads.size(); ++g) {
            const Matrix& head = net.globalHeads[g];
            std::vector<float>& distribution = prediction.globals[g];
            distribution.assign(static_cast<std::size_t>(head.rows), 0.0f);
            // Head g reads only row g of the hidden summary, so the network needs at least as many
            // summary tokens as global heads.
            net.applyMatrix(head, hiddenG.data() + product(static_cast<std::int64_t>(g), H), 1,
                            distribution.data());
            softmaxExact(distribution.data(), head.rows);
        }

        const std::int64_t t4 = now();
        const kernels::PathStatus status = kernels::pathStatus();
        prediction.kernelPath = kernels::pathName(status.active);
        prediction.kernelDemoted = status.demoted;
        prediction.characterMicros = microsBetween(t1, t2);
        // Covers pooling as well as the token stage; the heads are counted only in runMicros.
        prediction.tokenMicros = microsBetween(t2, t3);
        prediction.runMicros = microsBetween(t1, t4);
    }
    // Seconds are added only while timing is on, but runs grows on every call, so dividing one by
    // the other gives a mean only if timing was on throughout.
    if (timed) threadProfile().runSeconds += static_cast<double>(steadyNanos() - t0) / 1e9;
}

std::vector<PredictedSpan> Segmenter::spans(const EncodedName& encoded, const Prediction& prediction) {
    std::vector<PredictedSpan> result;
    spans(encoded, prediction, result);
    return result;
}

void Segmenter::spans(const EncodedName& encoded, const Prediction& prediction,
                      std::vector<PredictedSpan>& result) {
    // Cuts the tokens into runs at the predicted boundaries, then gives each run the type with the
    // highest summed probability. Each token belongs to exactly one run.
    result.clear();
    const std::size_t N = encoded.tokenRanges.size();
    // A prediction that does not cover every token (it belongs to another
    // name) decodes to nothing rather than being read past its end.
    if (N == 0 || prediction.types.size() < N || prediction.boundaries.size() < N) return;
    // The first token sets the number of types. A later token with fewer adds only the columns it
    // has, and surplus columns are ignored.
    const std::size_t K = prediction.types[0].size();
    // The type sums of one span: on the stack for any network of ordinary
    // size, so that decoding allocates nothing.
    constexpr std::size_t kStackTypes = 64;
    float stackSums[kStackTypes];
    std::vector<float> heapSums(K > kStackTypes ? K : 0);
    float* const sums = K > kStackTypes ? heapSums.data() : stackSums;
    std::size_t s = 0;
    while (s < N) {
        // The token at s opens a run whatever its own boundary value is, so boundaries[0] is never
        // consulted. Boundaries 0.9, 0.2 and 0.7 give tokens 0 to 1 and token 2; a value of
        // exactly 0.5 continues the run.
        std::size_t e = s + 1;
        while (e < N && prediction.boundaries[e] <= 0.5f) ++e;
        std::fill_n(sums, K, 0.0f);
        for (std::size_t t = s; t < e; ++t) {
            const std::vector<float>& types = prediction.types[t];
            const std::size_t count = std::min(K, types.size());
            // Each sum adds its own column, four columns at a time.
            std::size_t k = 0;
            for (; k + 4 <= count; k += 4)
                _mm_storeu_ps(sums + k, _mm_add_ps(_mm_loadu_ps(sums + k), _mm_loadu_ps(types.data() + k)));
            for (; k < count; ++k) sums[k] += types[k];
        }
        // The strict comparison lets the lower index win a tie, so a tie with type 0 yields no
        // span.
        std::size_t best = 0;
        for (std::size_t k = 1; k < K; ++k)
            if (sums[k] > sums[best]) best = k;
        // Type 0 means no span: the run is dropped, but it still separates its neighbours.
        if (best != 0) {
            PredictedSpan span;
            span.type = static_cast<std::int32_t>(best);
            span.start = encoded.tokenRanges[s].start;
            // Reaches from the first token's start to the last token's end, so whatever lies
            // between the tokens is part of the span.
            span.end = encoded.tokenRanges[e - 1].end;
            // Dividing by the token count turns the sum into a mean: 0.9 and 0.7 over two tokens
            // give 0.8.
            span.confidence = sums[best] / static_cast<float>(e - s);
            result.push_back(span);
        }
        s = e;
    }
}

}  // namespace quorvanite::model
