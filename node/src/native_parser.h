// The library's handles behind one JavaScript Parser.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <quorvanite/quorvanite.h>

namespace quorvanite_node {

// A failure the library reported: its status code and its message.
struct LibraryError {
    int status;
    std::string message;
};

struct ResultFree {
    void operator()(rp_result* result) const { rp_result_free(result); }
};
struct BatchFree {
    void operator()(rp_batch* batch) const { rp_batch_free(batch); }
};
using ResultHandle = std::unique_ptr<rp_result, ResultFree>;
using BatchHandle = std::unique_ptr<rp_batch, BatchFree>;

// Two parser handles over one model directory. The library lets a handle serve
// one thread at a time, and a batch runs off the JavaScript thread: so single
// names go through one handle, used only on the JavaScript thread, and batches
// through a second one, built on first use and taken in turn under a mutex.
// Results own their data and outlive both handles.
class NativeParser {
public:
    // Loads the model; throws LibraryError.
    explicit NativeParser(std::string modelDir);
    ~NativeParser();
    NativeParser(const NativeParser&) = delete;
    NativeParser& operator=(const NativeParser&) = delete;

    // JavaScript thread only. Throws LibraryError.
    ResultHandle parse(const std::string& name);
#ifdef QUORVANITE_NODE_HAS_PATHS
    ResultHandle parsePath(const std::string& path);
#endif

    // The library alone, for the benchmark: parses and frees each name on the
    // single-name handle, so that what a record costs on top can be told.
    void parseAndDiscard(const std::vector<std::string>& names);

    // Any thread; concurrent calls take turns. threads 0 is the library's
    // automatic count. Throws LibraryError.
    BatchHandle parseBatch(const std::vector<std::string>& names, int threads);

private:
    void prepareBatch(int threads);

    std::string modelDir_;
    rp_parser* single_ = nullptr;
    std::mutex batchMutex_;
    rp_parser* batch_ = nullptr;
    int batchThreads_ = -1;  // thread count the batch workers were built with; -1 before the first batch
};

using SharedParser = std::shared_ptr<NativeParser>;

}  // namespace quorvanite_node
