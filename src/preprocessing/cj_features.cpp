/*
 * Turns a run of code points into a sorted set of 64-bit feature hashes. extract() empties the
 * member vector, has the three append methods add their hashes in turn, then sorts it and drops
 * duplicates, so a feature that occurs twice counts once. The masks choose the n-gram lengths and
 * skip distances; the shape features ignore them. The returned span views the member vector, whose
 * storage the next extract() reuses.
 */
#include "preprocessing/cj_features.hpp"

#include <algorithm>
#include <array>

namespace quorvanite::model::preprocessing {
namespace {

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

constexpr std::uint64_t feedWord(std::uint64_t hash, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        hash ^= (word >> shift) & 0xFFU;
        hash *= kFnvPrime;
    }
    return hash;
}

}  // namespace

std::uint64_t HashedCjFeatures::hash(std::span<const std::uint32_t> symbols) {
    // The symbol count is hashed first, so a 1-gram and a 2-gram that start alike differ from the
    // first bytes on.
    std::uint64_t h = feedWord(kFnvOffsetBasis, static_cast<std::uint32_t>(symbols.size()));
    for (const std::uint32_t symbol : symbols) h = feedWord(h, symbol);
    return h;
}

void HashedCjFeatures::appendContiguous(std::span<const std::uint32_t> s) {
    // Positions 0 and padded - 1 are virtual pads around the run: three code points give padded =
    // 5, hence 5, 4, 3 and 2 grams for n = 1 to 4. An empty run still yields both pads and their
    // pair.
    const std::size_t padded = s.size() + 2;
    const auto paddedAt = [&](std::size_t t) -> std::uint32_t {
        if (t == 0) return cj_symbols::padBefore;
        if (t == padded - 1) return cj_symbols::padAfter;
        return s[t - 1];
    };
    std::array<std::uint32_t, 5> gram{};
    gram[0] = cj_symbols::contiguousTag;
    for (std::size_t n = 1; n <= 4; ++n) {
        if ((contiguousMask_ & (1U << n)) == 0 || padded < n) continue;
        for (std::size_t j = 0; j + n <= padded; ++j) {
            for (std::size_t k = 0; k < n; ++k) gram[k + 1] = paddedAt(j + k);
            hashes_.push_back(hash(std::span(gram.data(), n + 1)));
        }
    }
}

void HashedCjFeatures::appendSkips(std::span<const std::uint32_t> s) {
    constexpr std::array<std::pair<std::size_t, std::uint32_t>, 2> distances = {
        {{2, cj_symbols::skip2Tag}, {3, cj_symbols::skip3Tag}}};
    for (const auto& [d, tag] : distances) {
        // Distance d needs at least d + 1 code points: at d = 2 a run of four gives the pairs (0,
        // 2) and (1, 3).
        if ((skipMask_ & (1U << d)) == 0 || d >= s.size()) continue;
        for (std::size_t i = d; i < s.size(); ++i) {
            const std::array<std::uint32_t, 3> pair = {tag, s[i - d], s[i]};
            hashes_.push_back(hash(pair));
        }
    }
}

void HashedCjFeatures::appendShape(std::span<const std::uint32_t> s) {
    // Lengths from the cap up share one feature: 12 and 30 both hash lengthBase + 12.
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(s.size(), cj_symbols::lengthCap));
    const std::array<std::uint32_t, 2> lengthFeature = {cj_symbols::lengthTag,
                                                        cj_symbols::lengthBase + length};
    const bool repeated = hasRepeatedCodePoint(s);
    hashes_.push_back(hash(lengthFeature));
    if (repeated) {
        const std::array<std::uint32_t, 1> repetition = {cj_symbols::repetitionTag};
        hashes_.push_back(hash(repetition));
    }
}

bool HashedCjFeatures::hasRepeatedCodePoint(std::span<const std::uint32_t> s) {
    // Sorting a copy finds a repeat in N log N for names of any length; the
    // copy borrows the tail of the hash scratch so no other buffer is kept.
    const std::size_t base = hashes_.size();
    hashes_.insert(hashes_.end(), s.begin(), s.end());
    const auto first = hashes_.begin() + static_cast<std::ptrdiff_t>(base);
    std::sort(first, hashes_.end());
    const bool repeated = std::adjacent_find(first, hashes_.end()) != hashes_.end();
    hashes_.resize(base);
    return repeated;
}

std::span<const std::uint64_t> HashedCjFeatures::extract(std::span<const std::uint32_t> s) {
    hashes_.clear();
    // With the default masks a run of L >= 3 makes 6L - 1 hashes before duplicates go. The sort
    // copy in hasRepeatedCodePoint() can still grow the vector for long runs.
    hashes_.reserve(6 * s.size() + 16);
    appendContiguous(s);
    appendSkips(s);
    appendShape(s);
    std::sort(hashes_.begin(), hashes_.end());
    hashes_.erase(std::unique(hashes_.begin(), hashes_.end()), hashes_.end());
    return hashes_;
}

}  // namespace quorvanite::model::preprocessing
