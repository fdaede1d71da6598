// One parseBatch call: the names are parsed on the library's batch workers,
// started from a libuv pool thread; the Promise settles on the JavaScript
// thread, which turns the results into records, in the order given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <napi.h>

#include "arguments.h"
#include "native_parser.h"
#include "record_maker.h"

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
    BatchHandle batch_;
    std::optional<LibraryError> failure_;
};

// The records of a batch, in order.
Napi::Array batchRecords(Napi::Env env, const rp_batch* batch, const std::vector<std::string>& names, bool origins);

}  // namespace quorvanite_node
