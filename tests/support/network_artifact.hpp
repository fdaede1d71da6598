// Builds complete segmenter artifacts of a chosen shape with random weights,
// so tests can construct and run networks without the trained model.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/artifact_writer.hpp"

namespace quorvanite::test {

// One convolution of the character trunk. Its input channels are not stored, because they follow
// from the layer before it in the list.
struct ConvShape {
    std::uint32_t outChannels;
    std::uint32_t width;
    float dilation;
    std::uint32_t index;  // i of "char_trunk.<i>.weight"; its norm sits at i + 1
};

// The defaults give a small network whose sizes mostly differ from one another, so a mixed-up
// dimension is more likely to show.
struct NetworkShape {
    std::uint32_t charRows = 140, charWidth = 12;
    std::uint32_t scriptRows = 19, scriptWidth = 6;
    std::uint32_t caseRows = 4, caseWidth = 3;
    // Indices go up in twos because each norm takes the slot after its convolution: weights at 0,
    // 2 and 4, norms at 1, 3 and 5.
    std::vector<ConvShape> convs = {{24, 5, 1.0f, 0}, {24, 3, 2.0f, 2}, {20, 4, 1.0f, 4}};
    std::uint32_t tokenChannels = 16;
    // A float because it is stored through addScalar as a one-element float tensor.
    float heads = 2.0f;
    std::uint32_t layers = 2;
    std::uint32_t feedForward = 40;
    std::uint32_t maxPositions = 6;
    std::uint32_t extraEndPositions = 1;  // the end table may be longer than the start table
    std::uint32_t splitHidden = 12;
    std::uint32_t globalHidden = 10;
    std::vector<std::string> spanTypes = {"O", "TITLE", "YEAR", "SEASON", "RESOLUTION", "GROUP"};
    std::vector<std::pair<std::string, std::vector<std::string>>> globalFields = {
        {"content_kind", {"unknown", "movie", "episode"}}, {"adult", {"false", "true"}}};
    bool int8Matrices = true;  // matrices as int8 with row scales, else float
    bool int8Tables = false;   // embeddings and position tables as int8 too
    std::uint32_t seed = 1;
    float spread = 1.0f;  // multiplies every random weight
};

// Draws all tensors of one artifact from a single seeded generator, so values depend on the order
// of the calls in build(). Adding, removing or resizing a tensor changes the random values of
// those after it, and so does switching one between int8 and float, since int8 also draws row
// scales. A second build() on the same object continues the sequence and gives other weights.
class NetworkArtifact {
  public:
    explicit NetworkArtifact(const NetworkShape& shape) : shape_(shape), random_(shape.seed) {}

    ArtifactWriter build() {
        const NetworkShape& s = shape_;
        ArtifactWriter w;
        w.addScalar("meta.separator_tokens", 0.0f);
        w.addScalar("meta.logograph_tokens", 0.0f);
        w.addScalar("meta.token_arch", 1.0f);
        std::string spanTypes;
        for (const std::string& type : s.spanTypes) spanTypes += type + "\n";
        w.addText("meta.span_types", spanTypes);
        std::string fields;
        for (const auto& [name, classes] : s.globalFields) {
            fields += name + "=";
            // Commas go between classes only, so the default gives
            // "content_kind=unknown,movie,episode" and "adult=false,true", each ended by a
            // newline.
            for (std::size_t c = 0; c < classes.size(); ++c) fields += (c ? "," : "") + classes[c];
            fields += "\n";
        }
        w.addText("meta.global_fields", fields);
        w.addScalar("meta.token_heads", s.heads);

        table(w, "encoder.chars.weight", s.charRows, s.charWidth);
        table(w, "encoder.script.weight", s.scriptRows, s.scriptWidth);
        table(w, "encoder.case.weight", s.caseRows, s.caseWidth);

        std::vector<float> dilations;
        // The three embeddings of a character are joined, 12 + 6 + 3 = 21 channels by default. The
        // loop then sets this to each layer's output, so it ends as the width the token trunk
        // receives.
        std::uint32_t in = s.charWidth + s.scriptWidth + s.caseWidth;
        for (const ConvShape& conv : s.convs) {
            dilations.push_back(conv.dilation);
            const std::string prefix = "char_trunk." + std::to_string(conv.index) + ".";
            // Each output channel sums over in * width inputs, which is the fan-in: 21 * 5 = 105
            // for the first default layer.
            matrix(w, prefix + "weight", {conv.outChannels, in, conv.width}, in * conv.width);
            vector(w, prefix + "bias", conv.outChannels, 0.1f);
            norm(w, "char_trunk." + std::to_string(conv.index + 1) + ".norm.", conv.outChannels);
            in = conv.outChannels;
        }
        w.addFloat("meta.char_dilations", {static_cast<std::uint32_t>(dilations.size())}, dilations);

        const std::uint32_t C = in, D = s.tokenChannels;
        linear(w, "token_trunk.project.", D, C);
        table(w, "token_trunk.position.weight", s.maxPositions, D);
        table(w, "token_trunk.position_end.weight", s.maxPositions + s.extraEndPositions, D);
        // One row for each global field, so the row count must follow the list written to
        // meta.global_fields.
        table(w, "token_trunk.summary", static_cast<std::uint32_t>(s.globalFields.size()), D);
        for (std::uint32_t l = 0; l < s.layers; ++l) {
            const std::string prefix = "token_trunk.encoder.layers." + std::to_string(l) + ".";
            // Three D-by-D projections stacked in one matrix, 48 by 16 by default. The fan-in
            // stays D because each row still reads only D inputs.
            matrix(w, prefix + "self_attn.in_proj_weight", {3 * D, D}, D);
            vector(w, prefix + "self_attn.in_proj_bias", 3 * D, 0.1f);
            linear(w, prefix + "self_attn.out_proj.", D, D);
            linear(w, prefix + "linear1.", s.feedForward, D);
            linear(w, prefix + "linear2.", D, s.feedForward);
            norm(w, prefix + "norm1.", D);
            norm(w, prefix + "norm2.", D);
        }
        // The input joins a character vector of C channels with a token vector of D, 20 + 16 = 36
        // by default.
        linear(w, "split_head.0.", s.splitHidden, C + D);
        linear(w, "split_head.2.", 2, s.splitHidden);
        linear(w, "type_head.", static_cast<std::uint32_t>(s.spanTypes.size()), D);
        linear(w, "global_trunk.0.", s.globalHidden, D);
        // Each head is named after its field and has one row per class, so names and sizes agree
        // with the metadata text above.
        for (const auto& [name, classes] : s.globalFields)
            linear(w, "global_heads." + name + ".", static_cast<std::uint32_t>(classes.size()),
                   s.globalHidden);
        return w;
    }

  private:
    float uniform(float limit) { return std::uniform_real_distribution<float>(-limit, limit)(random_); }

    void add(ArtifactWriter& w, const std::string& name, std::vector<std::uint32_t> dims, std::uint32_t fanIn,
             bool int8) {
        std::uint64_t count = 1;
        for (std::uint32_t d : dims) count *= d;
        // A uniform draw within ±L has variance L²/3, so 1.7 / sqrt(fanIn) gives about 1 / fanIn
        // and keeps sums over many inputs at a similar scale. A fan-in of 16 gives 0.425; zero
        // counts as 1 to avoid dividing by zero.
        const float limit = shape_.spread * 1.7f / std::sqrt(static_cast<float>(fanIn ? fanIn : 1));
        if (!int8) {
            std::vector<float> values(count);
            for (float& v : values) v = uniform(limit);
            w.addFloat(name, std::move(dims), std::move(values));
            return;
        }
        // Read before dims is moved into the writer. A convolution of shape {24, 21, 5} gets 24
        // scales, one for each output channel.
        const std::uint32_t rows = dims[0];
        std::vector<std::int8_t> quantised(count);
        // Rounding keeps the result within -127 to 127, so the cast cannot overflow and -128 does
        // not occur.
        for (std::int8_t& q : quantised) q = static_cast<std::int8_t>(std::lround(uniform(127.0f)));
        std::vector<float> scales(rows);
        // The factor lies between 0.5 and 1.5, so rows differ in scale, none is zero while spread
        // is positive, and a weight reaches at most 1.5 times limit.
        for (float& scale : scales) scale = limit / 127.0f * (0.5f + std::fabs(uniform(1.0f)));
        w.addInt8(name, std::move(dims), std::move(quantised), std::move(scales));
    }

    void matrix(ArtifactWriter& w, const std::string& name, std::vector<std::uint32_t> dims,
                std::uint32_t fanIn) {
        add(w, name, std::move(dims), fanIn, shape_.int8Matrices);
    }
    // Fan-in is 1 because a lookup reads a single row and sums nothing, so the limit is 1.7 times
    // spread whatever the width.
    void table(ArtifactWriter& w, const std::string& name, std::uint32_t rows, std::uint32_t width) {
        add(w, name, {rows, width}, 1, shape_.int8Tables);
    }
    // Stays float under either int8 flag and uses limit as given, so spread does not affect biases
    // or norms.
    void vector(ArtifactWriter& w, const std::string& name, std::uint32_t size, float limit) {
        std::vector<float> values(size);
        for (float& v : values) v = uniform(limit);
        w.addFloat(name, {size}, std::move(values));
    }
    // The gains lie around 1, from 0.8 to 1.2, so normalised values keep their size and sign.
    void norm(ArtifactWriter& w, const std::string& prefix, std::uint32_t size) {
        std::vector<float> gamma(size);
        for (float& g : gamma) g = 1.0f + uniform(0.2f);
        w.addFloat(prefix + "weight", {size}, std::move(gamma));
        vector(w, prefix + "bias", size, 0.1f);
    }
    // The weight has one row per output and one column per input. The prefix must already end with
    // a dot.
    void linear(ArtifactWriter& w, const std::string& prefix, std::uint32_t rows, std::uint32_t cols) {
        matrix(w, prefix + "weight", {rows, cols}, cols);
        vector(w, prefix + "bias", rows, 0.1f);
    }

    NetworkShape shape_;
    std::mt19937 random_;
};

// A new generator is seeded on every call, so equal shapes give equal artifacts with the same
// standard library.
inline ArtifactWriter networkArtifact(const NetworkShape& shape = {}) {
    return NetworkArtifact(shape).build();
}

}  // namespace quorvanite::test
