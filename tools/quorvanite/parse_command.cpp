#include "parse_command.hpp"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "guessit_json.hpp"
#include "line_reader.hpp"
#include "ordered_lines.hpp"
#include "output.hpp"
#include "progress.hpp"
#include "quorvanite/parser.hpp"
#include "quorvanite/text/unicode.hpp"
#include "record_json.hpp"

namespace quorvanite::cli {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;

// Worker threads for --threads N; 0 picks the count as the batch parser
// does: one up to three hardware threads (the calling program and the system
// keep the others busy), half of them beyond.
std::size_t workerCount(int requested) {
    if (requested > 0) return static_cast<std::size_t>(requested);
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    return hardware <= 3 ? 1 : hardware / 2;
}

// One name's line.
void appendLine(std::string& out, const ParseOptions& options, Parser& parser, std::string_view name) {
    // A blank line stands for no name: it keeps its place in the output, but
    // what the network guesses for no text is left out.
    const ParseResult result = text::trimmed(name).empty() ? ParseResult{}
                               : options.paths             ? parser.parsePath(name)
                                                           : parser.parse(name);
    if (options.analysis)
        appendAnalysisJson(out, name, result);
    else if (options.guessit)
        appendJsonLine(out, guessitJson(result.info));
    else
        appendRecordJson(out, name, result, options.origins);
}

// Parses the names in input order and writes their lines to standard
// output: on the calling thread, or on worker threads that each have their
// own parser over one shared network.
class Writer {
  public:
    explicit Writer(const ParseOptions& options)
        : options_(options), first_(std::make_unique<Parser>(options.modelDirectory)) {
        const std::size_t workers = options.threads ? workerCount(*options.threads) : 1;
        if (workers == 1) return;
        // The first worker takes the parser that loaded the network; the
        // others build theirs over it on their own threads, reading only the
        // preprocessing files, while the first already parses.
        parsers_.resize(workers);
        parsers_[0] = std::move(first_);
        lines_ = std::make_unique<OrderedLines>(
            workers,
            [this](std::size_t worker) {
                if (worker != 0)
                    parsers_[worker] = std::make_unique<Parser>(options_.modelDirectory, *parsers_[0]);
            },
            [this](std::size_t worker, std::string_view name, std::string& out) {
                appendLine(out, options_, *parsers_[worker], name);
            });
    }

    void add(std::string_view name) {
        if (lines_) {
            lines_->add(name, out_);
            progress_.update(lines_->collected());
        } else {
            appendLine(out_, options_, *first_, name);
            progress_.update(++done_);
        }
        if (out_.size() >= kFlushBytes) tools::writeStandardOutput(out_);
    }

    // Writes the lines of every name added so far.
    void flush() {
        if (lines_) {
            lines_->finish(out_);
            progress_.update(lines_->collected());
        }
        tools::writeStandardOutput(out_);
    }

  private:
    const ParseOptions& options_;
    std::unique_ptr<Parser> first_;                 // without worker threads
    std::vector<std::unique_ptr<Parser>> parsers_;  // one per worker
    std::unique_ptr<OrderedLines> lines_;           // with worker threads only
    Progress progress_;
    std::string out_;
    std::size_t done_ = 0;
};

}  // namespace

void runParse(const ParseOptions& options) {
    Writer writer(options);
    if (!options.names.empty()) {
        for (const std::string& name : options.names) writer.add(name);
        writer.flush();
        return;
    }

    // Whatever has been read is answered before the reader waits for more,
    // so a caller can send one name at a time and read its line back.
    tools::LineReader reader(STDIN_FILENO, [&] { writer.flush(); });
    std::string_view line;
    while (reader.next(line)) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        writer.add(line);
    }
    writer.flush();
}

}  // namespace quorvanite::cli
