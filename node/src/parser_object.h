// The native class under the JavaScript Parser: parse, parsePath,
// parseBatchSync, parseBatch (a Promise, parsed off the JavaScript thread) and
// close. Records come back as plain objects (see RecordMaker).
#pragma once

#include <napi.h>

#include "native_parser.h"

namespace quorvanite_node {

class ParserObject : public Napi::ObjectWrap<ParserObject> {
public:
    static Napi::Function define(Napi::Env env);
    explicit ParserObject(const Napi::CallbackInfo& info);

private:
    Napi::Value parse(const Napi::CallbackInfo& info);
#ifdef QUORVANITE_NODE_HAS_PATHS
    Napi::Value parsePath(const Napi::CallbackInfo& info);
#endif
    Napi::Value parseBatchSync(const Napi::CallbackInfo& info);
    Napi::Value parseBatch(const Napi::CallbackInfo& info);
    Napi::Value parseAndDiscard(const Napi::CallbackInfo& info);
    Napi::Value remakeRecord(const Napi::CallbackInfo& info);
    Napi::Value makeMany(const Napi::CallbackInfo& info);
    Napi::Value close(const Napi::CallbackInfo& info);
    Napi::Value modelDir(const Napi::CallbackInfo& info);

    // Runs a method for JavaScript. In a worker thread that is being
    // terminated every call into the engine fails, and so does throwing the
    // failure to JavaScript; node-addon-api would rethrow that from its
    // callback and abort the whole process. Such a call returns nothing.
    template <Napi::Value (ParserObject::*method)(const Napi::CallbackInfo&)>
    Napi::Value guarded(const Napi::CallbackInfo& info);

    // The parser, or an Error with code "ERR_PARSER_CLOSED" after close().
    const SharedParser& open(Napi::Env env) const;

    // Shared with running batches, which keep the model alive after close().
    SharedParser parser_;
    std::string modelDir_;
};

}  // namespace quorvanite_node
