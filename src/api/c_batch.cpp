// The C interface's batch functions over the parser handle's batch parser.
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/c_handles.hpp"

namespace {

using quorvanite::capi::errorTarget;
using quorvanite::capi::mapFailure;
using quorvanite::capi::setMessage;

// The batch functions of names and of paths differ only in the reading.
int parseBatch(rp_parser* parser, const char* const* names, size_t count, rp_batch** out, bool paths) {
    // A null array is accepted when the count is 0; that call succeeds with an empty batch.
    if (parser == nullptr || out == nullptr || (count != 0 && names == nullptr)) {
        setMessage(errorTarget(parser), "parser, output pointer, and non-empty input array are required");
        return RP_ERROR_ARGUMENT;
    }
    *out = nullptr;
    try {
        auto batch = std::make_unique<rp_batch>();
        // An empty input skips this block, so it never builds the batch parser.
        if (count != 0) {
            std::vector<std::string> copies;
            copies.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                // Every name is checked and copied before parsing starts, so a single null entry
                // fails the whole call and leaves the output null.
                if (names[i] == nullptr) {
                    setMessage(parser->lastError, "batch contains a null name");
                    return RP_ERROR_ARGUMENT;
                }
                copies.emplace_back(names[i], std::strlen(names[i]));
            }
            // Built on the first non-empty batch and kept in the handle, so later batches reuse
            // it. A parser already installed by rp_set_batch_threads is left alone.
            if (!parser->batch)
                parser->batch = std::make_unique<quorvanite::BatchParser>(parser->modelDirectory, 0);
            std::vector<quorvanite::ParseResult> parsed =
                paths ? parser->batch->parsePaths(copies) : parser->batch->parse(copies);
            // Sized once, before the handle is released: rp_batch_at gives out addresses of these
            // elements, and a later resize could move them.
            batch->results.resize(parsed.size());
            for (size_t i = 0; i < parsed.size(); ++i) batch->results[i].value = std::move(parsed[i]);
        }
        *out = batch.release();
        parser->lastError.clear();
        return RP_OK;
    } catch (...) {
        return mapFailure(parser->lastError, std::current_exception());
    }
}

}  // namespace

extern "C" {

int rp_parse_batch(rp_parser* parser, const char* const* names, size_t count, rp_batch** out) {
    return parseBatch(parser, names, count, out, false);
}

int rp_parse_path_batch(rp_parser* parser, const char* const* paths, size_t count, rp_batch** out) {
    return parseBatch(parser, paths, count, out, true);
}


size_t rp_batch_size(const rp_batch* batch) {
    return batch != nullptr ? batch->results.size() : 0;
}

// The pointer is borrowed from the batch. It must not go to rp_result_free, and it ends with
// rp_batch_free.
const rp_result* rp_batch_at(const rp_batch* batch, size_t index) {
    if (batch == nullptr || index >= batch->results.size()) return nullptr;
    return &batch->results[index];
}

void rp_batch_free(rp_batch* batch) {
    delete batch;
}

int rp_set_batch_threads(rp_parser* parser, int threads) {
    if (parser == nullptr || threads < 0) {
        setMessage(errorTarget(parser), "parser is required and threads must be >= 0");
        return RP_ERROR_ARGUMENT;
    }
    try {
        // The replacement is built before the old one is dropped, so if construction throws, the
        // handle keeps its previous batch parser.
        auto rebuilt = std::make_unique<quorvanite::BatchParser>(parser->modelDirectory, threads);
        parser->batch = std::move(rebuilt);
        parser->lastError.clear();
        return RP_OK;
    } catch (...) {
        return mapFailure(parser->lastError, std::current_exception());
    }
}

}  // extern "C"
