/*
 * Turns a caught exception into a status code and a message, kept in the parser handle or, without
 * one, in a string per thread.
 */
#include <new>
#include <stdexcept>

#include "api/c_handles.hpp"

namespace quorvanite::capi {

std::string& globalError() noexcept {
    thread_local std::string message;
    return message;
}

std::string& errorTarget(rp_parser* parser) noexcept {
    return parser != nullptr ? parser->lastError : globalError();
}

void setMessage(std::string& target, std::string_view message) noexcept {
    try {
        target.assign(message);
    } catch (...) {
        target.clear();
    }
}

int mapFailure(std::string& target, std::exception_ptr failure) noexcept {
    if (!failure) {
        setMessage(target, "missing exception detail");
        return RP_ERROR_INTERNAL;
    }
    // Rethrowing recovers the exception's type. std::bad_alloc derives from std::exception, so its
    // handler must come first or exhausted memory would be reported as an internal error.
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        setMessage(target, "out of memory");
        return RP_ERROR_OUT_OF_MEMORY;
    } catch (const std::exception& error) {
        setMessage(target, error.what());
        return RP_ERROR_INTERNAL;
    } catch (...) {
        setMessage(target, "unknown internal error");
        return RP_ERROR_INTERNAL;
    }
}

}  // namespace quorvanite::capi
