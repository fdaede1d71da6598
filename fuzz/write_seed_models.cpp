// Writes the tests' tiny model files into the directory given: small valid
// inputs from which the loaders' fuzzers start beside the real files.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/tiny_model.hpp"

namespace {

// Replaces a file that already exists, so the tool can be run again on the same directory.
void writeFile(const std::filesystem::path& path, const quorvanite::testing::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One test covers both steps: a failed open already sets the stream's fail state, and write
    // then does nothing.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fuzz_seed_models DIR\n", stderr);
        return 2;
    }
    try {
        namespace testing = quorvanite::testing;
        const std::filesystem::path dir(argv[1]);
        // Must come before the writes, since opening an ofstream does not create missing
        // directories. A directory that already exists is no error.
        std::filesystem::create_directories(dir);
        // These four names are the ones the segmenter fuzzer asks for when it builds its encoder.
        writeFile(dir / "character_map.bin", testing::characterMapBytes(testing::fixtureTables()));
        writeFile(dir / "chinese_japanese.bin", testing::cjModelBytes({}));
        writeFile(dir / "transliteration_japanese.bin", testing::trieBytes(testing::fixtureJapaneseWords()));
        writeFile(dir / "transliteration_chinese.bin", testing::trieBytes(testing::fixtureChineseWords()));
        quorvanite::test::networkArtifact(quorvanite::test::tinyNetworkShape())
            .write((dir / "segmenter.bin").string());
        return 0;
    } catch (const std::exception& error) {
        // The first failure ends the run with status 1, and files written before it stay in place.
        // Status 2 is kept for a wrong argument count.
        std::fprintf(stderr, "fuzz_seed_models: %s\n", error.what());
        return 1;
    }
}
