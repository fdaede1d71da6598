// quorvanite: parses release names from the command line or standard input
// and writes one JSON object per name; also shows the network's analysis and
// encoded input, and measures parsing speed.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "bench_command.hpp"
#include "encode_lines.hpp"
#include "network/stage_timing.hpp"
#include "model_location.hpp"
#include "parse_command.hpp"
#include "quorvanite/parser.hpp"

namespace {

using namespace quorvanite;

struct Common {
    std::string model;
    std::optional<Accuracy> accuracy;
};

void addCommonOptions(CLI::App& command, Common& common) {
    command.add_option("--model", common.model,
                       "model directory (default: $QUORVANITE_MODEL_DIR, then the installed model)");
    command
        .add_option_function<std::string>(
            "--accuracy",
            [&common](const std::string& value) {
                common.accuracy = value == "fast" ? Accuracy::fast : Accuracy::exact;
            },
            "arithmetic of the network: exact or fast")
        ->check(CLI::IsMember({"exact", "fast"}));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Parses release names into structured records."};
    app.require_subcommand(1);
    Common common;
    addCommonOptions(app, common);
    app.fallthrough();

    cli::ParseOptions parse;
    int parseThreads = -1;
    CLI::App* parseCommand = app.add_subcommand("parse", "one JSON record per name");
    // The names are the subcommand's leftover arguments, not a positional
    // option: CLI11 reads an option value that starts with "[" and ends with
    // "]" as a list, and names such as "[Group] Show - 01 [1080p]" do both.
    parseCommand->footer("NAMES: names to parse (default: one per line on standard input)");
    parseCommand->add_flag("--origins", parse.origins, "add where every value came from");
    std::string parseFormat = "record";
    parseCommand
        ->add_option("--format", parseFormat,
                     "record (the default) or guessit (guessit's keys and spellings)")
        ->check(CLI::IsMember({"record", "guessit"}));
    parseCommand->add_flag("--paths", parse.paths,
                           "read each name as a file path and fill in from its folders");
    parseCommand->add_option("--threads", parseThreads, "parse on N worker threads (0: automatic)")
        ->check(CLI::NonNegativeNumber);

    cli::ParseOptions analyze;
    analyze.analysis = true;
    int analyzeThreads = -1;
    CLI::App* analyzeCommand = app.add_subcommand("analyze", "the network's spans and verdicts per name");
    analyzeCommand->footer("NAMES: names to analyse (default: one per line on standard input)");
    analyzeCommand->add_option("--threads", analyzeThreads, "analyse on N worker threads (0: automatic)")
        ->check(CLI::NonNegativeNumber);

    bool bags = false;
    CLI::App* encodeCommand =
        app.add_subcommand("encode", "the network's encoded input per name (standard input)");
    encodeCommand->add_flag("--bags", bags, "add every character's expanded token bag");

    cli::BenchOptions bench;
    CLI::App* benchCommand = app.add_subcommand("bench", "parsing speed over a file of names");
    benchCommand->add_option("file", bench.file, "names, one per line (or JSON lines with a \"name\")")
        ->required()
        ->check(CLI::ExistingFile);
    benchCommand->add_option("--seconds", bench.seconds, "least time of each measurement")
        ->check(CLI::PositiveNumber);
    benchCommand->add_option("--threads", bench.threads, "thread counts of the batch measurements")
        ->delimiter(',');

    // Leftover arguments fall through to the top: they are the names of parse
    // and analyze, and an error anywhere else.
    app.allow_extras();
    CLI11_PARSE(app, argc, argv);
    std::vector<std::string> leftovers = app.remaining();
    for (auto [command, options] : {std::pair{parseCommand, &parse}, std::pair{analyzeCommand, &analyze}}) {
        if (command->parsed()) options->names = std::move(leftovers);
    }
    // An option nobody knows is an error, not a name; after "--" every
    // argument is a name.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto marker = std::find(arguments.begin(), arguments.end(), "--");
    for (const std::string& name : parse.names.empty() ? analyze.names : parse.names) {
        const bool afterMarker = std::find(marker, arguments.end(), name) != arguments.end();
        if (name.size() > 1 && name[0] == '-' && !afterMarker) leftovers.push_back(name);
    }
    if (!leftovers.empty()) return app.exit(CLI::ExtrasError(leftovers));

    try {
        const std::string model = cli::findModelDirectory(common.model);
        // The accuracy is process-wide and set before anything is parsed.
        if (common.accuracy) setAccuracy(*common.accuracy);
        if (parseCommand->parsed() || analyzeCommand->parsed()) {
            cli::ParseOptions& options = parseCommand->parsed() ? parse : analyze;
            const int threads = parseCommand->parsed() ? parseThreads : analyzeThreads;
            options.modelDirectory = model;
            if (threads >= 0) options.threads = threads;
            if (parseCommand->parsed()) options.guessit = parseFormat == "guessit";
            // Nothing here reports stage timings: the clock stays unread.
            model::setBatchStageTimings(false);
            cli::runParse(options);
        } else if (encodeCommand->parsed()) {
            tools::encodeLines({model, bags, "quorvanite encode"}, STDIN_FILENO);
        } else if (benchCommand->parsed()) {
            bench.modelDirectory = model;
            cli::runBench(bench);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvanite: %s\n", error.what());
        return 1;
    }
}
