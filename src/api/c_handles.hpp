// What the C interface's opaque handles hold, and how its functions turn a
// failure into a status code and a message. Nothing here may throw.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "quorvanite/parser.hpp"
#include "quorvanite/quorvanite.h"
#include "quorvanite/release_info.hpp"

struct rp_parser {
    std::string modelDirectory;  // as given, for parsers built later over it
    std::string lastError;       // empty after a successful call
    std::unique_ptr<quorvanite::Parser> parser;
};

struct rp_result {
    quorvanite::ParseResult value;
};

namespace quorvanite::capi {

// The calling thread's message for calls that have no parser to report to.
std::string& globalError() noexcept;

// Where a call's message goes: the parser's last error, else the thread's.
std::string& errorTarget(rp_parser* parser) noexcept;

// Replaces the message; should copying run out of memory, the message is
// left empty rather than letting the failure escape.
void setMessage(std::string& target, std::string_view message) noexcept;

// Classifies a caught failure: RP_ERROR_OUT_OF_MEMORY for exhausted memory,
// else RP_ERROR_INTERNAL, writing the matching message to `target`.
int mapFailure(std::string& target, std::exception_ptr failure) noexcept;

}  // namespace quorvanite::capi
