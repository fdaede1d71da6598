// quorvanite-tiny-model DIR [SEED]: writes a complete model directory with a
// small random-weight network that speaks the library's whole schema, the
// one the C++ tests build, so that bindings can be tested without the trained
// model. Its output is arbitrary but deterministic; another seed gives
// another network, whose spans fall on other span types.
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "support/tiny_model.hpp"

int main(int argc, char** argv) {
    std::uint32_t seed = 1;
    if (argc == 3) {
        const std::string_view text = argv[2];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (error != std::errc() || end != text.data() + text.size()) argc = 0;
    }
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: quorvanite-tiny-model DIR [SEED]\n";
        return 2;
    }
    try {
        const std::filesystem::path target = argv[1];
        std::filesystem::create_directories(target);
        quorvanite::test::NetworkShape shape = quorvanite::test::tinyNetworkShape();
        shape.seed = seed;
        const quorvanite::test::TinyModel model(shape);
        for (const char* name : {"segmenter.bin", "character_map.bin", "chinese_japanese.bin",
                                 "transliteration_japanese.bin", "transliteration_chinese.bin"})
            std::filesystem::copy_file(model.file(name), target / name,
                                       std::filesystem::copy_options::overwrite_existing);
    } catch (const std::exception& error) {
        std::cerr << "quorvanite-tiny-model: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
