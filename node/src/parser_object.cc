/*
 * Exposes the native parser to JavaScript as the class "Parser". A call converts its arguments,
 * fetches the parser through open(), parses, and builds records from the result before the handle
 * frees it. Library failures arrive as LibraryError and are turned into JavaScript errors within
 * each method, since the guarded wrapper catches only Napi::Error. The asynchronous batch hands
 * its names and a share of the parser to a BatchWorker instead and returns that worker's Promise.
 */
#include "parser_object.h"

#include <new>
#include <utility>

#include "arguments.h"
#include "batch_worker.h"
#include "errors.h"
#include "record_maker.h"

namespace quorvanite_node {

// The method is a template argument, so each wrapped method gets its own callback with the plain
// signature InstanceMethod expects.
template <Napi::Value (ParserObject::*method)(const Napi::CallbackInfo&)>
Napi::Value ParserObject::guarded(const Napi::CallbackInfo& info) {
    try {
        return (this->*method)(info);
    } catch (const Napi::Error& error) {
        try {
            error.ThrowAsJavaScriptException();
        } catch (const Napi::Error&) {
        }
        // An empty value: when an exception is pending, the engine ignores what the callback
        // returns.
        return Napi::Value();
    }
}

Napi::Function ParserObject::define(Napi::Env env) {
    return DefineClass(env, "Parser",
                       {
                           InstanceMethod<&ParserObject::guarded<&ParserObject::parse>>("parse"),
#ifdef QUORVANITE_NODE_HAS_PATHS
                           InstanceMethod<&ParserObject::guarded<&ParserObject::parsePath>>("parsePath"),
#endif
                           InstanceMethod<&ParserObject::guarded<&ParserObject::parseBatchSync>>("parseBatchSync"),
                           InstanceMethod<&ParserObject::guarded<&ParserObject::parseBatch>>("parseBatch"),
                           InstanceMethod<&ParserObject::guarded<&ParserObject::parseAndDiscard>>(
                               "parseAndDiscard"),
                           InstanceMethod<&ParserObject::guarded<&ParserObject::remakeRecord>>("remakeRecord"),
                           InstanceMethod<&ParserObject::close>("close"),
                           InstanceAccessor<&ParserObject::modelDir>("modelDir"),
                       });
}

ParserObject::ParserObject(const Napi::CallbackInfo& info) : Napi::ObjectWrap<ParserObject>(info) {
    // Stored apart from the parser, so the modelDir accessor still answers after close().
    modelDir_ = textArgument(info[0], "\"modelDir\" argument");
    try {
        parser_ = std::make_shared<NativeParser>(modelDir_);
    } catch (const LibraryError& error) {
        throw libraryError(info.Env(), error);
    }
}

const SharedParser& ParserObject::open(Napi::Env env) const {
    // A constructed object always has a parser, because the constructor throws otherwise; null
    // therefore means close() has run.
    if (!parser_) {
        Napi::Error error = Napi::Error::New(env, "the parser is closed");
        error.Set("code", Napi::String::New(env, "ERR_PARSER_CLOSED"));
        throw error;
    }
    return parser_;
}

Napi::Value ParserObject::parse(const Napi::CallbackInfo& info) {
    const std::string name = textArgument(info[0], "\"name\" argument");
    const CallOptions options = optionsArgument(info[1]);
    try {
        // The handle lives to the end of the try block, so the record is complete before the
        // result is freed.
        const ResultHandle result = open(info.Env())->parse(name);
        return RecordMaker(info.Env()).make(result.get(), name, options.origins);
    } catch (const LibraryError& error) {
        throw libraryError(info.Env(), error);
    }
}

#ifdef QUORVANITE_NODE_HAS_PATHS
Napi::Value ParserObject::parsePath(const Napi::CallbackInfo& info) {
    const std::string path = textArgument(info[0], "\"path\" argument");
    const CallOptions options = optionsArgument(info[1]);
    try {
        const ResultHandle result = open(info.Env())->parsePath(path);
        // With kAsGiven the origins' offsets count from the first byte of the path, so leading
        // whitespace is not skipped when they become UTF-16 indexes.
        return RecordMaker(info.Env()).make(result.get(), path, options.origins, Offsets::kAsGiven);
    } catch (const LibraryError& error) {
        throw libraryError(info.Env(), error);
    }
}
#endif

Napi::Value ParserObject::parseBatchSync(const Napi::CallbackInfo& info) {
    const std::vector<std::string> names = namesArgument(info[0]);
    const CallOptions options = optionsArgument(info[1]);
    const SharedParser& parser = open(info.Env());
    // Tested after open(), so an empty list on a closed parser still fails with ERR_PARSER_CLOSED.
    // Otherwise it returns without building the batch handle, which would load the model a second
    // time.
    if (names.empty()) return Napi::Array::New(info.Env());
    try {
        const BatchHandle batch = parser->parseBatch(names, options.threads);
        return batchRecords(info.Env(), batch.get(), names, options.origins);
    } catch (const LibraryError& error) {
        throw libraryError(info.Env(), error);
    }
}

Napi::Value ParserObject::parseBatch(const Napi::CallbackInfo& info) {
    Napi::Env env = info.Env();
    // Bad arguments reject the Promise rather than throw, as async functions do.
    try {
        std::vector<std::string> names = namesArgument(info[0]);
        const CallOptions options = optionsArgument(info[1]);
        const SharedParser& parser = open(env);
        if (names.empty()) {
            // Nothing to parse, so the Promise is settled here without occupying a pool thread.
            auto deferred = Napi::Promise::Deferred::New(env);
            deferred.Resolve(Napi::Array::New(env));
            return deferred.Promise();
        }
        // The constructor takes the shared pointer by value, which gives the worker its own share
        // although `parser` is only a reference to the member. A close() before the batch finishes
        // then cannot pull the model from under it.
        auto* worker = new BatchWorker(env, parser, std::move(names), options);
        // Fetched before Queue(), after which the worker belongs to node-addon-api and is deleted
        // once its completion callback has run.
        Napi::Promise promise = worker->promise();
        worker->Queue();
        return promise;
    } catch (const Napi::Error& error) {
        auto deferred = Napi::Promise::Deferred::New(env);
        deferred.Reject(error.Value());
        return deferred.Promise();
    }
}

// Not part of the package's interface (index.js does not pass it on): the
// benchmark's measure of the library alone. The names are converted first, then
// each is parsed and its result freed.
Napi::Value ParserObject::parseAndDiscard(const Napi::CallbackInfo& info) {
    const std::vector<std::string> names = namesArgument(info[0]);
    try {
        open(info.Env())->parseAndDiscard(names);
    } catch (const LibraryError& error) {
        throw libraryError(info.Env(), error);
    }
    return info.Env().Undefined();
}

// Also for the benchmark only: parses the name once, then builds its record
// count times, so that building a record can be timed apart from the library.
Napi::Value ParserObject::remakeRecord(const Napi::CallbackInfo& info) {
    const std::string name = textArgument(info[0], "\"name\" argument");
    // ToNumber coerces as JavaScript does: "5" counts as 5, and a missing argument becomes NaN and
    // then 0, so the name is parsed but no record is built.
    const uint32_t count = info[1].ToNumber().Uint32Value();
    try {
        const ResultHandle result = open(info.Env())->parse(name);
        RecordMaker maker(info.Env());
        for (uint32_t i = 0; i < count; ++i) {
            // Frees each record's handles before the next one is made; without it a large count
            // would pile them all up until the call returns.
            Napi::HandleScope scope(info.Env());
            maker.make(result.get(), name, false);
        }
    } catch (const LibraryError& error) {
        throw libraryError(info.Env(), error);
    }
    return info.Env().Undefined();
}

Napi::Value ParserObject::close(const Napi::CallbackInfo& info) {
    // Drops only this object's share, so the library handles are freed now or when the last
    // running batch lets go. A second close() finds nothing to drop and does no harm.
    parser_.reset();
    return info.Env().Undefined();
}

Napi::Value ParserObject::modelDir(const Napi::CallbackInfo& info) {
    return Napi::String::New(info.Env(), modelDir_);
}

}  // namespace quorvanite_node
