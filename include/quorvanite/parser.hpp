// Parsing one release name at a time, and the process-wide accuracy setting.
#ifndef QUORVANITE_PARSER_HPP
#define QUORVANITE_PARSER_HPP

#include <memory>
#include <string_view>

#include "quorvanite/export.h"
#include "quorvanite/release_info.hpp"
#include "quorvanite/vocabulary.hpp"

namespace quorvanite {

namespace model {
class NameSegmenter;
}

class QUORVANITE_API Parser {
  public:
    // Loads every model file of the directory; throws when any is missing or bad.
    explicit Parser(std::string_view modelDirectory);
    // Reuses the network `shared` loaded and reads only the preprocessing files
    // of the directory, so each thread can have its own parser cheaply.
    Parser(std::string_view modelDirectory, const Parser& shared);

    ~Parser();
    Parser(Parser&&) noexcept;
    Parser& operator=(Parser&&) noexcept;
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Not const: the segmenter's buffers are reused, so one thread at a time.
    ParseResult parse(std::string_view name);

    // Parses a file path ('/' or '\' separated; drive letters and UNC
    // shares too): the file name, with what it lacks filled in from the
    // nearest folders that name a release, a library entry or a season. The
    // record's name is the path, and every origin and analysis span is a
    // byte range of the path as given. The path is only read as text; it is
    // never opened.
    ParseResult parsePath(std::string_view path);

    // Where the kernel dispatch remembers kernels that failed; process-wide.
    static void rememberKernelFailures(std::string_view path);

  private:
    std::unique_ptr<model::NameSegmenter> segmenter_;
};

// Process-wide; set it before parsing starts, never while other threads parse.
QUORVANITE_API void setAccuracy(Accuracy accuracy);
QUORVANITE_API Accuracy accuracy();

}  // namespace quorvanite

#endif  // QUORVANITE_PARSER_HPP
