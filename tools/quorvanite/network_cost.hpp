// How many multiply-accumulates the network spends on a name, counted from
// the shapes of the weight artifact: int8 products (convolutions, linear
// layers, heads) apart from the float attention products.
#pragma once

#include <cstdint>
#include <string>

namespace quorvanite::cli {

struct NameCost {
    std::int64_t int8 = 0;       // through the int8 kernels
    std::int64_t attention = 0;  // scores and weighted sums, in float
};

class NetworkCost {
  public:
    // Reads the shapes of `segmenter.bin`; throws when it cannot be loaded.
    explicit NetworkCost(const std::string& segmenterFile);

    // For a name of `bags` expanded character bags and `tokens` tokens.
    NameCost of(std::int64_t bags, std::int64_t tokens) const;

  private:
    std::int64_t perBag_ = 0;      // character convolutions
    std::int64_t perToken_ = 0;    // projection, boundary and type heads
    std::int64_t perRow_ = 0;      // transformer layers, per row of tokens and summary
    std::int64_t perSummary_ = 0;  // global trunk, per summary row
    std::int64_t once_ = 0;        // global heads
    std::int64_t summaryRows_ = 0;
    std::int64_t tokenChannels_ = 0;
    std::int64_t layers_ = 0;
};

}  // namespace quorvanite::cli
