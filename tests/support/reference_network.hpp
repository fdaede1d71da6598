// The segmentation network's forward pass written plainly in double precision
// straight from the artifact's entries (in their stored layout), to check the
// library's float32 inference against.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/artifact_writer.hpp"
#include "analysis/encoded_name.hpp"
#include "support/network_artifact.hpp"

namespace quorvanite::test {

// Rebuilds the predictions step by step, looking entries up by name at the point of use.
// Characters become embedding rows, pass through dilated convolutions and are max-pooled into one
// row per token; summary rows are put in front and the transformer layers rewrite that sequence in
// place. The split head then reads an anchor character beside its token row, the type head the
// token row alone, and the global heads the summary rows. So the sequence order, summaries first
// and tokens after, must hold from pooling to output.
struct ReferencePrediction {
    std::vector<double> boundaries;
    std::vector<std::vector<double>> types;
    std::vector<std::vector<double>> globals;
};

class ReferenceNetwork {
  public:
    using Rows = std::vector<std::vector<double>>;

    // Keeps a reference to the artifact, so the writer must outlive this object; the shape is
    // copied.
    ReferenceNetwork(const ArtifactWriter& artifact, const NetworkShape& shape)
        : artifact_(artifact), shape_(shape) {}

    ReferencePrediction run(const model::EncodedName& name) const {
        const std::size_t n = name.characterIds.size();
        Rows x(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The three embeddings are joined in this order, which fixes the channel numbers the
            // first convolution's weights are indexed by. Swapping two appends would pair weights
            // with the wrong channels.
            append(x[i], "encoder.chars.weight", name.characterIds[i]);
            append(x[i], "encoder.script.weight", name.scriptIds[i]);
            append(x[i], "encoder.case.weight", name.caseIds[i]);
        }
        const auto& dilations = entry("meta.char_dilations").values;
        for (std::size_t k = 0; k < shape_.convs.size(); ++k) {
            const std::string i = std::to_string(shape_.convs[k].index);
            x = convolution(x, "char_trunk." + i + ".", static_cast<int>(dilations[k]));
            for (auto& row : x) {
                // A convolution's norm is stored one index after it: the convolution at index 2
                // uses "char_trunk.3.norm.". It normalises one character's channels at a time, not
                // across characters.
                row = layerNorm(row, "char_trunk." + std::to_string(shape_.convs[k].index + 1) + ".norm.");
                for (double& v : row) v = gelu(v);
            }
        }
        const Rows& characters = x;
        // An empty name has no row to measure, so the width comes from the last convolution and
        // the pooled row still fits the projection.
        const std::size_t C = characters.empty() ? shape_.convs.back().outChannels : characters[0].size();

        // An empty name still gets one token row, so the layers and global heads have a full
        // sequence to work on.
        const std::size_t T = std::max<std::size_t>(1, name.tokenAnchors.size());
        // Starting from minus infinity lets a channel whose values are all negative keep its true
        // maximum; starting from 0 would raise it to 0.
        Rows pooled(T, std::vector<double>(C, -INFINITY));
        for (std::size_t i = 0; i < n; ++i) {
            // As an unsigned number, -1 becomes 4294967295, so the one test below drops negative
            // and too large token indexes alike.
            const auto j = static_cast<std::uint32_t>(name.tokenOfCharacter[i]);
            if (j < T)
                for (std::size_t c = 0; c < C; ++c) pooled[j][c] = std::max(pooled[j][c], characters[i][c]);
        }
        // A token that received no characters pools to zeros; left infinite, it would spread
        // infinities or NaN through the projection.
        for (auto& row : pooled)
            for (double& v : row)
                if (v == -INFINITY) v = 0;

        const std::size_t D = shape_.tokenChannels, G = shape_.globalFields.size(), P = shape_.maxPositions;
        Rows sequence;
        for (std::size_t g = 0; g < G; ++g) sequence.push_back(row("token_trunk.summary", g));
        for (std::size_t j = 0; j < T; ++j) {
            std::vector<double> token = linear(pooled[j], "token_trunk.project.");
            // Each token is placed by its distance from both ends, capped at the last table row.
            // With P = 8 and T = 10, token 0 takes start row 0 and end row 7, token 9 start row 7
            // and end row 0. P must be at least 1, or P - 1 wraps.
            const auto start = row("token_trunk.position.weight", std::min(j, P - 1));
            const auto end = row("token_trunk.position_end.weight", std::min(T - 1 - j, P - 1));
            for (std::size_t d = 0; d < D; ++d) token[d] += start[d] + end[d];
            sequence.push_back(token);
        }
        for (std::uint32_t l = 0; l < shape_.layers; ++l)
            layer(sequence, "token_trunk.encoder.layers." + std::to_string(l) + ".");

        ReferencePrediction out;
        // Runs over the real anchors, not T, so an empty name yields no boundaries or types
        // although it yields globals.
        for (std::size_t j = 0; j < name.tokenAnchors.size(); ++j) {
            // The split head's input is the anchor character's channels followed by the token's D
            // channels. The anchor must be a valid character index.
            std::vector<double> input = characters[static_cast<std::size_t>(name.tokenAnchors[j])];
            input.insert(input.end(), sequence[G + j].begin(), sequence[G + j].end());
            std::vector<double> hidden = linear(input, "split_head.0.");
            for (double& v : hidden) v = gelu(v);
            // Only the probability of class 1 is kept here, while types and globals keep the whole
            // distribution.
            out.boundaries.push_back(softmax(linear(hidden, "split_head.2."))[1]);
            out.types.push_back(softmax(linear(sequence[G + j], "type_head.")));
        }
        for (std::size_t g = 0; g < G; ++g) {
            std::vector<double> hidden = linear(sequence[g], "global_trunk.0.");
            for (double& v : hidden) v = gelu(v);
            out.globals.push_back(
                softmax(linear(hidden, "global_heads." + shape_.globalFields[g].first + ".")));
        }
        return out;
    }

  private:
    // Scans in order, so the first entry of a name wins; a missing name throws rather than giving
    // zeros.
    const ArtifactEntry& entry(const std::string& name) const {
        for (const ArtifactEntry& e : artifact_.entries)
            if (e.name == name) return e;
        throw std::runtime_error("reference network: no entry " + name);
    }

    // Real value of element i of an entry (float or int8 with row scales).
    double value(const ArtifactEntry& e, std::size_t i) const {
        if (e.dtype == 0) return e.values[i];
        // One scale serves one step of the first dimension, whatever the rank. For dims 16 x 16 x
        // 3 the width is 768 / 16 = 48, so element 50 uses scales[1].
        const std::size_t width = e.quantised.size() / e.dims[0];
        return double(e.quantised[i]) * e.scales[i / width];
    }

    std::vector<double> row(const std::string& name, std::size_t r) const {
        const ArtifactEntry& e = entry(name);
        const std::size_t width = e.dims[1];
        std::vector<double> out(width);
        for (std::size_t c = 0; c < width; ++c) out[c] = value(e, r * width + c);
        return out;
    }

    // Ids outside the table are clamped to its first or last row: with 10 rows, -3 reads row 0 and
    // 12 reads row 9. The table needs at least one row.
    void append(std::vector<double>& target, const std::string& table, std::int32_t id) const {
        const ArtifactEntry& e = entry(table);
        const auto last = static_cast<std::int32_t>(e.dims[0]) - 1;
        const auto values = row(table, static_cast<std::size_t>(std::clamp(id, 0, last)));
        target.insert(target.end(), values.begin(), values.end());
    }

    // The column count is taken from x, not from the entry, so x must be exactly as wide as the
    // stored matrix or the row offsets shift.
    std::vector<double> linear(const std::vector<double>& x, const std::string& prefix) const {
        const ArtifactEntry& w = entry(prefix + "weight");
        const ArtifactEntry& b = entry(prefix + "bias");
        const std::size_t rows = w.dims[0], cols = x.size();
        std::vector<double> out(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            double acc = b.values[r];
            for (std::size_t c = 0; c < cols; ++c) acc += value(w, r * cols + c) * x[c];
            out[r] = acc;
        }
        return out;
    }

    Rows convolution(const Rows& x, const std::string& prefix, int dilation) const {
        const ArtifactEntry& w = entry(prefix + "weight");  // [out][in][tap]
        const ArtifactEntry& b = entry(prefix + "bias");
        const int out = static_cast<int>(w.dims[0]), in = static_cast<int>(w.dims[1]);
        // The padding centres an odd kernel and keeps the length. Width 3 with dilation 2 gives
        // pad 2, so position p reads p - 2, p and p + 2.
        const int width = static_cast<int>(w.dims[2]), pad = width / 2 * dilation;
        const int n = static_cast<int>(x.size());
        Rows y(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(out)));
        for (int p = 0; p < n; ++p) {
            for (int o = 0; o < out; ++o) {
                double acc = b.values[o];
                for (int c = 0; c < in; ++c) {
                    for (int t = 0; t < width; ++t) {
                        const int source = p + t * dilation - pad;
                        // Taps that fall outside the name add nothing, which equals padding with
                        // zeros.
                        if (source >= 0 && source < n)
                            acc +=
                                value(w, (static_cast<std::size_t>(o) * in + c) * width + t) * x[source][c];
                    }
                }
                y[p][o] = acc;
            }
        }
        return y;
    }

    // The variance divides by the channel count, not count - 1, and 1e-5 sits inside the root. A
    // constant row therefore comes out as beta instead of dividing by zero.
    std::vector<double> layerNorm(const std::vector<double>& x, const std::string& prefix) const {
        const auto& gamma = entry(prefix + "weight").values;
        const auto& beta = entry(prefix + "bias").values;
        double mean = 0, variance = 0;
        for (double v : x) mean += v;
        mean /= double(x.size());
        for (double v : x) variance += (v - mean) * (v - mean);
        variance /= double(x.size());
        std::vector<double> out(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            out[i] = (x[i] - mean) / std::sqrt(variance + 1e-5) * gamma[i] + beta[i];
        return out;
    }

    // The exact form through erf, not the tanh approximation, which gives slightly different
    // values.
    static double gelu(double v) { return 0.5 * v * (1.0 + std::erf(v / std::sqrt(2.0))); }

    // Subtracting the maximum makes the largest exponential 1, so nothing overflows and the sum is
    // at least 1: {1000, 1000} gives {0.5, 0.5}. The input must not be empty.
    static std::vector<double> softmax(std::vector<double> x) {
        const double m = *std::max_element(x.begin(), x.end());
        double sum = 0;
        for (double& v : x) sum += (v = std::exp(v - m));
        for (double& v : x) v /= sum;
        return x;
    }

    // Normalisation comes before attention and before the feed-forward step, and the results are
    // added to the unnormalised rows. D must be a multiple of heads, or the trailing channels get
    // no attention.
    void layer(Rows& x, const std::string& prefix) const {
        const std::size_t R = x.size(), D = shape_.tokenChannels;
        const std::size_t heads = static_cast<std::size_t>(shape_.heads), hd = D / heads;
        Rows qkv(R);
        for (std::size_t r = 0; r < R; ++r) {
            const std::vector<double> normal = layerNorm(x[r], prefix + "norm1.");
            const ArtifactEntry& w = entry(prefix + "self_attn.in_proj_weight");
            const ArtifactEntry& b = entry(prefix + "self_attn.in_proj_bias");
            qkv[r].assign(3 * D, 0.0);
            for (std::size_t o = 0; o < 3 * D; ++o) {
                double acc = b.values[o];
                for (std::size_t c = 0; c < D; ++c) acc += value(w, o * D + c) * normal[c];
                qkv[r][o] = acc;
            }
        }
        Rows attended(R, std::vector<double>(D, 0.0));
        for (std::size_t h = 0; h < heads; ++h) {
            for (std::size_t j = 0; j < R; ++j) {
                std::vector<double> scores(R);
                for (std::size_t t = 0; t < R; ++t) {
                    double s = 0;
                    // A projected row holds queries, keys and values in thirds of D. With D = 16
                    // and hd = 4, head 1 and k = 2 use columns 6, 22 and 38.
                    for (std::size_t k = 0; k < hd; ++k) s += qkv[j][h * hd + k] * qkv[t][D + h * hd + k];
                    scores[t] = s / std::sqrt(double(hd));
                }
                // No mask is applied: a row attends to the whole sequence, so summary rows gather
                // from tokens and tokens see the summaries.
                scores = softmax(scores);
                for (std::size_t t = 0; t < R; ++t)
                    for (std::size_t k = 0; k < hd; ++k)
                        attended[j][h * hd + k] += scores[t] * qkv[t][2 * D + h * hd + k];
            }
        }
        // Rows change only now, after attention has been computed for all of them. Here norm2 must
        // see the row with attention already added.
        for (std::size_t r = 0; r < R; ++r) {
            const std::vector<double> projected = linear(attended[r], prefix + "self_attn.out_proj.");
            for (std::size_t d = 0; d < D; ++d) x[r][d] += projected[d];
            std::vector<double> hidden = linear(layerNorm(x[r], prefix + "norm2."), prefix + "linear1.");
            for (double& v : hidden) v = gelu(v);
            const std::vector<double> feedForward = linear(hidden, prefix + "linear2.");
            for (std::size_t d = 0; d < D; ++d) x[r][d] += feedForward[d];
        }
    }

    const ArtifactWriter& artifact_;
    NetworkShape shape_;
};

}  // namespace quorvanite::test
