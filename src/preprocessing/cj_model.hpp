// The hashed linear Chinese/Japanese model of chinese_japanese.bin: a table of
// packed signed weights indexed by feature-hash buckets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <span>
#include <vector>

#include "preprocessing/cj_features.hpp"
#include "preprocessing/model_file.hpp"
#include "quorvanite/export.h"

namespace quorvanite::model::preprocessing {

struct CjScore {
    std::int32_t sum = 0;        // summed weights of the distinct buckets
    std::int32_t threshold = 0;  // decision threshold in weight units
    float scale = 1.0F;          // weight units to logits
};

class QUORVANITE_API HashedLinearCjModel {
  public:
    static constexpr std::size_t kHeaderBytes = 36;

    // An empty model: every weight reads 0 until load() succeeds.
    HashedLinearCjModel() = default;
    explicit HashedLinearCjModel(const std::filesystem::path& path);

    // `weights_` points into the file bytes, which every model sharing them
    // holds, so they survive moves and sharing but no plain copy.
    HashedLinearCjModel(HashedLinearCjModel&&) noexcept = default;
    HashedLinearCjModel& operator=(HashedLinearCjModel&&) noexcept = default;
    HashedLinearCjModel(const HashedLinearCjModel&) = delete;
    HashedLinearCjModel& operator=(const HashedLinearCjModel&) = delete;

    // Checks the header and size and uses the weights in place: `data` must
    // outlive the model. On failure the model is left as it was.
    void load(std::span<const std::uint8_t> data);

    // A model that reads the same weights (never copied) with scratch of its
    // own, for another thread.
    HashedLinearCjModel sharingWeights() const;

    std::int16_t weight(std::uint32_t bucket) const;
    CjScore score(std::span<const std::uint32_t> codePoints);

    std::uint64_t modelFileBytes() const { return fileBytes_; }
    std::uint64_t runtimeTableBytes() const { return tableBytes_; }
    std::size_t scratchBytes() const {
        return buckets_.capacity() * sizeof(std::uint32_t) + features_.scratchBytes();
    }
    std::uint32_t hashBuckets() const { return hashBuckets_; }
    std::uint32_t weightBits() const { return weightBits_; }
    std::int32_t threshold() const { return threshold_; }
    float scale() const { return scale_; }

  private:
    std::uint32_t hashBuckets_ = 0;
    std::uint32_t weightBits_ = 0;
    std::int32_t threshold_ = 0;
    float scale_ = 1.0F;
    std::uint64_t fileBytes_ = 0;
    std::shared_ptr<const FileBytes> fileData_;
    const std::uint8_t* weights_ = nullptr;
    std::uint64_t tableBytes_ = 0;
    std::vector<std::uint32_t> buckets_;
    HashedCjFeatures features_;
};

}  // namespace quorvanite::model::preprocessing
