#include "batch_worker.h"

#include <new>
#include <utility>

#include "errors.h"

namespace quorvanite_node {

Napi::Array batchRecords(Napi::Env env, const rp_batch* batch, const std::vector<std::string>& names, bool origins) {
    const size_t count = rp_batch_size(batch);
    Napi::Array records = Napi::Array::New(env, count);
    RecordMaker maker(env);
    for (size_t i = 0; i < count; ++i) {
        Napi::HandleScope scope(env);  // a record's values are garbage once it is in the array
        records.Set(static_cast<uint32_t>(i), maker.make(rp_batch_at(batch, i), names[i], origins));
    }
    return records;
}

BatchWorker::BatchWorker(Napi::Env env, SharedParser parser, std::vector<std::string> names, CallOptions options)
    : Napi::AsyncWorker(env, "quorvanite.parseBatch"),
      deferred_(Napi::Promise::Deferred::New(env)),
      parser_(std::move(parser)),
      names_(std::move(names)),
      options_(options) {}

void BatchWorker::Execute() {
    // Runs on a pool thread: nothing may throw past here.
    try {
        batch_ = parser_->parseBatch(names_, options_.threads);
    } catch (const LibraryError& error) {
        failure_ = error;
    } catch (const std::bad_alloc&) {
        failure_ = LibraryError{RP_ERROR_OUT_OF_MEMORY, "out of memory"};
    } catch (const std::exception& error) {
        failure_ = LibraryError{RP_ERROR_INTERNAL, error.what()};
    }
}

void BatchWorker::OnOK() {
    // A worker thread that is being terminated still completes its pending
    // work, but no JavaScript can run in it any more: every call below then
    // throws, and the results are dropped, since nobody is left to take them.
    // Nothing may leave this callback as an exception.
    try {
        Napi::Env env = Env();
        Napi::HandleScope scope(env);
        if (failure_) {
            deferred_.Reject(libraryError(env, *failure_).Value());
            return;
        }
        try {
            deferred_.Resolve(batchRecords(env, batch_.get(), names_, options_.origins));
        } catch (const Napi::Error& error) {
            deferred_.Reject(error.Value());
        }
    } catch (const Napi::Error&) {
    } catch (const std::exception&) {
    }
}

void BatchWorker::OnWorkComplete(Napi::Env env, napi_status status) {
    // In a worker thread that is being terminated even the handle scope that
    // the base class opens before OnOK fails, and node-addon-api reports that
    // by throwing. This is a libuv callback: an exception leaving it would
    // abort the process, so the results are dropped and the worker freed.
    try {
        Napi::AsyncWorker::OnWorkComplete(env, status);
    } catch (...) {
        Destroy();
    }
}

}  // namespace quorvanite_node
