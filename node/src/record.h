// A parsed result as a plain JavaScript object.
#pragma once

#include <string>

#include <napi.h>

#include <quorvanite/quorvanite.h>

namespace quorvanite_node {

// Copies everything out of the result (which may be freed afterwards). name is
// the UTF-8 text that was parsed: origins' offsets are turned from bytes of the
// trimmed name into UTF-16 indexes of that text, as JavaScript counts them.
Napi::Object recordObject(Napi::Env env, const rp_result* result, const std::string& name, bool withOrigins);

}  // namespace quorvanite_node
