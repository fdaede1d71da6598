/*
 * Splits the network's products into groups that repeat at the same rate, then scales each group
 * by what one name contains. The constructor walks the weight tensors once and sums their sizes by
 * name prefix. of() multiplies those sums by the counts it is given and reads no file, so one
 * object can serve many names.
 */
#include "network_cost.hpp"

#include <algorithm>
#include <string_view>

#include "network/weights.hpp"

namespace quorvanite::cli {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

NetworkCost::NetworkCost(const std::string& segmenterFile) {
    const model::Weights weights = model::Weights::load(segmenterFile);
    for (const std::string& name : weights.names()) {
        const model::Tensor& tensor = weights.tensor(name);
        const bool product =
            endsWith(name, "weight") && (tensor.shape.size() == 2 || tensor.shape.size() == 3);
        if (!product) continue;
        const std::int64_t macs = tensor.count();
        if (startsWith(name, "char_trunk.") && tensor.shape.size() == 3) {
            perBag_ += macs;
        } else if (startsWith(name, "token_trunk.encoder.layers.")) {
            if (!endsWith(name, "norm1.weight") && !endsWith(name, "norm2.weight")) perRow_ += macs;
            // This matrix occurs once per attention layer, so it also serves to count the layers;
            // its second dimension is the channel width.
            if (endsWith(name, "in_proj_weight")) {
                ++layers_;
                tokenChannels_ = tensor.shape[1];
            }
        } else if (name == "token_trunk.project.weight" || startsWith(name, "split_head.") ||
                   startsWith(name, "type_head.")) {
            perToken_ += macs;
        } else if (startsWith(name, "global_trunk.")) {
            perSummary_ += macs;
        } else if (startsWith(name, "global_heads.")) {
            once_ += macs;
        } else if (name == "token_trunk.summary") {
            summaryRows_ = tensor.shape[0];
        }
    }
}

NameCost NetworkCost::of(std::int64_t bags, std::int64_t tokens) const {
    const std::int64_t rows = std::max<std::int64_t>(1, tokens) + summaryRows_;
    NameCost cost;
    cost.int8 = bags * perBag_ + tokens * perToken_ + rows * perRow_ + summaryRows_ * perSummary_ + once_;
    // Scoring each row against each row takes rows * rows * channels products, and the weighted
    // sums take as many again, hence the 2. With 2 layers, 10 rows and 64 channels that is 2 * 10
    // * 10 * 64 * 2 = 25600.
    cost.attention = layers_ * rows * rows * tokenChannels_ * 2;
    return cost;
}

}  // namespace quorvanite::cli
