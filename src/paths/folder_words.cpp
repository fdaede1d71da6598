/*
 * Sorts a folder name into a role by folding it to a plain key and looking that key up in a fixed
 * table. Folding gives "TV.Shows" and "tv_shows" the same key, and the whole key must then equal a
 * table word. Table words therefore have to be written in folded form, or no folder can reach
 * them. The table is constant, so calls from several threads do not affect each other.
 */
#include "paths/folder_words.hpp"

#include <array>
#include <string>

namespace quorvanite {

namespace {

using enum FolderRole;

// Kept as data: adding a word here is the whole change.
constexpr std::array table{
    // mounts, shares and system folders
    FolderWord{"mnt", storage}, FolderWord{"mount", storage}, FolderWord{"media", storage},
    FolderWord{"volume", storage}, FolderWord{"share", storage}, FolderWord{"shares", storage},
    FolderWord{"shared", storage}, FolderWord{"nas", storage}, FolderWord{"data", storage},
    FolderWord{"storage", storage}, FolderWord{"srv", storage}, FolderWord{"var", storage},
    FolderWord{"opt", storage}, FolderWord{"tmp", storage}, FolderWord{"temp", storage},
    FolderWord{"disk", storage}, FolderWord{"drive", storage}, FolderWord{"hdd", storage},
    FolderWord{"usb", storage}, FolderWord{"external", storage}, FolderWord{"public", storage},
    FolderWord{"pool", storage}, FolderWord{"tank", storage}, FolderWord{"user", storage},
    FolderWord{"desktop", storage}, FolderWord{"documents", storage}, FolderWord{"private", storage},
    // library sections and media servers
    FolderWord{"movies", storage}, FolderWord{"movie", storage}, FolderWord{"films", storage},
    FolderWord{"film", storage}, FolderWord{"tv", storage}, FolderWord{"tv shows", storage},
    FolderWord{"tvshows", storage}, FolderWord{"tv series", storage}, FolderWord{"series", storage},
    FolderWord{"shows", storage}, FolderWord{"anime", storage}, FolderWord{"cartoons", storage},
    FolderWord{"documentaries", storage}, FolderWord{"kids", storage}, FolderWord{"video", storage},
    FolderWord{"videos", storage}, FolderWord{"my videos", storage}, FolderWord{"library", storage},
    FolderWord{"plex", storage}, FolderWord{"plex media", storage}, FolderWord{"jellyfin", storage},
    FolderWord{"emby", storage}, FolderWord{"kodi", storage}, FolderWord{"multimedia", storage},
    FolderWord{"4k", storage}, FolderWord{"uhd", storage}, FolderWord{"hd", storage},
    // download stages and clients
    FolderWord{"downloads", storage}, FolderWord{"download", storage}, FolderWord{"complete", storage},
    FolderWord{"completed", storage}, FolderWord{"incomplete", storage}, FolderWord{"finished", storage},
    FolderWord{"done", storage}, FolderWord{"seeding", storage}, FolderWord{"unsorted", storage},
    FolderWord{"torrents", storage}, FolderWord{"torrent", storage}, FolderWord{"usenet", storage},
    FolderWord{"sabnzbd", storage}, FolderWord{"nzbget", storage}, FolderWord{"qbittorrent", storage},
    FolderWord{"transmission", storage}, FolderWord{"deluge", storage}, FolderWord{"sonarr", storage},
    FolderWord{"radarr", storage}, FolderWord{"new", storage}, FolderWord{"watch", storage},
    // folders of user folders
    FolderWord{"home", home}, FolderWord{"users", home},
    // disc layouts and discs of a set
    FolderWord{"video ts", disc}, FolderWord{"audio ts", disc}, FolderWord{"bdmv", disc},
    FolderWord{"stream", disc}, FolderWord{"playlist", disc}, FolderWord{"clipinf", disc},
    FolderWord{"certificate", disc}, FolderWord{"backup", disc}, FolderWord{"cd", disc},
    FolderWord{"disc", disc}, FolderWord{"dvd", disc}, FolderWord{"bd", disc},
    // subtitles
    FolderWord{"subs", subtitles}, FolderWord{"sub", subtitles}, FolderWord{"subtitles", subtitles},
    FolderWord{"subtitle", subtitles},
    // additions to a release
    FolderWord{"sample", extras}, FolderWord{"samples", extras}, FolderWord{"extras", extras},
    FolderWord{"extra", extras}, FolderWord{"featurettes", extras}, FolderWord{"behind the scenes", extras},
    FolderWord{"deleted scenes", extras}, FolderWord{"interviews", extras}, FolderWord{"trailers", extras},
    FolderWord{"trailer", extras}, FolderWord{"shorts", extras}, FolderWord{"bonus", extras},
    FolderWord{"proof", extras}, FolderWord{"screens", extras}, FolderWord{"screenshots", extras},
    FolderWord{"artwork", extras}, FolderWord{"covers", extras}, FolderWord{"other", extras},
};

// Lower case, '.', '_' and '-' read as spaces, runs of spaces joined, and a
// trailing number dropped.
std::string folded(std::string_view folder) {
    // "CD_-_2" grows to "cd", takes one space for its three separators, becomes "cd 2" and is
    // trimmed to "cd". Bytes outside ASCII pass through unchanged, so accented capitals keep their
    // case.
    std::string key;
    // The key never gets longer than the name, so one reservation is enough.
    key.reserve(folder.size());
    for (char c : folder) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '.' || c == '_' || c == '-' || c == ' ') {
            // The empty test drops separators at the front and the back test joins runs, so
            // "__My--Videos" becomes "my videos".
            if (!key.empty() && key.back() != ' ') key.push_back(' ');
            continue;
        }
        key.push_back(c);
    }
    while (!key.empty() && (key.back() == ' ' || (key.back() >= '0' && key.back() <= '9'))) key.pop_back();
    // Trailing digits and spaces go together, however many there are: "disc 1 2" ends as "disc"
    // and "2012" as nothing. A table word that ended in a digit could therefore never match.
    return key;
}

}  // namespace

std::span<const FolderWord> folderWords() {
    // The table has static storage, so the span stays valid for the whole run.
    return table;
}

// The length limit counts the bytes of the raw name, before folding. A name of 33 bytes is
// returned as named even if it would fold to a table word.
FolderRole folderRole(std::string_view folder) {
    // Long names are release names; this keeps the folding cheap.
    if (folder.size() > 32) return named;
    const std::string key = folded(folder);
    // A folder called "2012" or "01" ends here, so it counts as a place and not as a possible
    // title.
    if (key.empty()) return storage;  // only digits or punctuation
    // The scan stops at the first match, so a word listed twice would take the role of its earlier
    // entry.
    for (const FolderWord& entry : table)
        if (entry.word == key) return entry.role;
    return named;
}

}  // namespace quorvanite
