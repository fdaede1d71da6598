/*
 * Loads a table of packed signed weights and scores runs of code points against it. load() checks
 * a 36-byte little-endian header and the exact payload size, then points weights_ at the bytes
 * behind the header without copying them. score() hashes the run, maps each hash to a bucket,
 * drops repeated buckets and sums their weights; the sum comes back with the threshold and scale
 * still unapplied. Scoring writes to scratch members, so threads need a model each, which
 * sharingWeights() provides over the same table.
 */
#include "preprocessing/cj_model.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

#include "preprocessing/model_file.hpp"

namespace quorvanite::model::preprocessing {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'C', 'J', 'H', 'S', 'M', '1', 0, 0};

std::uint32_t u32At(std::span<const std::uint8_t> data, std::size_t position) {
    return static_cast<std::uint32_t>(data[position]) | static_cast<std::uint32_t>(data[position + 1]) << 8 |
           static_cast<std::uint32_t>(data[position + 2]) << 16 |
           static_cast<std::uint32_t>(data[position + 3]) << 24;
}

}  // namespace

HashedLinearCjModel::HashedLinearCjModel(const std::filesystem::path& path) {
    FileBytes data;
    switch (readWholeFile(path, data)) {
        case FileReadStatus::cannotOpen:
            throw std::runtime_error("cannot open CJ linear model " + path.native());
        case FileReadStatus::readError:
            throw std::runtime_error("cannot read CJ linear model " + path.native());
        case FileReadStatus::ok:
            break;
    }
    load(data.bytes());
    // The weights point into `data`'s buffer, which moving keeps in place.
    fileData_ = std::make_shared<const FileBytes>(std::move(data));
}

// The shared fileData_ keeps the table alive after the source model is gone. It is null when the
// source was filled through load() alone; the caller's bytes must then outlive the new model too.
HashedLinearCjModel HashedLinearCjModel::sharingWeights() const {
    HashedLinearCjModel shared;
    shared.hashBuckets_ = hashBuckets_;
    shared.weightBits_ = weightBits_;
    shared.threshold_ = threshold_;
    shared.scale_ = scale_;
    shared.fileBytes_ = fileBytes_;
    shared.fileData_ = fileData_;
    shared.weights_ = weights_;
    shared.tableBytes_ = tableBytes_;
    shared.features_ = HashedCjFeatures(features_.contiguousMask(), features_.skipMask());
    return shared;
}

void HashedLinearCjModel::load(std::span<const std::uint8_t> data) {
    if (data.size() < kHeaderBytes || !std::equal(kMagic.begin(), kMagic.end(), data.begin()))
        throw std::runtime_error("invalid CJ linear model magic");
    const std::uint32_t version = u32At(data, 8);
    const std::uint32_t hashBuckets = u32At(data, 12);
    const std::uint32_t contiguousMask = u32At(data, 16);
    const std::uint32_t skipMask = u32At(data, 20);
    const std::uint32_t weightBits = u32At(data, 24);
    const auto threshold = static_cast<std::int32_t>(u32At(data, 28));
    const float scale = std::bit_cast<float>(u32At(data, 32));

    // A power of two lets score() pick a bucket with a mask instead of a division;
    // has_single_bit() also refuses 0.
    if (version != 1 || !std::has_single_bit(hashBuckets) ||
        (weightBits != 4 && weightBits != 8 && weightBits != 16))
        throw std::runtime_error("unsupported CJ linear model header");
    // Rounded up to whole bytes and computed in 64 bits, as 16 bits times 2^31 buckets overflows
    // 32. For example, 1024 buckets of 4 bits take 512 bytes, so the file must be 548 bytes long.
    const std::uint64_t tableBytes = (std::uint64_t{weightBits} * hashBuckets + 7) / 8;
    if (data.size() != kHeaderBytes + tableBytes)
        throw std::runtime_error("CJ linear model payload has the wrong size");

    // Members change only from here on, after the last check that can throw.
    hashBuckets_ = hashBuckets;
    weightBits_ = weightBits;
    threshold_ = threshold;
    scale_ = scale;
    features_.configure(contiguousMask, skipMask);
    tableBytes_ = tableBytes;
    weights_ = data.data() + kHeaderBytes;
    fileBytes_ = data.size();
}

std::int16_t HashedLinearCjModel::weight(std::uint32_t bucket) const {
    // Covers the empty model, whose table pointer is null, as well as buckets past the end.
    if (weights_ == nullptr || bucket >= hashBuckets_) return 0;
    switch (weightBits_) {
        case 16:
            return static_cast<std::int16_t>(
                static_cast<std::uint16_t>(weights_[2 * std::size_t{bucket}]) |
                static_cast<std::uint16_t>(weights_[2 * std::size_t{bucket} + 1] << 8));
        case 8:
            return static_cast<std::int8_t>(weights_[bucket]);
        default: {
            // Two weights share a byte, the even bucket in the low half, each in two's complement:
            // 0xF3 holds 3 for bucket 0 and 15 - 16 = -1 for bucket 1.
            const std::uint8_t byte = weights_[bucket / 2];
            const int nibble = (bucket % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
            return static_cast<std::int16_t>(nibble >= 8 ? nibble - 16 : nibble);
        }
    }
}

CjScore HashedLinearCjModel::score(std::span<const std::uint32_t> codePoints) {
    const auto hashes = features_.extract(codePoints);
    buckets_.clear();
    buckets_.reserve(hashes.size());
    // With 1024 buckets the mask is 1023, which keeps the low 10 bits of the hash. An empty model
    // sends every hash to bucket 0, where weight() gives 0.
    const std::uint32_t mask = hashBuckets_ == 0 ? 0 : hashBuckets_ - 1;
    for (const std::uint64_t h : hashes) buckets_.push_back(static_cast<std::uint32_t>(h) & mask);
    std::sort(buckets_.begin(), buckets_.end());
    // Distinct hashes can meet in one bucket after masking, so extract()'s own removal of
    // duplicates is not enough to count each bucket once.
    buckets_.erase(std::unique(buckets_.begin(), buckets_.end()), buckets_.end());
    // Saturated rather than wrapped for spans far longer than any name holds.
    std::int64_t sum = 0;
    for (const std::uint32_t bucket : buckets_) sum += weight(bucket);
    sum = std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX);
    return {static_cast<std::int32_t>(sum), threshold_, scale_};
}

}  // namespace quorvanite::model::preprocessing
