/*
 * Loads the character map into six sorted tables and looks code points up in them by binary
 * search. load reads the whole file into memory, checks magic and version, then walks the tables
 * in file order with one cursor, so each read relies on the earlier ones having consumed exactly
 * their bytes. A failed check throws, so the caller gets a full set of tables or none. Tables with
 * other names are read and checked like the rest, then dropped.
 */
#include "preprocessing/character_tables.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "preprocessing/model_file.hpp"

namespace quorvanite::model::preprocessing {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'R', 'C', 'T', 'B', 'L', '1', 0, 0};
// Four bytes of key followed by eight bytes of value, without padding.
constexpr std::size_t kEntryBytes = 12;

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}
[[noreturn]] void failTruncated() {
    fail("truncated character map");
}

ReadingTable readTableEntries(ByteCursor& cursor, std::uint32_t entryCount) {
    // Refusing a count the file cannot hold gives the same error the entry
    // reads would, without first reserving memory for it.
    if (!cursor.holds(entryCount, kEntryBytes)) failTruncated();
    // Present in full, so the entries are decoded straight from the bytes.
    const std::uint8_t* entry = cursor.take(std::size_t{entryCount} * kEntryBytes).data();
    ReadingTable table;
    table.keys.reserve(entryCount);
    table.values.reserve(entryCount);
    for (std::uint32_t i = 0; i < entryCount; ++i, entry += kEntryBytes) {
        std::uint64_t value = 0;
        // Value and key are stored lowest byte first and built byte by byte, so the host's own
        // byte order has no effect: key bytes 41 04 00 00 give 0x441.
        for (int b = 7; b >= 0; --b) value = value << 8 | entry[4 + b];
        table.keys.push_back(std::uint32_t{entry[0]} | std::uint32_t{entry[1]} << 8 |
                             std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[3]} << 24);
        table.values.push_back(value);
    }
    return table;
}

}  // namespace

std::optional<std::uint64_t> ReadingTable::find(std::uint32_t codePoint) const {
    const auto it = std::lower_bound(keys.begin(), keys.end(), codePoint);
    // The search may stop at a larger neighbour: with keys 5 and 9, looking for 7 lands on 9, and
    // the comparison turns that into no value.
    if (it == keys.end() || *it != codePoint) return std::nullopt;
    return values[static_cast<std::size_t>(it - keys.begin())];
}

std::uint64_t ReadingTable::bytes() const {
    return 4 * keys.size() + 8 * values.size();
}

std::uint64_t CharacterTables::bytes() const {
    return hanGeneric.bytes() + hanJapanese.bytes() + kanaJapanese.bytes() + hangul.bytes() +
           cyrillic.bytes() + latinModified.bytes();
}

CharacterTables CharacterTables::load(const std::filesystem::path& path) {
    const std::string pathText = path.native();
    FileBytes data;
    // A read error leaves the bytes read so far, which then fail the checks
    // below just as a short file does.
    if (readWholeFile(path, data) == FileReadStatus::cannotOpen)
        fail("cannot open character map " + pathText);
    ByteCursor cursor(data.bytes());

    // A file shorter than the magic never matches it, even where the missing
    // bytes would be the magic's trailing zeros.
    const auto magic = cursor.take(kMagic.size());
    if (magic.size() != kMagic.size() || !std::equal(magic.begin(), magic.end(), kMagic.begin()))
        fail("invalid character map magic in " + pathText);

    std::uint32_t version = 0;
    if (!cursor.read(version)) failTruncated();
    if (version != 1) fail("unsupported character map version in " + pathText);
    std::uint32_t tableCount = 0;
    if (!cursor.read(tableCount)) failTruncated();

    // The transparent comparison lets the lookups below use a string_view without building a
    // string.
    std::map<std::string, ReadingTable, std::less<>> kept;
    for (std::uint32_t t = 0; t < tableCount; ++t) {
        std::uint8_t nameLength = 0;
        if (!cursor.read(nameLength)) failTruncated();
        const auto nameBytes = cursor.take(nameLength);
        std::uint32_t entryCount = 0;
        cursor.read(entryCount);
        // Covers both the name and the count, as neither was tested when it was read.
        if (cursor.failed()) failTruncated();
        const std::string name(nameBytes.begin(), nameBytes.end());

        ReadingTable table = readTableEntries(cursor, entryCount);
        // find relies on this order. Only a key greater than its successor is refused, so 3, 5, 5
        // passes and 5, 3 does not.
        const auto unsorted = std::adjacent_find(table.keys.begin(), table.keys.end(), std::greater<>());
        if (unsorted != table.keys.end()) fail("character map table " + name + " is not sorted");
        // When a name occurs twice, the first table stays and the later one is discarded.
        kept.try_emplace(name, std::move(table));
    }

    CharacterTables tables;
    const std::pair<const char*, ReadingTable CharacterTables::*> slots[] = {
        {"han_generic", &CharacterTables::hanGeneric},
        {"han_japanese", &CharacterTables::hanJapanese},
        {"kana_japanese", &CharacterTables::kanaJapanese},
        {"hangul", &CharacterTables::hangul},
        {"cyrillic", &CharacterTables::cyrillic},
        {"latin_modified", &CharacterTables::latinModified},
    };
    for (const auto& [name, member] : slots) {
        const auto it = kept.find(std::string_view(name));
        if (it == kept.end()) fail("character map " + pathText + " lacks table " + name);
        // Each slot has a different name, so no table is moved from twice.
        tables.*member = std::move(it->second);
    }
    return tables;
}

}  // namespace quorvanite::model::preprocessing
