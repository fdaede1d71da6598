// Parsing many names at once on worker threads, results in the caller's order.
#ifndef QUORVANITE_BATCH_HPP
#define QUORVANITE_BATCH_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorvanite/export.h"
#include "quorvanite/release_info.hpp"

namespace quorvanite {

class Parser;

// What the last batch cost. The stage sums add up the analyses' own timings
// over all results, so on several threads they can exceed the wall time.
struct QUORVANITE_API BatchTiming {
    std::size_t names = 0;
    std::int32_t threads = 0;  // 1 when the batch ran on the calling thread
    std::int32_t buckets = 0;  // 1 when the batch ran on the calling thread
    double wallMilliseconds = 0.0;
    double encodeMilliseconds = 0.0;
    double runMilliseconds = 0.0;
    double convolutionMilliseconds = 0.0;
    double matrixMilliseconds = 0.0;
    double attentionMilliseconds = 0.0;
    // Share of the bucketed work that would be padding if every name were
    // padded to the longest name of its bucket.
    double paddingPercent = 0.0;
};

class QUORVANITE_API BatchParser {
  public:
    static constexpr std::int32_t defaultBucketSize = 32;

    // One parser per worker; the first loads the model files, the others share
    // its network. A thread count of 0 or less picks one from the hardware.
    // Throws when the model directory cannot be loaded.
    BatchParser(std::string_view modelDirectory, int threads);

    ~BatchParser();
    BatchParser(BatchParser&&) noexcept;
    BatchParser& operator=(BatchParser&&) noexcept;
    BatchParser(const BatchParser&) = delete;
    BatchParser& operator=(const BatchParser&) = delete;

    std::size_t threads() const;

    // 0 or less restores the default.
    void setBucketSize(int size);
    int bucketSize() const;

    BatchTiming lastTiming() const;

    // One result per name, in the order of `names`. When a parse throws, the
    // others stop, every worker is joined, and the first failure is rethrown.
    // One call at a time per batch parser.
    std::vector<ParseResult> parse(std::span<const std::string> names);

    // The same for file paths, each read as Parser::parsePath reads it.
    std::vector<ParseResult> parsePaths(std::span<const std::string> paths);

    class State;

  private:
    std::vector<ParseResult> parseEach(std::span<const std::string> names,
                                       ParseResult (Parser::*parseOneName)(std::string_view));

    std::unique_ptr<State> state_;
};

}  // namespace quorvanite

#endif  // QUORVANITE_BATCH_HPP
