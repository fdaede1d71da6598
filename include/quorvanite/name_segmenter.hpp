// The analysing front of the model: opens a model directory, checks that the
// network speaks the library's vocabularies, and turns release names into
// typed spans and whole-name verdicts.
#ifndef QUORVANITE_NAME_SEGMENTER_HPP
#define QUORVANITE_NAME_SEGMENTER_HPP

#include <memory>
#include <string_view>

#include "quorvanite/analysis.hpp"
#include "quorvanite/export.h"
#include "quorvanite/release_info.hpp"

namespace quorvanite::model {

class QUORVANITE_API NameSegmenter {
  public:
    // Loads the five model files of the directory, and its certainty
    // calibrator when it has one, and checks the network's schema. Throws on
    // any failure; nothing is kept.
    explicit NameSegmenter(std::string_view modelDirectory);
    // Loads only the preprocessing files of the directory and shares the
    // network of `shared`, which must hold one. No schema check: `shared`
    // passed it.
    NameSegmenter(std::string_view modelDirectory, const NameSegmenter& shared);

    ~NameSegmenter();
    NameSegmenter(NameSegmenter&&) noexcept;
    NameSegmenter& operator=(NameSegmenter&&) noexcept;
    NameSegmenter(const NameSegmenter&) = delete;
    NameSegmenter& operator=(const NameSegmenter&) = delete;

    // The empty analysis for a name that cannot be encoded. Not const: the
    // encoder reuses its buffers between calls, so one thread at a time.
    Analysis analyze(std::string_view name);

    // Sets the record's certainty and review flag from the directory's
    // calibrator; without one they stay 0 and false.
    void assess(const Analysis& analysis, ReleaseInfo& info) const;

    // Process-wide file in which the kernel dispatch remembers kernel paths
    // that failed or crashed. Not synchronised: call before parsing starts.
    static void rememberKernelFailures(std::string_view path);

    class Implementation;

  private:
    std::unique_ptr<Implementation> implementation_;
};

}  // namespace quorvanite::model

#endif  // QUORVANITE_NAME_SEGMENTER_HPP
