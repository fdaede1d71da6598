/*
 * Turns a model's raw probabilities for one name into an Analysis. assembleAnalysis drives the
 * steps: fillSpans decodes spans and converts their character indices to byte offsets,
 * fillVerdicts picks a class for each whole-name field, and doubtOf measures how narrowly those
 * token decisions were won. Spans and verdicts are skipped when their tables are null in the
 * inputs; the doubt is computed regardless, though without span types no token counts as title or
 * group. A margin of a distribution is its highest probability minus the second highest.
 */
#include "analysis/analysis.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "quorvanite/schema.hpp"

namespace quorvanite::model {

namespace {

bool continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed sequence at `position`, or 1 for a byte that
// starts none.
std::size_t sequenceLength(std::string_view name, std::size_t position) {
    const auto lead = static_cast<unsigned char>(name[position]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only values past
    // U+10FFFF, so none of them opens a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 1;
    }
    // A sequence cut off by the end of the name counts as single bytes. As the result is never 0,
    // a caller stepping by it always advances.
    if (position + length > name.size()) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(name[position + k]);
        if (!continuation(byte)) return 1;
        value = value << 6 | (byte & 0x3F);
    }
    // Rejects what the lead byte alone can't rule out: E0 80 80 decodes to 0, below the minimum of
    // 0x800, and ED A0 80 to the surrogate 0xD800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 1;
    return length;
}

float microsBetween(double before, double after) {
    return static_cast<float>((after - before) * 1000000.0);
}

// Callers skip empty distributions first, because they index with the result.
std::size_t winningClass(const std::vector<float>& distribution) {
    // max_element keeps the first of equal values.
    return static_cast<std::size_t>(std::max_element(distribution.begin(), distribution.end()) -
                                    distribution.begin());
}

// Starts from 0, so a distribution with a single class has its whole probability as margin.
float runnerUp(const std::vector<float>& distribution, std::size_t best) {
    float second = 0.0f;
    for (std::size_t k = 0; k < distribution.size(); ++k)
        if (k != best) second = std::max(second, distribution[k]);
    return second;
}

// Roles and type margins of up to this many tokens are kept on the stack; a
// longer name's later tokens count for the whole-name margins only.
constexpr std::size_t kKept = 256;

// Where the title and the group sit, by each token's likeliest type.
enum class TokenRole : std::uint8_t { other, title, group };

TokenRole roleOf(std::size_t type, const std::vector<std::string>& spanTypes,
                 const std::vector<SpanType>* spanKinds) {
    // A class beyond the table has no name to look up. Below, the ready-made kind is preferred,
    // and the lookup by name serves only when spanKinds is null or too short.
    if (type >= spanTypes.size()) return TokenRole::other;
    const SpanType kind = spanKinds != nullptr && type < spanKinds->size()
                              ? (*spanKinds)[type]
                              : schema::spanType(spanTypes[type]);
    return kind == SpanType::main           ? TokenRole::title
           : kind == SpanType::releaseGroup ? TokenRole::group
                                            : TokenRole::other;
}

SegmentationDoubt doubtOf(const Prediction& prediction, std::size_t tokens, const AnalysisInputs& inputs) {
    SegmentationDoubt doubt;
    // Limits the walk to tokens that have both a boundary and a type distribution, so indexing
    // either vector stays in range. It also keeps the mean's divisor from being 0.
    tokens = std::min({tokens, prediction.boundaries.size(), prediction.types.size()});
    if (tokens == 0) return doubt;
    std::array<TokenRole, kKept> roles{};
    std::array<float, kKept> margins{};
    float marginSum = 0.0f;
    for (std::size_t t = 0; t < tokens; ++t) {
        const std::vector<float>& types = prediction.types[t];
        if (types.empty()) continue;
        const std::size_t best = winningClass(types);
        // Probabilities 0.7, 0.2 and 0.1 give a margin of 0.5.
        const float margin = types[best] - runnerUp(types, best);
        doubt.typeMargin = std::min(doubt.typeMargin, margin);
        marginSum += margin;
        // Class 0 is the one counted as no label.
        if (best == 0) ++doubt.unlabelledTokens;
        if (t < kKept) {
            margins[t] = margin;
            roles[t] = inputs.spanTypes != nullptr ? roleOf(best, *inputs.spanTypes, inputs.spanKinds)
                                                   : TokenRole::other;
        }
    }
    doubt.meanTypeMargin = marginSum / static_cast<float>(tokens);

    const std::size_t kept = std::min(tokens, kKept);
    // A token's neighbours on both sides count as well, since a wrong type there would move the
    // edge of the title or group. With the roles other, title, other, other, the margins of tokens
    // 0 to 2 feed the title's minimum. All roles must be known by now, as this looks one token
    // ahead.
    const auto near = [&roles, kept](std::size_t t, TokenRole role) {
        return roles[t] == role || (t > 0 && roles[t - 1] == role) || (t + 1 < kept && roles[t + 1] == role);
    };
    for (std::size_t t = 0; t < kept; ++t) {
        if (near(t, TokenRole::title)) doubt.titleTypeMargin = std::min(doubt.titleTypeMargin, margins[t]);
        if (near(t, TokenRole::group)) doubt.groupTypeMargin = std::min(doubt.groupTypeMargin, margins[t]);
    }
    // The first token always starts a span: its probability decides nothing.
    // A boundary before token t touches the title when t or t - 1 is a title token.
    for (std::size_t t = 1; t < tokens; ++t) {
        const float p = prediction.boundaries[t];
        // Distance from an even choice, scaled to 0 to 1: a probability of 0.5 gives 0, while 0.9
        // and 0.1 both give 0.8.
        const float margin = std::abs(2.0f * p - 1.0f);
        doubt.boundaryMargin = std::min(doubt.boundaryMargin, margin);
        // The same as a margin below 0.6.
        if (p > 0.2f && p < 0.8f) ++doubt.undecidedBoundaries;
        if (t < kKept) {
            const auto touches = [&roles, t](TokenRole role) {
                return roles[t] == role || roles[t - 1] == role;
            };
            if (touches(TokenRole::title))
                doubt.titleBoundaryMargin = std::min(doubt.titleBoundaryMargin, margin);
            if (touches(TokenRole::group))
                doubt.groupBoundaryMargin = std::min(doubt.groupBoundaryMargin, margin);
        }
    }
    return doubt;
}

void fillSpans(Analysis& analysis, std::string_view name, const EncodedName& encoded,
               const Prediction& prediction, const std::vector<std::string>& spanTypes,
               const std::vector<SpanType>* spanKinds, std::vector<PredictedSpan>& predictedSpans) {
    // In an ASCII name (most names) every byte is a character, so the
    // offsets are the indices themselves and need no table.
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
    const std::vector<std::int32_t> offsets = ascii ? std::vector<std::int32_t>() : characterOffsets(name);
    // The encoder decodes by the same rule, so indices never pass the last
    // offset; clamping only keeps a foreign prediction from reading past it.
    const auto last =
        ascii ? static_cast<std::int32_t>(name.size()) : static_cast<std::int32_t>(offsets.size()) - 1;
    const auto offsetAt = [&offsets, ascii, last](std::int32_t index) {
        const std::int32_t clamped = std::clamp(index, 0, last);
        return ascii ? clamped : offsets[static_cast<std::size_t>(clamped)];
    };
    Segmenter::spans(encoded, prediction, predictedSpans);
    analysis.spans.reserve(predictedSpans.size());
    for (const PredictedSpan& predicted : predictedSpans) {
        // Spans whose type has no name are dropped, so the analysis can hold fewer spans than
        // predictedSpans.
        if (predicted.type < 0 || static_cast<std::size_t>(predicted.type) >= spanTypes.size()) continue;
        SegmentedSpan span;
        const auto type = static_cast<std::size_t>(predicted.type);
        span.typeName = spanTypes[type];
        span.type = spanKinds != nullptr && type < spanKinds->size() ? (*spanKinds)[type]
                                                                     : schema::spanType(span.typeName);
        // The prediction counts characters; the stored begin and end are byte offsets into name.
        span.begin = offsetAt(predicted.start);
        span.end = offsetAt(predicted.end);
        span.confidence = predicted.confidence;
        analysis.spans.push_back(std::move(span));
    }
}

void fillVerdicts(Analysis& analysis, const Prediction& prediction,
                  const std::vector<Segmenter::GlobalField>& fields) {
    // Paired by position with the model's fields and distributions, so this order must match the
    // order of the global fields. Reordering it would put verdicts under the wrong heading without
    // any error.
    const std::array<SegmentedField*, 6> slots = {&analysis.contentKindVerdict,   &analysis.adultVerdict,
                                                  &analysis.numberingKindVerdict, &analysis.packScopeVerdict,
                                                  &analysis.specialKindVerdict,   &analysis.animeVerdict};
    const std::size_t count = std::min({fields.size(), prediction.globals.size(), slots.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<float>& distribution = prediction.globals[i];
        const std::vector<std::string>& classes = fields[i].classes;
        if (distribution.empty()) continue;
        const std::size_t best = winningClass(distribution);
        // A winner without a class name leaves its slot untouched, as does an empty distribution.
        if (best >= classes.size()) continue;
        slots[i]->label = classes[best];
        slots[i]->confidence = distribution[best];
        slots[i]->margin = distribution[best] - runnerUp(distribution, best);
    }
    // The enum values are derived from the labels, so this must follow the loop. It also runs for
    // slots that were not filled, whose labels are still the initial ones.
    analysis.contentKind = schema::contentKind(analysis.contentKindVerdict.label);
    analysis.numberingKind = schema::numberingKind(analysis.numberingKindVerdict.label);
    analysis.packScope = schema::packScope(analysis.packScopeVerdict.label);
    analysis.specialKind = schema::specialKind(analysis.specialKindVerdict.label);
    analysis.adultKind = schema::adultKind(analysis.adultVerdict.label);
    analysis.anime = schema::animeKind(analysis.animeVerdict.label) == AnimeKind::yes;
}

}  // namespace

// Holds the byte offset of each character, then the name's size, so an end index one past the last
// character has an entry. "é!" gives 0, 2, 3. A malformed byte counts as a character of its own.
std::vector<std::int32_t> characterOffsets(std::string_view name) {
    std::vector<std::int32_t> offsets;
    offsets.reserve(name.size() + 1);
    std::size_t position = 0;
    while (position < name.size()) {
        offsets.push_back(static_cast<std::int32_t>(position));
        position += sequenceLength(name, position);
    }
    offsets.push_back(static_cast<std::int32_t>(name.size()));
    return offsets;
}

Analysis assembleAnalysis(std::string_view name, const EncodedName& encoded, const Prediction& prediction,
                          const AnalysisInputs& inputs) {
    Analysis analysis;
    analysis.segmented = true;
    if (inputs.spanTypes != nullptr) {
        std::vector<PredictedSpan> ownSpans;
        // When the caller supplies a vector, the decoded spans stay available there after the
        // call, with character indices and including those that fillSpans drops. Otherwise a local
        // one serves as scratch space.
        std::vector<PredictedSpan>& spans = inputs.decodedSpans != nullptr ? *inputs.decodedSpans : ownSpans;
        fillSpans(analysis, name, encoded, prediction, *inputs.spanTypes, inputs.spanKinds, spans);
    }
    if (inputs.globalFields != nullptr) fillVerdicts(analysis, prediction, *inputs.globalFields);

    analysis.tokenCount = static_cast<std::int32_t>(encoded.tokenRanges.size());
    // Gets the encoder's token count, which doubtOf lowers if the prediction covers fewer tokens;
    // tokenCount keeps the full number.
    analysis.doubt = doubtOf(prediction, encoded.tokenRanges.size(), inputs);
    analysis.chineseJapaneseEvaluated = encoded.decision.evaluated;
    analysis.chineseJapaneseJapanese = encoded.decision.japanese;
    analysis.chineseJapaneseProbability = static_cast<float>(encoded.decision.probability);
    analysis.kernelPath = prediction.kernelPath != nullptr ? prediction.kernelPath : "";
    analysis.kernelDemoted = prediction.kernelDemoted;
    analysis.encodeMicros = encoded.encodeMicros;
    analysis.runMicros = prediction.runMicros;
    // The stage times are differences between two readings of counters kept in seconds, so 0.0015
    // s between them becomes 1500. Both readings must come from the same counters, taken around
    // this run.
    analysis.convolutionMicros =
        microsBetween(inputs.before.convolutionSeconds, inputs.after.convolutionSeconds);
    analysis.matrixMicros = microsBetween(inputs.before.matrixSeconds, inputs.after.matrixSeconds);
    analysis.attentionMicros = microsBetween(inputs.before.attentionSeconds, inputs.after.attentionSeconds);
    return analysis;
}

}  // namespace quorvanite::model
