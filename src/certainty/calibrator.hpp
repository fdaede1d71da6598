// The certainty calibrator of a model directory (certainty.bin): a logistic
// score over the parse's features, a monotone table that turns the score
// into a probability measured on names the network never saw, the review
// threshold, and optional tables that do the same for origin confidences.
//
// File layout, little-endian:
//   "QVCERTTY"  u32 version (1)  u32 feature count
//   u64 identity of the segmenter.bin it was fitted with (FNV-1a 64 of its bytes)
//   f32 review threshold  f32 intercept  f32 weight[feature count]
//   u32 knots (2 to 1024)  f32 score[knots] (increasing)  f32 probability[knots]
//   u32 origin tables (0 to 64), each: u8 field  u32 knots  f32 confidence[knots]
//       (increasing, within 0 to 1)  f32 probability[knots]
// Probabilities lie within 0 to 1 and never fall as the score rises; the file
// ends right after the last table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "certainty/features.hpp"
#include "quorvanite/release_info.hpp"

namespace quorvanite::certainty {

inline constexpr char kFileName[] = "certainty.bin";

// FNV-1a 64 of a file's bytes: cheap, and enough to tell two network files apart.
std::uint64_t identityOf(std::span<const std::uint8_t> bytes);

// A piecewise-linear monotone map, flat beyond its end knots.
struct MonotoneTable {
    std::vector<float> x;
    std::vector<float> y;
    float operator()(float value) const;
};

class Calibrator {
  public:
    // Throws std::runtime_error naming what is wrong with the bytes.
    static Calibrator parse(std::span<const std::uint8_t> bytes);

    // The directory's calibrator, or nothing when it has no certainty.bin.
    // Throws when the file is damaged or was fitted on another network than
    // the directory's segmenter.bin.
    static std::optional<Calibrator> loadFrom(const std::filesystem::path& directory);

    std::uint64_t segmenterIdentity() const { return segmenterIdentity_; }
    float threshold() const { return threshold_; }

    float certainty(const Features& features) const;

    // Sets the record's certainty and review flag, and calibrates the
    // confidences of the origins whose field has a table.
    void assess(const Analysis& analysis, ReleaseInfo& info) const;

  private:
    std::uint64_t segmenterIdentity_ = 0;
    float threshold_ = 0.0f;
    float intercept_ = 0.0f;
    Features weights_{};
    MonotoneTable probability_;
    std::vector<std::pair<Field, MonotoneTable>> originTables_;
};

}  // namespace quorvanite::certainty
