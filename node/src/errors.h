// JavaScript errors for the library's failures and for bad arguments.
#pragma once

#include <napi.h>

#include "native_parser.h"

namespace quorvanite_node {

// The name of a status code as the C header spells it ("RP_ERROR_MODEL_FILES").
const char* statusCode(int status);

// An Error with the library's message, `code` (statusCode) and `status` (the number).
Napi::Error libraryError(Napi::Env env, const LibraryError& failure);

// A TypeError with a Node-style `code` ("ERR_INVALID_ARG_TYPE", "ERR_INVALID_ARG_VALUE").
Napi::TypeError argumentError(Napi::Env env, const char* code, const std::string& message);

// A RangeError with code "ERR_OUT_OF_RANGE".
Napi::RangeError rangeError(Napi::Env env, const std::string& message);

}  // namespace quorvanite_node
