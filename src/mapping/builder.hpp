// Appends origin records to the release record being built.
#pragma once

#include <string>
#include <string_view>

#include "quorvanite/analysis.hpp"
#include "quorvanite/release_info.hpp"

namespace quorvanite::model {

class Builder {
  public:
    explicit Builder(ReleaseInfo& info) : info_(info) {}

    // A span origin: offsets and confidence from the span, the given text, and
    // unresolved when the value is empty. Recorded even for an empty value.
    void record(Field field, std::string value, const SegmentedSpan& span, std::string_view text);

    // A whole-name verdict origin; nothing is recorded for an empty label.
    void verdict(Field field, const SegmentedField& verdict);

  private:
    ReleaseInfo& info_;
};

// A span that the mapping found itself by scanning the name rather than one
// the segmenter typed; such origins carry confidence 1.
SegmentedSpan scannedSpan(std::size_t begin, std::size_t end);

}  // namespace quorvanite::model
