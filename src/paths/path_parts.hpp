// A file path cut into its parts, each with its byte offset in the path as
// given. The path is only text: nothing here looks at a file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvanite {

struct PathPart {
    std::string_view text;    // trimmed of whitespace
    std::int32_t offset = 0;  // of text's first byte in the path
    bool root = false;        // a drive letter, or the host or share of a UNC path
};

struct PathLayout {
    std::vector<PathPart> folders;  // outermost first; no empty or "." parts, ".." resolved
    std::optional<PathPart> file;   // absent when the path ends with a separator
};

// Separators are '/' and '\'. "C:" as the first part is a drive; "\\host\share"
// and "//host/share" give two root parts.
PathLayout splitPath(std::string_view path);

}  // namespace quorvanite
