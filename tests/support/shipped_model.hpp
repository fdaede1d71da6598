// The trained model of the source tree, for tests that parse real names.
// Such tests skip when the directory lacks any of its five files.
#pragma once

#include <filesystem>
#include <string>

namespace quorvanite::test {

inline const std::string shippedModelDirectory = QUORVANITE_SOURCE_DIR "/models/default";

inline bool shippedModelPresent() {
    for (const char* file : {"segmenter.bin", "character_map.bin", "chinese_japanese.bin",
                             "transliteration_japanese.bin", "transliteration_chinese.bin"})
        if (!std::filesystem::is_regular_file(std::filesystem::path(shippedModelDirectory) / file)) return false;
    return true;
}

}  // namespace quorvanite::test
