// Worst-case cost per name: hostile shapes (thousands of tiny tokens, markers
// repeated, long brackets, long CJK runs, one endless token ...) at 1, 4 and
// 16 KiB, and at 64 KiB, past the longest name the network accepts, against the median real name of the labelled corpora, on every
// kernel path. Prints microseconds per name (CPU time of the parsing thread,
// the least of several parses), the ratio to the median real name, and the peak resident growth of one parse on a fresh thread (its
// scratch) with its ratio to the same for the median real name. Last, one
// hostile name in a batch of 10,000 real names against the batch alone.
//
//   hostile_bench [--model DIR] [--corpora DIR] [--paths scalar,avx2,...] [--no-batch]
//
// Each kernel path runs in a child process of its own, since the dispatch
// reads QUORVANITE_SEGMENTER_KERNEL once per process. Not a test: the
// numbers vary with the machine and its load (the batch's are wall-clock).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quorvanite/batch.hpp"
#include "quorvanite/parser.hpp"

namespace {

struct Options {
    std::string model = "models/default";
    std::string corpora = "../shared/corpora";
    std::vector<std::string> paths = {"avx512vnni", "avx2vnni", "avx2", "scalar"};
    bool batch = true;
};

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

std::vector<std::string> corporaNames(const std::string& directory) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == ".jsonl") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> names;
    for (const auto& file : files) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) names.push_back(nlohmann::json::parse(line).at("name").get<std::string>());
    }
    return names;
}

// `unit` repeated and cut to `bytes` at a code point boundary.
std::string repeated(const std::string& unit, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += unit;
    std::size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}

std::string nestedBrackets(std::size_t bytes) {
    const std::string half = repeated("[", bytes / 2);
    return half + repeated("]", bytes - half.size());
}

struct Shape {
    const char* name;
    std::function<std::string(std::size_t)> make;
};

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> list = {
        {"one-letter tokens", [](std::size_t b) { return repeated("a ", b); }},
        {"a. repeated", [](std::size_t b) { return repeated("a.", b); }},
        {"a1 repeated", [](std::size_t b) { return repeated("a1", b); }},
        {"S01E01. repeated", [](std::size_t b) { return repeated("S01E01.", b); }},
        {"1080p. repeated", [](std::size_t b) { return repeated("1080p.", b); }},
        {"x264-GRP repeated", [](std::size_t b) { return repeated("x264-GRP.", b); }},
        {"[a] repeated", [](std::size_t b) { return repeated("[a] ", b); }},
        {"nested brackets", nestedBrackets},
        {"CJK run", [](std::size_t b) { return repeated("\xE9\x80\xB2\xE6\x92\x83\xE3\x81\xAE\xE5\xB7\xA8", b); }},
        {"kana run", [](std::size_t b) { return repeated("\xE3\x81\x8B\xE3\x82\xB7", b); }},
        {"Cyrillic words", [](std::size_t b) { return repeated("\xD0\xB0\xD0\xB1 ", b); }},
        {"single token", [](std::size_t b) { return repeated("a", b); }},
        {"digits", [](std::size_t b) { return repeated("1", b); }},
        {"separators", [](std::size_t b) { return repeated(".", b); }},
        {"title then dots", [](std::size_t b) { return "The.Show.S01E02.1080p-GRP" + repeated(".", b - 25); }},
        {"dates", [](std::size_t b) { return repeated("2020.01.02.", b); }},
        {"season words", [](std::size_t b) { return repeated("Season 1 Episode 2 ", b); }},
    };
    return list;
}

double threadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The least of `runs` parses, in CPU time of the calling thread: on a loaded
// machine the time the thread waits for a core would swamp the ratios.
double microsOf(quorvanite::Parser& parser, const std::string& name, int runs) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const double start = threadCpuMicros();
        const quorvanite::ParseResult result = parser.parse(name);
        const double end = threadCpuMicros();
        if (result.info.name.empty() && !name.empty()) std::abort();
        best = std::min(best, end - start);
    }
    return best;
}

long statusKib(const char* key) {
    std::ifstream in("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return 0;
}

// Peak resident growth, in KiB, of parsing `name` on a new thread of a forked
// child: the thread's scratch and its allocator arena start empty as in a
// fresh worker, and nothing the parent freed is reused.
long scratchKib(quorvanite::Parser& parser, const std::string& name) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        long growth = 0;
        std::thread worker([&] {
            { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets the peak to the current size
            const long before = statusKib("VmRSS");
            parser.parse(name);
            growth = statusKib("VmHWM") - before;
        });
        worker.join();
        const ssize_t written = write(pipeEnds[1], &growth, sizeof growth);
        _exit(written == sizeof growth ? 0 : 1);
    }
    close(pipeEnds[1]);
    long growth = -1;
    if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return std::max(growth, 4L);  // one page at least, so ratios stay finite
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void benchPath(const Options& options, const std::vector<std::string>& real) {
    quorvanite::Parser parser(options.model);
    for (const std::string& name : real) parser.parse(name);  // warm: regexes compiled, scratch grown

    std::vector<double> micros;
    micros.reserve(real.size());
    for (const std::string& name : real) micros.push_back(microsOf(parser, name, 3));
    const double medianMicros = median(micros);
    std::vector<double> lengths;
    for (const std::string& name : real) lengths.push_back(static_cast<double>(name.size()));
    const std::string& medianName = real[static_cast<std::size_t>(
        std::find(micros.begin(), micros.end(), medianMicros) - micros.begin())];
    long medianKib = 0;
    for (int r = 0; r < 3; ++r) medianKib = std::max(medianKib, scratchKib(parser, medianName));

    const char* path = std::getenv("QUORVANITE_SEGMENTER_KERNEL");
    std::printf("\n## kernel path %s: %zu real names, median %.1f us, median length %.0f bytes, max %.0f; "
                "median name's scratch %ld KiB\n\n",
                path, real.size(), medianMicros, median(lengths),
                *std::max_element(lengths.begin(), lengths.end()), medianKib);
    std::printf("| shape | bytes | us/name | ratio | scratch KiB | ratio |\n|---|---|---|---|---|---|\n");
    double worst = 0.0;
    double worstMemory = 0.0;
    for (const Shape& shape : shapes()) {
        for (const std::size_t bytes : {1024U, 4096U, 16384U, 65536U}) {
            const std::string name = shape.make(bytes);
            const long kib = scratchKib(parser, name);
            parser.parse(name);  // grows the scratch of this thread before timing
            const double us = microsOf(parser, name, 7);
            const double ratio = us / medianMicros;
            const double memoryRatio = static_cast<double>(kib) / static_cast<double>(medianKib);
            worst = std::max(worst, ratio);
            worstMemory = std::max(worstMemory, memoryRatio);
            std::printf("| %s | %zu | %.1f | %.1f | %ld | %.1f |\n", shape.name, name.size(), us, ratio, kib,
                        memoryRatio);
            std::fflush(stdout);
        }
    }
    std::printf("\nworst time ratio %.1f, worst scratch ratio %.1f (%s)\n", worst, worstMemory,
                worst <= 200.0 && worstMemory <= 200.0 ? "within 200" : "OVER 200");
}

void benchBatch(const Options& options, const std::vector<std::string>& real) {
    std::vector<std::string> names;
    names.reserve(10000);
    while (names.size() < 10000) names.push_back(real[names.size() % real.size()]);
    std::vector<std::string> withHostile = names;
    withHostile[5000] = repeated("a1", 16384);
    quorvanite::BatchParser batch(options.model, 2);
    batch.parse(names);  // warm
    double alone = 1e300;
    double hostile = 1e300;
    for (int r = 0; r < 3; ++r) {
        batch.parse(names);
        alone = std::min(alone, batch.lastTiming().wallMilliseconds);
        batch.parse(withHostile);
        hostile = std::min(hostile, batch.lastTiming().wallMilliseconds);
    }
    std::printf("\n## batch of 10,000 real names on %zu threads (kernel path %s)\n\n"
                "alone %.1f ms, with one 16 KiB hostile name %.1f ms: ratio %.3f (%s)\n",
                batch.threads(), std::getenv("QUORVANITE_SEGMENTER_KERNEL"), alone, hostile, hostile / alone,
                hostile < 2.0 * alone ? "below 2" : "NOT below 2");
}

int runChild(const std::function<void()>& work) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        work();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const char* directory = std::getenv("QUORVANITE_MODEL_DIR")) options.model = directory;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--model" && i + 1 < argc) options.model = argv[++i];
        else if (argument == "--corpora" && i + 1 < argc) options.corpora = argv[++i];
        else if (argument == "--paths" && i + 1 < argc) options.paths = splitCommas(argv[++i]);
        else if (argument == "--no-batch") options.batch = false;
        else {
            std::fprintf(stderr, "usage: hostile_bench [--model DIR] [--corpora DIR] [--paths a,b] [--no-batch]\n");
            return 2;
        }
    }
    std::vector<std::string> real;
    try {
        real = corporaNames(options.corpora);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "hostile_bench: cannot read the corpora in %s: %s\n", options.corpora.c_str(),
                     error.what());
        return 1;
    }
    if (real.empty()) {
        std::fprintf(stderr, "hostile_bench: no names in %s\n", options.corpora.c_str());
        return 1;
    }
    int failures = 0;
    for (const std::string& path : options.paths) {
        failures += runChild([&] {
            setenv("QUORVANITE_SEGMENTER_KERNEL", path.c_str(), 1);
            benchPath(options, real);
        }) != 0;
    }
    if (options.batch) failures += runChild([&] { benchBatch(options, real); }) != 0;
    return failures == 0 ? 0 : 1;
}
