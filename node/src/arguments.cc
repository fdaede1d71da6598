#include "arguments.h"

#include <cmath>
#include <cstring>

#include "errors.h"

namespace quorvanite_node {
namespace {

std::string received(const Napi::Value& value) {
    switch (value.Type()) {
        case napi_undefined: return "undefined";
        case napi_null: return "null";
        case napi_boolean: return "type boolean";
        case napi_number: return "type number";
        case napi_bigint: return "type bigint";
        case napi_symbol: return "type symbol";
        case napi_function: return "type function";
        default: return value.IsArray() ? "an array" : "an object";
    }
}

}  // namespace

std::string textArgument(const Napi::Value& value, const std::string& what) {
    if (!value.IsString()) {
        throw argumentError(value.Env(), "ERR_INVALID_ARG_TYPE",
                            "The " + what + " must be of type string. Received " + received(value));
    }
    std::string text = value.As<Napi::String>().Utf8Value();
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
        throw argumentError(value.Env(), "ERR_INVALID_ARG_VALUE",
                            "The " + what + " must be a string without null characters");
    }
    return text;
}

std::vector<std::string> namesArgument(const Napi::Value& value) {
    if (!value.IsArray()) {
        throw argumentError(value.Env(), "ERR_INVALID_ARG_TYPE",
                            "The \"names\" argument must be an array of strings. Received " + received(value));
    }
    const Napi::Array array = value.As<Napi::Array>();
    const uint32_t count = array.Length();
    std::vector<std::string> names;
    names.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        names.push_back(textArgument(array.Get(i), "entry names[" + std::to_string(i) + "]"));
    }
    return names;
}

CallOptions optionsArgument(const Napi::Value& value) {
    CallOptions options;
    if (value.IsUndefined() || value.IsNull()) return options;
    if (!value.IsObject() || value.IsArray()) {
        throw argumentError(value.Env(), "ERR_INVALID_ARG_TYPE",
                            "The \"options\" argument must be of type object. Received " + received(value));
    }
    const Napi::Object object = value.As<Napi::Object>();
    options.origins = object.Get("origins").ToBoolean().Value();
    const Napi::Value threads = object.Get("threads");
    if (threads.IsUndefined()) return options;
    if (!threads.IsNumber()) {
        throw argumentError(value.Env(), "ERR_INVALID_ARG_TYPE",
                            "The \"options.threads\" property must be of type number. Received " + received(threads));
    }
    const double count = threads.As<Napi::Number>().DoubleValue();
    if (!(count >= 0 && count <= kMaxThreads) || std::floor(count) != count) {
        throw rangeError(value.Env(), "The \"options.threads\" property must be an integer from 0 to " +
                                          std::to_string(kMaxThreads));
    }
    options.threads = static_cast<int>(count);
    return options;
}

}  // namespace quorvanite_node
