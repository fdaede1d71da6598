/*
 * Picks the model directory by trying places in a fixed order: the caller's argument, the
 * environment variable, a path relative to the executable, the installed directory and, for a
 * binary inside the build tree, the source tree. The first that applies wins, and an exception is
 * thrown when none does.
 */
#include "model_location.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace quorvanite::cli {

namespace fs = std::filesystem;

namespace {

// A directory counts as a model directory here when it holds the network;
// the library checks the rest and says what is missing.
bool holdsNetwork(const fs::path& directory) {
    // With the error code, a path that is missing or cannot be read gives false instead of an
    // exception.
    std::error_code error;
    return fs::is_regular_file(directory / "segmenter.bin", error);
}

fs::path executablePath() {
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

bool isInside(const fs::path& path, const fs::path& directory) {
    std::error_code error;
    const fs::path base = fs::weakly_canonical(directory, error);
    if (error || base.empty()) return false;
    // Whole path components are compared: /a/build2 seen from /a/build is ../build2, so it is
    // outside.
    const fs::path relative = path.lexically_relative(base);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::string findModelDirectory(const std::string& given) {
    // An explicit choice is returned unchecked, so a mistyped path is not silently replaced by
    // another model.
    if (!given.empty()) return given;
    if (const char* fromEnvironment = std::getenv("QUORVANITE_MODEL_DIR");
        fromEnvironment != nullptr && *fromEnvironment != '\0')
        return fromEnvironment;

    const fs::path executable = executablePath();
    if (!executable.empty()) {
        const fs::path besideTool =
            (executable.parent_path() / QUORVANITE_MODEL_FROM_BINARY).lexically_normal();
        if (holdsNetwork(besideTool)) return besideTool.string();
    }
    if (holdsNetwork(QUORVANITE_INSTALLED_MODEL_DIR)) return QUORVANITE_INSTALLED_MODEL_DIR;
    if (!executable.empty() && isInside(executable, QUORVANITE_BUILD_DIR)) {
        const fs::path repository = fs::path(QUORVANITE_SOURCE_DIR) / "models" / "default";
        if (holdsNetwork(repository)) return repository.string();
    }
    throw std::runtime_error(
        "no model directory found: pass --model DIR or set QUORVANITE_MODEL_DIR (looked for the installed "
        "one in " QUORVANITE_INSTALLED_MODEL_DIR ")");
}

}  // namespace quorvanite::cli
