// How a batch is cut into buckets and handed to worker threads. Kept apart
// from the parsers so that the scheduling can be driven with any parse
// function.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorvanite/release_info.hpp"

namespace quorvanite::batch {

// Input positions ordered by byte length, longest first; names of equal
// length keep their input order.
std::vector<std::size_t> longestFirst(std::span<const std::string> names);

// Buckets needed for `names` names; a size below 1 counts as 1.
std::size_t bucketCount(std::size_t names, int bucketSize);

// How much of the bucketed work is padding, in percent: every name of a bucket
// counted at the length of the bucket's first (longest) name, against the
// names' own lengths. 0 when there is no work at all.
double paddingPercent(std::span<const std::string> names, std::span<const std::size_t> order, int bucketSize);

// Parses one name on the given worker; worker w is only ever called from one
// thread at a time.
using ParseOne = std::function<ParseResult(std::size_t worker, std::string_view name)>;

// Runs `workers` joining threads over the buckets of `order`, each taking the
// next bucket from a shared counter, and moves every result into `results` at
// its input position (`results` must hold one slot per name). The first
// failure stops the other workers before their next name and is rethrown once
// all have been joined; `results` is then left partly filled.
void runBuckets(std::span<const std::string> names, std::span<const std::size_t> order, int bucketSize,
                std::size_t workers, const ParseOne& parse, std::vector<ParseResult>& results);

}  // namespace quorvanite::batch
