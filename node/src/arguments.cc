/*
 * Turns JavaScript values into C++ strings and call options, throwing a JavaScript error at the
 * first value that does not fit. Single names and array entries go through the same check, which
 * tests the type, copies the text as UTF-8 and then looks for null characters. The callers differ
 * only in how they name the argument in the message. Nothing is kept between calls.
 */
#include "arguments.h"

#include <cmath>
#include <cstring>

#include "errors.h"

namespace quorvanite_node {
namespace {

// Completes the "Received ..." part of a type error. Arrays have no type of their own in Node-API
// and arrive as objects, so the default case tells them apart.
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

// The text of a string value as UTF-8. Names are short: most fit the buffer,
// and one call then both measures and copies.
std::string utf8(const Napi::Value& value) {
    char buffer[1024];
    size_t length = 0;
    const napi_status status = napi_get_value_string_utf8(value.Env(), value, buffer, sizeof buffer, &length);
    if (status != napi_ok) throw Napi::Error::New(value.Env());
    // A cut text ends at most 4 bytes short of the buffer (the last character
    // is left out whole).
    if (length + 4 < sizeof buffer - 1) return std::string(buffer, length);
    return value.As<Napi::String>().Utf8Value();
}

// describe() names the argument in an error message; it is called only then.
template <typename Describe>
std::string checkedText(const Napi::Value& value, Describe describe) {
    if (!value.IsString()) {
        throw argumentError(value.Env(), "ERR_INVALID_ARG_TYPE",
                            "The " + describe() + " must be of type string. Received " + received(value));
    }
    std::string text = utf8(value);
    // The search covers the whole stored size, because a C string function would stop at the very
    // character being looked for.
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
        throw argumentError(value.Env(), "ERR_INVALID_ARG_VALUE",
                            "The " + describe() + " must be a string without null characters");
    }
    return text;
}

}  // namespace

std::string textArgument(const Napi::Value& value, const char* what) {
    return checkedText(value, [what] { return std::string(what); });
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
        // A hole in the array reads as undefined and fails the type check, giving for example "The
        // entry names[2] must be of type string. Received undefined".
        names.push_back(checkedText(array.Get(i), [i] { return "entry names[" + std::to_string(i) + "]"; }));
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
    // Follows JavaScript truthiness: a missing property gives false, while 1 or any non-empty
    // string gives true.
    options.origins = object.Get("origins").ToBoolean().Value();
    const Napi::Value threads = object.Get("threads");
    // Only undefined keeps the default of 0; null goes on to the type check and is refused.
    if (threads.IsUndefined()) return options;
    if (!threads.IsNumber()) {
        throw argumentError(value.Env(), "ERR_INVALID_ARG_TYPE",
                            "The \"options.threads\" property must be of type number. Received " + received(threads));
    }
    const double count = threads.As<Napi::Number>().DoubleValue();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. 2.5 passes the range but differs from its floor of 2. What remains is a whole number
    // from 0 to 256, so the cast to int loses nothing.
    if (!(count >= 0 && count <= kMaxThreads) || std::floor(count) != count) {
        throw rangeError(value.Env(), "The \"options.threads\" property must be an integer from 0 to " +
                                          std::to_string(kMaxThreads));
    }
    options.threads = static_cast<int>(count);
    return options;
}

}  // namespace quorvanite_node
