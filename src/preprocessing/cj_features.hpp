// Hashed features of a run of Chinese/Japanese characters: character n-grams,
// skip pairs and two shape features, each hashed with 64-bit FNV-1a.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quorvanite/export.h"

namespace quorvanite::model::preprocessing {

// Symbols above the Unicode range that frame and tag the features.
namespace cj_symbols {
constexpr std::uint32_t padBefore = 0x110000;
constexpr std::uint32_t padAfter = 0x110001;
constexpr std::uint32_t contiguousTag = 0x110002;
constexpr std::uint32_t skip2Tag = 0x110003;
constexpr std::uint32_t skip3Tag = 0x110004;
constexpr std::uint32_t lengthTag = 0x110005;
constexpr std::uint32_t repetitionTag = 0x110006;
constexpr std::uint32_t lengthBase = 0x120000;
constexpr std::uint32_t lengthCap = 12;
}  // namespace cj_symbols

class QUORVANITE_API HashedCjFeatures {
  public:
    static constexpr std::uint32_t kDefaultContiguousMask = 30;  // n-grams of length 1 to 4
    static constexpr std::uint32_t kDefaultSkipMask = 12;        // skip pairs at distance 2 and 3

    explicit HashedCjFeatures(std::uint32_t contiguousMask = kDefaultContiguousMask,
                              std::uint32_t skipMask = kDefaultSkipMask)
        : contiguousMask_(contiguousMask), skipMask_(skipMask) {}

    void configure(std::uint32_t contiguousMask, std::uint32_t skipMask) {
        contiguousMask_ = contiguousMask;
        skipMask_ = skipMask;
    }

    static std::uint64_t hash(std::span<const std::uint32_t> symbols);

    void appendContiguous(std::span<const std::uint32_t> codePoints);
    void appendSkips(std::span<const std::uint32_t> codePoints);
    void appendShape(std::span<const std::uint32_t> codePoints);

    // The sorted, duplicate-free feature hashes; valid until the next call.
    std::span<const std::uint64_t> extract(std::span<const std::uint32_t> codePoints);

    std::size_t scratchBytes() const { return hashes_.capacity() * sizeof(std::uint64_t); }
    std::uint32_t contiguousMask() const { return contiguousMask_; }
    std::uint32_t skipMask() const { return skipMask_; }

  private:
    bool hasRepeatedCodePoint(std::span<const std::uint32_t> codePoints);

    std::uint32_t contiguousMask_;
    std::uint32_t skipMask_;
    std::vector<std::uint64_t> hashes_;
};

}  // namespace quorvanite::model::preprocessing
