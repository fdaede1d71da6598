// Folder names that say where files are kept rather than what they are.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quorvanite {

enum class FolderRole : std::uint8_t {
    named,      // may name a release or a library entry
    storage,    // a mount, share, library section or download stage: never a title
    home,       // a folder of user folders: its child is a user name
    disc,       // the inside of a disc image or a disc of a set
    subtitles,  // subtitle files of the release above
    extras,     // samples, trailers and other additions to the release above
};

struct FolderWord {
    std::string_view word;  // folded: lower case, words joined by one space
    FolderRole role;
};

// The words, matched against the whole folded folder name; a trailing number
// is ignored ("volume1", "CD 2", "Disc2").
std::span<const FolderWord> folderWords();

// The role of a folder by its name alone; named when no word matches.
FolderRole folderRole(std::string_view folder);

}  // namespace quorvanite
