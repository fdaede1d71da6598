/*
 * Runs parses on two library handles and turns failing statuses into LibraryError exceptions. The
 * single-name handle is made in the constructor, so a model that cannot be loaded fails there,
 * while the batch handle waits for the first batch. The batch handle, its thread count and the
 * parse itself are all used under one mutex.
 */
#include "native_parser.h"

#include <utility>

namespace quorvanite_node {
namespace {

rp_parser* newParser(const std::string& modelDir) {
    rp_parser* parser = nullptr;
    const int status = rp_parser_new(modelDir.c_str(), &parser);
    // The global message is per thread, so it is read here, on the thread
    // that failed.
    if (status != RP_OK) throw LibraryError{status, rp_global_error_message()};
    return parser;
}

void check(int status, const rp_parser* parser) {
    // The message is copied into the exception's string, so it no longer depends on the handle.
    if (status != RP_OK) throw LibraryError{status, rp_last_error_message(parser)};
}

}  // namespace

NativeParser::NativeParser(std::string modelDir) : modelDir_(std::move(modelDir)) {
    single_ = newParser(modelDir_);
}

NativeParser::~NativeParser() {
    rp_parser_free(batch_);
    rp_parser_free(single_);
}

ResultHandle NativeParser::parse(const std::string& name) {
    rp_result* result = nullptr;
    check(rp_parse(single_, name.c_str(), &result), single_);
    return ResultHandle(result);
}

void NativeParser::parseAndDiscard(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        rp_result* result = nullptr;
        check(rp_parse(single_, name.c_str(), &result), single_);
        rp_result_free(result);
    }
}

#ifdef QUORVANITE_NODE_HAS_PATHS
ResultHandle NativeParser::parsePath(const std::string& path) {
    rp_result* result = nullptr;
    check(rp_parse_path(single_, path.c_str(), &result), single_);
    return ResultHandle(result);
}
#endif

void NativeParser::prepareBatch(int threads) {
    if (!batch_) batch_ = newParser(modelDir_);
    if (threads == batchThreads_) return;
    // The first batch builds the automatic workers by itself; anything else
    // rebuilds them (which loads the model again), so the count is kept.
    if (!(threads == 0 && batchThreads_ == -1)) check(rp_set_batch_threads(batch_, threads), batch_);
    // Recorded only after success: if the library refuses a count, the old one stays and the next
    // call tries again. Counts 0, 0, 4, 0 in turn set the workers explicitly only for the 4 and
    // the last 0.
    batchThreads_ = threads;
}

BatchHandle NativeParser::parseBatch(const std::vector<std::string>& names, int threads) {
    std::vector<const char*> pointers;
    pointers.reserve(names.size());
    for (const std::string& name : names) pointers.push_back(name.c_str());

    // Held until the status is checked, so the error message read from batch_ belongs to this
    // batch and not to a later one.
    std::lock_guard<std::mutex> lock(batchMutex_);
    prepareBatch(threads);
    rp_batch* batch = nullptr;
    check(rp_parse_batch(batch_, pointers.data(), pointers.size(), &batch), batch_);
    return BatchHandle(batch);
}

}  // namespace quorvanite_node
