// `quorvanite bench FILE`: parsing speed over a file of names, per kernel
// path and accuracy, on one thread and through the batch parser, with the
// split of time between encoding, the network and the mapping.
#pragma once

#include <string>
#include <vector>

namespace quorvanite::cli {

struct BenchOptions {
    std::string modelDirectory;
    std::string file;
    double seconds = 2.0;            // least time of each measurement
    std::vector<int> threads{1, 2};  // batch parser thread counts
};

void runBench(const BenchOptions& options);

}  // namespace quorvanite::cli
