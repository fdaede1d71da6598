#include "parse_command.hpp"

#include <unistd.h>

#include <future>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "guessit_json.hpp"
#include "line_reader.hpp"
#include "output.hpp"
#include "progress.hpp"
#include "quorvanite/batch.hpp"
#include "quorvanite/parser.hpp"
#include "quorvanite/text/unicode.hpp"
#include "record_json.hpp"

namespace quorvanite::cli {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
constexpr std::size_t kNamesPerWorker = 256;

// One parser on the calling thread, or a batch parser with its workers.
class Engine {
  public:
    explicit Engine(const ParseOptions& options) : paths_(options.paths) {
        if (options.threads) {
            batch_ = std::make_unique<BatchParser>(options.modelDirectory, *options.threads);
        } else {
            single_ = std::make_unique<Parser>(options.modelDirectory);
        }
    }

    std::size_t workers() const { return batch_ ? batch_->threads() : 1; }

    std::vector<ParseResult> parse(std::span<const std::string> names) {
        if (batch_) return paths_ ? batch_->parsePaths(names) : batch_->parse(names);
        std::vector<ParseResult> results;
        results.reserve(names.size());
        for (const std::string& name : names)
            results.push_back(paths_ ? single_->parsePath(name) : single_->parse(name));
        return results;
    }

  private:
    bool paths_;
    std::unique_ptr<Parser> single_;
    std::unique_ptr<BatchParser> batch_;
};

class Writer {
  public:
    Writer(const ParseOptions& options, Engine& engine) : options_(options), engine_(engine) {}

    // Parses the pending names; their lines are written in order. With
    // worker threads the batch is parsed in the background while the lines
    // of the batch before it are written and more names are read.
    void drain(std::vector<std::string>& pending) {
        if (pending.empty()) return;
        if (engine_.workers() == 1 && !inFlight_.valid()) {
            write(pending, engine_.parse(pending));
            pending.clear();
            return;
        }
        // The batch in flight reads its names until it is done.
        std::vector<ParseResult> previous = inFlight_.valid() ? inFlight_.get() : std::vector<ParseResult>{};
        std::vector<std::string> previousNames = std::move(parsingNames_);
        parsingNames_ = std::move(pending);
        pending.clear();
        const std::span<const std::string> names(parsingNames_);
        inFlight_ = std::async(std::launch::async, [this, names] { return engine_.parse(names); });
        write(previousNames, previous);
    }

    // Writes whatever is still being parsed, then the output so far.
    void flush() {
        if (inFlight_.valid()) {
            const std::vector<ParseResult> results = inFlight_.get();
            write(parsingNames_, results);
            parsingNames_.clear();
        }
        tools::writeStandardOutput(out_);
    }

  private:
    void write(const std::vector<std::string>& names, const std::vector<ParseResult>& results) {
        const ParseResult nothing;
        for (std::size_t i = 0; i < results.size(); ++i) {
            // A blank line stands for no name: it keeps its place in the
            // output, but what the network guesses for no text is left out.
            const ParseResult& result = text::trimmed(names[i]).empty() ? nothing : results[i];
            if (options_.analysis)
                appendAnalysisJson(out_, names[i], result);
            else if (options_.guessit)
                appendJsonLine(out_, guessitJson(result.info));
            else
                appendRecordJson(out_, names[i], result, options_.origins);
            if (out_.size() >= kFlushBytes) tools::writeStandardOutput(out_);
        }
        done_ += results.size();
        progress_.update(done_);
    }

    const ParseOptions& options_;
    Engine& engine_;
    Progress progress_;
    std::string out_;
    std::size_t done_ = 0;
    std::vector<std::string> parsingNames_;  // the names of the batch in flight
    std::future<std::vector<ParseResult>> inFlight_;
};

}  // namespace

void runParse(const ParseOptions& options) {
    Engine engine(options);
    Writer writer(options, engine);
    std::vector<std::string> pending;
    if (!options.names.empty()) {
        const std::size_t chunk = kNamesPerWorker * engine.workers();
        for (const std::string& name : options.names) {
            pending.push_back(name);
            if (pending.size() >= chunk) writer.drain(pending);
        }
        writer.drain(pending);
        writer.flush();
        return;
    }

    // Whatever has been read is answered before the reader waits for more,
    // so a caller can send one name at a time and read its line back.
    tools::LineReader reader(STDIN_FILENO, [&] {
        writer.drain(pending);
        writer.flush();
    });
    const std::size_t chunk = kNamesPerWorker * engine.workers();
    std::string_view line;
    while (reader.next(line)) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pending.emplace_back(line);
        if (pending.size() >= chunk) writer.drain(pending);
    }
    writer.drain(pending);
    writer.flush();
}

}  // namespace quorvanite::cli
