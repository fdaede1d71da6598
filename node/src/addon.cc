// Module entry: checks the library's interface version and exports the
// Parser class, the process-wide accuracy setting and useFactories, through
// which index.js hands over the functions that shape the records.
#include <napi.h>

#include <quorvanite/quorvanite.h>

#include "arguments.h"
#include "errors.h"
#include "parser_object.h"
#include "record_maker.h"

namespace quorvanite_node {
namespace {

// A missing argument arrives as undefined, which textArgument refuses with a TypeError before the
// mode is looked at.
Napi::Value setAccuracy(const Napi::CallbackInfo& info) {
    const std::string mode = textArgument(info[0], "\"accuracy\" argument");
    // The comparison is exact, so "Fast" or an empty string is refused. The throw comes before
    // rp_set_accuracy, which leaves the current setting as it was.
    if (mode != "exact" && mode != "fast") {
        throw argumentError(info.Env(), "ERR_INVALID_ARG_VALUE",
                            "The \"accuracy\" argument must be \"exact\" or \"fast\". Received \"" + mode + "\"");
    }
    // The numbers match the Accuracy enumeration: 0 is exact, 1 is fast.
    rp_set_accuracy(mode == "fast" ? 1 : 0);
    return info.Env().Undefined();
}

Napi::Value getAccuracy(const Napi::CallbackInfo& info) {
    // Any value other than 1 is reported as "exact".
    return Napi::String::New(info.Env(), rp_get_accuracy() == 1 ? "fast" : "exact");
}

}  // namespace
}  // namespace quorvanite_node

namespace {

Napi::Object initModule(Napi::Env env, Napi::Object exports) {
    using namespace quorvanite_node;
    // RP_ABI_VERSION is fixed when the addon is compiled, while rp_abi_version() asks the library
    // actually loaded. The check stays ahead of the exports, so a mismatch makes loading the
    // module fail instead of handing out functions built for another interface.
    if (rp_abi_version() != RP_ABI_VERSION) {
        throw Napi::Error::New(env, "libquorvanite speaks version " + std::to_string(rp_abi_version()) +
                                        " of the C interface; this addon was built for version " +
                                        std::to_string(RP_ABI_VERSION));
    }
    exports.Set("Parser", ParserObject::define(env));
    exports.Set("useFactories", Napi::Function::New<RecordMaker::useFactories>(env, "useFactories"));
    exports.Set("setAccuracy", Napi::Function::New<setAccuracy>(env, "setAccuracy"));
    exports.Set("getAccuracy", Napi::Function::New<getAccuracy>(env, "getAccuracy"));
    exports.Set("abiVersion", Napi::Number::New(env, rp_abi_version()));
#ifdef QUORVANITE_NODE_HAS_PATHS
    // Both branches set the property, so JavaScript reads true or false and never undefined.
    exports.Set("hasParsePath", Napi::Boolean::New(env, true));
#else
    exports.Set("hasParsePath", Napi::Boolean::New(env, false));
#endif
    return exports;
}

}  // namespace

NODE_API_MODULE(quorvanite, initModule)
