// Turns the library's results into JavaScript records. The record's shape is
// an object literal in lib/records.js (makeRecord), handed over once at load
// time; each record is one call of it, with the texts as arguments and the
// numbers written into two typed arrays shared with it. V8 builds a literal of
// known shape in one step, where defining the properties one by one from
// native code (even with the keys made once) cost about twenty times as much
// in a trial: the runtime, not the keys, was the cost.
#pragma once

#include <cstdint>
#include <string>

#include <napi.h>

#include <quorvanite/quorvanite.h>

namespace quorvanite_node {

// How the library counts origin offsets: into the name after trimming its
// whitespace (rp_parse), or into the text as given (rp_parse_path).
enum class Offsets { kTrimmed, kAsGiven };

class RecordMaker {
public:
    // Keeps lib/records.js's makeRecord and makeOrigin for this environment
    // (the main thread and every worker thread load the addon anew).
    static Napi::Value useFactories(const Napi::CallbackInfo& info);

    // Values that every record uses, made once per maker.
    struct Constants {
        napi_env env;
        napi_value null;
        napi_value undefined;
        napi_value empty;  // ''
    };

    // Throws a JavaScript Error when useFactories has not been called.
    explicit RecordMaker(Napi::Env env);

    // The record of one result. text is the UTF-8 text that was parsed:
    // origins' byte offsets become UTF-16 indexes of it, as JavaScript counts.
    Napi::Value make(const rp_result* result, const std::string& text, bool withOrigins,
                     Offsets offsets = Offsets::kTrimmed);

private:
    napi_value origins(const rp_result* result, const std::string& text, Offsets offsets);

    Constants constants_{};
    Napi::Function record_;
    Napi::Function origin_;
    int32_t* integers_ = nullptr;
    double* decimals_ = nullptr;
};

}  // namespace quorvanite_node
