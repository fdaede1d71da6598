// Readers of the fields of music, books, comics, software and games: the
// artist and album, the author, versions, device platforms, architectures and
// the volume, issue and chapter numbers. Each reads one span's text and says
// where in it the value stands, so that the mapping can record the origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvanite::convert {

// A value and the bytes of the read text it came from (end exclusive).
struct TextPiece {
    std::string value;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool found() const { return !value.empty(); }
};

// A work and the person it is credited to, each as a piece of the read text.
struct Credit {
    TextPiece person;
    TextPiece work;
};

// "Artist - Album", "Artist_Name-Album_Name", "Artist.Name-Album.Name": the
// artist and the album of a music title, words rejoined; "VA" for various
// artists. Both empty when the text names no artist apart.
Credit artistAndAlbum(std::string_view title);

// "Title by Author", "Author - Title", "Author.-.Title": the author and the
// work of a book's title; a publisher in the author's place is no author (the
// work alone comes back).
Credit authorAndWork(std::string_view title);

// A version as written without its leading v: "v1.2.3", "1.2.3", "Build 123",
// "21H2". Empty for any other text.
std::string versionValue(std::string_view text);

// The first version inside a longer text ("Product.2024.25.1.0.77": the
// numbers after a product year), or an empty piece.
TextPiece versionIn(std::string_view text);

// The device a software or game release runs on ("Switch", "PS4", "Xbox 360",
// "Windows", "macOS"), or empty.
std::string devicePlatformValue(std::string_view text);

// The processor architecture ("x64", "x86", "ARM64"), or empty.
std::string architectureValue(std::string_view text);

// Volume, issue and chapter numbers of a comic, manga or book marker:
// "Vol.03", "v01", "Bd.2", "Tome 4", "第3巻", "#026", "No.26", "Issue 1", "Ch.0001",
// "v02 c015".
struct WorkNumbers {
    std::optional<std::int32_t> volume;
    std::optional<std::int32_t> issue;
    std::optional<std::int32_t> chapter;
    // Where the first number's marker begins in the read text.
    std::size_t begin = std::string_view::npos;
};
WorkNumbers workNumbersIn(std::string_view text);

// The words that end a game or software title and are none of it: regions
// ("EUR", "PAL"), "Update", "eShop", "Retail", scene words. Returns the
// length of the title before the first of them (the whole text when none).
std::size_t titleBeforeReleaseWords(std::string_view title);

}  // namespace quorvanite::convert
