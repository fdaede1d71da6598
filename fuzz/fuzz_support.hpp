// Helpers shared by the fuzz targets: the model directory they run against,
// and a scratch file for loaders that only read from a path.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quorvanite::fuzz {

// QUORVANITE_FUZZ_MODEL_DIR in the environment overrides the source tree's
// model directory.
inline std::string modelDirectory() {
    const char* override = std::getenv("QUORVANITE_FUZZ_MODEL_DIR");
    return override != nullptr && *override != '\0' ? override : QUORVANITE_FUZZ_MODEL_DIR;
}

inline std::string modelFile(const char* name) {
    return (std::filesystem::path(modelDirectory()) / name).string();
}

// One file per process, rewritten for every input; parallel fuzzing jobs do
// not share it.
inline const std::filesystem::path& scratchFile(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path path = [] {
        const std::filesystem::path shm("/dev/shm");
        const std::filesystem::path base =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        return base / ("quorvanite-fuzz-" + std::to_string(::getpid()) + ".bin");
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

// A violated invariant is a finding: crash so libFuzzer saves the input.
inline void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace quorvanite::fuzz
