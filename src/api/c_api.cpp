// The C interface's lifecycle and parsing functions. Each wraps its work so
// that no exception crosses into the caller.
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "api/c_handles.hpp"

namespace {

using quorvanite::capi::errorTarget;
using quorvanite::capi::globalError;
using quorvanite::capi::mapFailure;
using quorvanite::capi::setMessage;

// Each name must be a regular file directly inside the model directory. The check loops over this
// array, so a name added here becomes required for every new parser.
constexpr const char* modelFiles[] = {"segmenter.bin", "character_map.bin", "chinese_japanese.bin",
                                      "transliteration_japanese.bin", "transliteration_chinese.bin"};

// Follows symbolic links; a status query that fails for any reason but a
// missing entry throws and is reported as an internal failure.
bool holdsEveryModelFile(std::string_view directory) {
    // Going through char8_t makes the path constructor read the bytes as UTF-8; from plain char it
    // would use the platform's narrow encoding, which on Windows need not be UTF-8.
    const std::u8string_view utf8(reinterpret_cast<const char8_t*>(directory.data()), directory.size());
    const std::filesystem::path base(utf8);
    for (const char* file : modelFiles) {
        if (!std::filesystem::is_regular_file(std::filesystem::status(base / file))) return false;
    }
    return true;
}

// rp_parse and rp_parse_path: one text through one of the parser's readings.
int parseOne(rp_parser* parser, const char* text, rp_result** out,
             quorvanite::ParseResult (quorvanite::Parser::*read)(std::string_view), const char* missing) {
    // Runs before anything is written through `out`. With a null parser the message goes to the
    // calling thread's error instead.
    if (parser == nullptr || text == nullptr || out == nullptr) {
        setMessage(errorTarget(parser), missing);
        return RP_ERROR_ARGUMENT;
    }
    *out = nullptr;
    // The result stays owned by the unique_ptr until parsing has succeeded, so a throwing parser
    // leaks nothing and the caller's pointer remains null.
    try {
        auto result = std::make_unique<rp_result>();
        // Calls whichever member function the caller passed, parse or parsePath, on the handle's
        // parser.
        result->value = (parser->parser.get()->*read)(std::string_view(text, std::strlen(text)));
        parser->lastError.clear();
        *out = result.release();
        return RP_OK;
    } catch (...) {
        return mapFailure(parser->lastError, std::current_exception());
    }
}

}  // namespace

extern "C" {

int rp_abi_version(void) {
    return RP_ABI_VERSION;
}

int rp_abi_minor_version(void) {
    return RP_ABI_MINOR_VERSION;
}

int rp_parser_new(const char* model_directory, rp_parser** out) {
    if (out == nullptr) return RP_ERROR_ARGUMENT;
    *out = nullptr;
    // An empty directory must be refused here: joined with a file name it gives just that name,
    // which would be looked up in the working directory.
    if (model_directory == nullptr || *model_directory == '\0') {
        setMessage(globalError(), "model directory is required");
        return RP_ERROR_ARGUMENT;
    }
    try {
        if (!holdsEveryModelFile(model_directory)) {
            setMessage(globalError(), "model directory does not contain all four required model files");
            return RP_ERROR_MODEL_FILES;
        }
        auto handle = std::make_unique<rp_parser>();
        handle->modelDirectory = model_directory;
        // The inner handler gives failures of the Parser constructor their own status. Anything
        // thrown outside it, such as a failed status query, reaches mapFailure below.
        try {
            handle->parser = std::make_unique<quorvanite::Parser>(handle->modelDirectory);
        } catch (const std::exception& error) {
            setMessage(globalError(), error.what());
            return RP_ERROR_MODEL_LOAD;
        }
        *out = handle.release();
        globalError().clear();
        return RP_OK;
    } catch (...) {
        return mapFailure(globalError(), std::current_exception());
    }
}

void rp_parser_free(rp_parser* parser) {
    // Deleting null does nothing, so a null handle is accepted.
    delete parser;
}

// The text belongs to the handle; a later call that sets or clears the message may invalidate the
// pointer, so copy it to keep it.
const char* rp_last_error_message(const rp_parser* parser) {
    return parser != nullptr ? parser->lastError.c_str() : "invalid parser";
}

// The message is kept per thread, so ask on the thread whose call failed.
const char* rp_global_error_message(void) {
    return globalError().c_str();
}

// Takes no parser, so the choice is not tied to one handle: 1 selects fast, 0 selects exact.
int rp_set_accuracy(int accuracy) {
    if (accuracy != 0 && accuracy != 1) {
        setMessage(globalError(), "invalid accuracy value");
        return RP_ERROR_ARGUMENT;
    }
    try {
        quorvanite::setAccuracy(accuracy == 1 ? quorvanite::Accuracy::fast : quorvanite::Accuracy::exact);
        return RP_OK;
    } catch (...) {
        return mapFailure(globalError(), std::current_exception());
    }
}

int rp_get_accuracy(void) {
    try {
        return quorvanite::accuracy() == quorvanite::Accuracy::fast ? 1 : 0;
    } catch (...) {
        // A failure reads the same as exact accuracy and leaves no message.
        return 0;
    }
}

int rp_parse(rp_parser* parser, const char* name, rp_result** out) {
    return parseOne(parser, name, out, &quorvanite::Parser::parse, "parser, name, and output pointer are required");
}

int rp_parse_path(rp_parser* parser, const char* path, rp_result** out) {
    return parseOne(parser, path, out, &quorvanite::Parser::parsePath,
                    "parser, path, and output pointer are required");
}

void rp_result_free(rp_result* result) {
    delete result;
}

}  // extern "C"
