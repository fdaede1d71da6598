/*
 * Turns library statuses and bad arguments into JavaScript errors that carry a machine-readable
 * `code`. The builders return the error instead of throwing it, so a caller can throw it from a
 * synchronous method or reject a Promise with it.
 */
#include "errors.h"

namespace quorvanite_node {

const char* statusCode(int status) {
    switch (status) {
        case RP_OK: return "RP_OK";
        case RP_ERROR_ARGUMENT: return "RP_ERROR_ARGUMENT";
        case RP_ERROR_MODEL_FILES: return "RP_ERROR_MODEL_FILES";
        case RP_ERROR_MODEL_LOAD: return "RP_ERROR_MODEL_LOAD";
        case RP_ERROR_OUT_OF_MEMORY: return "RP_ERROR_OUT_OF_MEMORY";
        // Statuses without a case above share this name; libraryError still passes the exact
        // number on as `status`.
        default: return "RP_ERROR_INTERNAL";
    }
}

Napi::Error libraryError(Napi::Env env, const LibraryError& failure) {
    const std::string message = failure.message.empty() ? std::string("quorvanite: status ") +
                                                              std::to_string(failure.status)
                                                        : failure.message;
    Napi::Error error = Napi::Error::New(env, message);
    error.Set("code", Napi::String::New(env, statusCode(failure.status)));
    error.Set("status", Napi::Number::New(env, failure.status));
    return error;
}

Napi::TypeError argumentError(Napi::Env env, const char* code, const std::string& message) {
    Napi::TypeError error = Napi::TypeError::New(env, message);
    error.Set("code", Napi::String::New(env, code));
    return error;
}

Napi::RangeError rangeError(Napi::Env env, const std::string& message) {
    Napi::RangeError error = Napi::RangeError::New(env, message);
    error.Set("code", Napi::String::New(env, "ERR_OUT_OF_RANGE"));
    return error;
}

}  // namespace quorvanite_node
