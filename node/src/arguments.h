// Reading and checking the arguments that JavaScript passes in. Every check
// throws a JavaScript error (TypeError or RangeError) before the library is
// called, so nothing the caller passes reaches it unchecked.
#pragma once

#include <string>
#include <vector>

#include <napi.h>

namespace quorvanite_node {

struct CallOptions {
    bool origins = false;
    int threads = 0;  // 0: the library's automatic count
};

// The largest thread count a batch may ask for: every worker holds a parser
// of its own.
inline constexpr int kMaxThreads = 256;

// A name as UTF-8. Not a string: TypeError ERR_INVALID_ARG_TYPE. A NUL
// character: TypeError ERR_INVALID_ARG_VALUE, since the C interface takes
// NUL-terminated text and would parse only the part before it.
std::string textArgument(const Napi::Value& value, const char* what);

// An array of names. Not an array, or an entry that is not a valid name:
// the errors of textArgument, naming the entry's index.
std::vector<std::string> namesArgument(const Napi::Value& value);

// { origins, threads }; undefined and null give the defaults.
CallOptions optionsArgument(const Napi::Value& value);

}  // namespace quorvanite_node
