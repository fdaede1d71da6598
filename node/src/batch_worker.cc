#include "batch_worker.h"

#include <new>
#include <utility>

#include "errors.h"
#include "record.h"

namespace quorvanite_node {

Napi::Array batchArray(Napi::Env env, const rp_batch* batch, const std::vector<std::string>& names, bool origins) {
    const size_t count = rp_batch_size(batch);
    Napi::Array list = Napi::Array::New(env, count);
    for (size_t i = 0; i < count; ++i) {
        list.Set(static_cast<uint32_t>(i), recordObject(env, rp_batch_at(batch, i), names[i], origins));
    }
    return list;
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
    Napi::Env env = Env();
    Napi::HandleScope scope(env);
    if (failure_) {
        deferred_.Reject(libraryError(env, *failure_).Value());
        return;
    }
    try {
        deferred_.Resolve(batchArray(env, batch_.get(), names_, options_.origins));
    } catch (const Napi::Error& error) {
        deferred_.Reject(error.Value());
    }
    batch_.reset();
}

}  // namespace quorvanite_node
