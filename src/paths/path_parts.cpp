#include "paths/path_parts.hpp"

#include "quorvanite/text/unicode.hpp"

namespace quorvanite {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool isDrive(std::string_view part) {
    return part.size() == 2 && part[1] == ':' &&
           ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

}  // namespace

PathLayout splitPath(std::string_view path) {
    const std::string_view body = text::trimmed(path);
    const auto bodyOffset = static_cast<std::int32_t>(body.data() - path.data());
    const bool unc = body.size() >= 2 && isSeparator(body[0]) && isSeparator(body[1]);

    std::vector<PathPart> parts;
    bool lastKept = false;  // whether the last part of the path is kept as a part
    std::size_t start = 0;
    for (std::size_t i = 0; i <= body.size(); ++i) {
        if (i < body.size() && !isSeparator(body[i])) continue;
        const std::string_view raw = body.substr(start, i - start);
        const std::string_view part = text::trimmed(raw);
        start = i + 1;
        lastKept = !(part.empty() || part == "." || part == "..");
        // ".." is resolved on the text alone: it takes back the part before
        // it, never a root, and nothing above the start.
        if (part == ".." && !parts.empty() && !parts.back().root) parts.pop_back();
        if (!lastKept) continue;
        const auto offset = bodyOffset + static_cast<std::int32_t>(part.data() - body.data());
        const bool root = (unc && parts.size() < 2) || (parts.empty() && isDrive(part));
        parts.push_back({part, offset, root});
    }

    PathLayout layout;
    if (lastKept && !parts.back().root) {
        layout.file = parts.back();
        parts.pop_back();
    }
    layout.folders = std::move(parts);
    return layout;
}

}  // namespace quorvanite
