// The segmenter's weight artifact (RPSEG2, version 3) held in memory: named
// float, per-row int8 and text entries, loaded and checked once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quorvanite/export.h"

namespace quorvanite::model {

// One entry of the artifact. Exactly one of values, quantised (with scales)
// or text is filled, which tells the entry's kind; it owns its payload.
struct QUORVANITE_API Tensor {
    std::vector<std::int64_t> shape;
    std::vector<float> values;
    std::vector<std::int8_t> quantised;
    std::vector<float> scales;
    std::string text;

    // Product of the shape, 0 for an empty shape. A product past the 64-bit
    // range (possible for text entries, whose dims are never checked)
    // saturates at the largest value instead of overflowing.
    std::int64_t count() const;
    // count() / shape[0] when shape[0] > 0, else 0.
    std::int64_t rowWidth() const;
};

// A loaded artifact. Copies share one immutable store.
class QUORVANITE_API Weights {
  public:
    struct Storage {
        std::map<std::string, Tensor, std::less<>> tensors;
        std::vector<std::string> names;  // file order
    };

    Weights() = default;

    static Weights load(const std::string& path);

    bool has(std::string_view name) const;
    const std::vector<std::string>& names() const;
    const Tensor& tensor(std::string_view name) const;
    const std::string& text(std::string_view name) const;
    float scalar(std::string_view name) const;

  private:
    explicit Weights(std::shared_ptr<const Storage> storage) : storage_(std::move(storage)) {}

    std::shared_ptr<const Storage> storage_;
};

}  // namespace quorvanite::model
