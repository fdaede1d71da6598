// Parser::parsePath: which parts of a path are parsed and how their records
// are put together.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "paths/folder_words.hpp"
#include "paths/path_merge.hpp"
#include "paths/path_names.hpp"
#include "paths/path_parts.hpp"
#include "convert/valid_utf8.hpp"
#include "quorvanite/parser.hpp"

namespace quorvanite {

namespace {

// Folders that may name the release are parsed nearest first, up to this
// many, so a path of thousands of folders costs a few parses.
constexpr int kNamedFoldersRead = 3;

enum class FolderKind { skip, season, named };

struct FolderReading {
    FolderKind kind = FolderKind::skip;
    std::int32_t season = 0;
};

FolderReading readFolder(const std::vector<PathPart>& folders, std::size_t index) {
    const PathPart& folder = folders[index];
    if (folder.root) return {};
    if (index > 0 && !folders[index - 1].root && folderRole(folders[index - 1].text) == FolderRole::home) return {};
    if (const std::optional<std::int32_t> season = seasonOfFolder(folder.text))
        return {FolderKind::season, *season};
    if (folderRole(folder.text) != FolderRole::named) return {};
    if (!convert::isValidUtf8(folder.text)) return {};
    return {FolderKind::named, 0};
}

}  // namespace

ParseResult Parser::parsePath(std::string_view path) {
    if (!segmenter_) throw std::logic_error("parser holds no segmenter: it was moved from");
    ParseResult result;
    if (path.find('\0') != std::string_view::npos) {
        result.info.name = std::string(path);
        return result;
    }

    const PathLayout layout = splitPath(path);
    bool havePrimary = false;
    ThinName thin = ThinName::no;
    if (layout.file) {
        result = parse(layout.file->text);
        shiftSpans(result, layout.file->offset);
        havePrimary = true;
        thin = thinName(fileStem(layout.file->text));
        if (thin == ThinName::no && !layout.folders.empty() && !layout.folders.back().root &&
            folderRole(layout.folders.back().text) == FolderRole::extras)
            thin = ThinName::extra;
        if (thin == ThinName::hash || thin == ThinName::discFile) forgetNamedValues(result.info, false);
    }

    // Nearest first. Without a file, the nearest folder that names something
    // is the name; season folders below it still count.
    std::optional<std::pair<std::int32_t, const PathPart*>> pendingSeason;
    bool folderUsed = false;
    int namedRead = 0;
    for (std::size_t i = layout.folders.size(); i-- > 0 && namedRead < kNamedFoldersRead;) {
        const PathPart& folder = layout.folders[i];
        const FolderReading reading = readFolder(layout.folders, i);
        if (reading.kind == FolderKind::season) {
            if (havePrimary) {
                fillSeason(result.info, reading.season, folder.text, folder.offset);
            } else if (!pendingSeason) {
                pendingSeason.emplace(reading.season, &folder);
            }
            continue;
        }
        if (reading.kind != FolderKind::named) continue;
        ++namedRead;
        ParseResult folderResult = parse(folder.text);
        shiftSpans(folderResult, folder.offset);
        if (!havePrimary) {
            result = std::move(folderResult);
            havePrimary = true;
            if (pendingSeason)
                fillSeason(result.info, pendingSeason->first, pendingSeason->second->text,
                           pendingSeason->second->offset);
            continue;
        }
        const ReleaseInfo& named = folderResult.info;
        if (named.title.empty()) continue;
        // Downloaders rename files to random words; a bare title that is
        // not the release folder's own says nothing about the release.
        if (thin == ThinName::no && !folderUsed && layout.file && onlyATitle(result.info) &&
            readsAsRelease(named) && !sameTitle(result.info.title, named.title))
            thin = ThinName::obfuscated;
        if (thin != ThinName::no && !folderUsed) {
            // A short form keeps its numbering; what else it seems to say
            // the release folder says in full.
            if (thin == ThinName::abbreviation) forgetNamedValues(result.info, true);
            takeTitleAndGroup(result.info, named, thin == ThinName::episodeLabel || thin == ThinName::extra);
        } else if (!result.info.title.empty() && !sameTitle(result.info.title, named.title)) {
            continue;
        } else if (!folderUsed) {
            preferFolderSpelling(result.info, named);
        }
        fillMissing(result.info, named);
        // What the folder filled in is only as sure as the folder's own parse.
        result.info.certainty = std::min(result.info.certainty, named.certainty);
        result.info.needsReview = result.info.needsReview || named.needsReview;
        folderUsed = true;
    }
    if (!havePrimary && pendingSeason)
        fillSeason(result.info, pendingSeason->first, pendingSeason->second->text, pendingSeason->second->offset);
    result.info.name = std::string(path);
    return result;
}

}  // namespace quorvanite
