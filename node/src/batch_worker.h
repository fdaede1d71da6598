// One parseBatch call: the names are parsed on the library's batch workers,
// started from a libuv pool thread, and packed there; the Promise settles on
// the JavaScript thread with the packed records in the order given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <napi.h>

#include "arguments.h"
#include "native_parser.h"
#include "record_packer.h"

namespace quorvanite_node {

class BatchWorker : public Napi::AsyncWorker {
public:
    BatchWorker(Napi::Env env, SharedParser parser, std::vector<std::string> names, CallOptions options);
    Napi::Promise promise() const { return deferred_.Promise(); }

protected:
    void Execute() override;
    void OnOK() override;
    void OnWorkComplete(Napi::Env env, napi_status status) override;

private:
    Napi::Promise::Deferred deferred_;
    SharedParser parser_;
    std::vector<std::string> names_;
    CallOptions options_;
    RecordPacker packer_;
    std::optional<LibraryError> failure_;
};

// Packs every record of a batch, in order.
void packBatch(RecordPacker& packer, const rp_batch* batch, const std::vector<std::string>& names, bool origins);

}  // namespace quorvanite_node
