// Writers of small preprocessing model files for tests: character maps, CJ
// linear models and transliteration tries with chosen contents.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorvanite::testing {

using Bytes = std::vector<std::uint8_t>;

inline void putU8(Bytes& out, std::uint8_t v) {
    out.push_back(v);
}
// Shifting the value, rather than copying its memory, gives little-endian bytes on every host:
// 0x1234 is written as 34 12. The 32-bit and 64-bit writers work the same way.
inline void putU16(Bytes& out, std::uint16_t v) {
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void putU32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void putU64(Bytes& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Writes neither a length nor an ending zero; a caller whose format needs a length must put it
// first.
inline void putText(Bytes& out, std::string_view text) {
    for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
}

// A letter-reading word: the letter count, then 5-bit codes 1 (a) to 26 (z).
inline std::uint64_t letterReading(std::string_view letters) {
    // Only four bits hold the count, so 15 letters is the most it can tell. "kan" packs as 3 + (11
    // << 4) + (1 << 9) + (14 << 14) = 230067.
    std::uint64_t word = letters.size() & 0xFU;
    // Twelve letters fill bits 4 to 63. A thirteenth would shift by 64, which is undefined, so
    // further letters are dropped while the count still includes them.
    for (std::size_t k = 0; k < letters.size() && k < 12; ++k)
        word |= static_cast<std::uint64_t>(letters[k] - 'a' + 1) << (4 + 5 * k);
    return word;
}

// A latin_modified token expansion: the token count, then 7-bit tokens.
inline std::uint64_t tokenExpansion(const std::vector<std::uint8_t>& tokens) {
    // {85, 85} packs as 2 + (85 << 4) + (85 << 11) = 175442. Eight tokens fit whole; a ninth
    // starts at bit 60 and has only four bits, so it must be below 16. Callers must not pass more
    // than nine.
    std::uint64_t word = tokens.size() & 0xFU;
    for (std::size_t k = 0; k < tokens.size(); ++k)
        word |= static_cast<std::uint64_t>(tokens[k]) << (4 + 7 * k);
    return word;
}

struct TableSpec {
    std::string name;
    // Pairs of a code point and its packed word, from letterReading or tokenExpansion. They are
    // written in the order given, with no sorting and no check for duplicates, so a test that
    // needs ascending keys must list them that way.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> entries;
};

inline Bytes characterMapBytes(const std::vector<TableSpec>& tables, std::uint32_t version = 1) {
    Bytes out;
    // The explicit length 8 keeps the two zero bytes at the end; a string_view made from the bare
    // literal would stop before them.
    putText(out, std::string_view("RCTBL1\0\0", 8));
    putU32(out, version);
    putU32(out, static_cast<std::uint32_t>(tables.size()));
    for (const TableSpec& table : tables) {
        // The length takes one byte, so a table name must be shorter than 256 characters.
        putU8(out, static_cast<std::uint8_t>(table.name.size()));
        putText(out, table.name);
        putU32(out, static_cast<std::uint32_t>(table.entries.size()));
        for (const auto& [key, value] : table.entries) {
            putU32(out, key);
            putU64(out, value);
        }
    }
    return out;
}

// The six tables the library needs, with a few readings each.
inline std::vector<TableSpec> fixtureTables() {
    // Tests change these tables by position (1 is han_japanese, 4 cyrillic, 5 latin_modified), so
    // the order must stay. 中 (0x4E2D) is left out of han_japanese on purpose of the fallback test,
    // which expects its generic reading.
    return {
        {"han_generic",
         {{0x4E2D, letterReading("zhong")},
          {0x56FD, letterReading("guo")},
          {0x5B57, letterReading("zi")},
          {0x6F22, letterReading("han")}}},
        {"han_japanese", {{0x5B57, letterReading("ji")}, {0x6F22, letterReading("kan")}}},
        {"kana_japanese", {{0x3042, letterReading("a")}, {0x30AB, letterReading("ka")}}},
        {"hangul", {{0xD55C, letterReading("han")}}},
        {"cyrillic", {{0x0410, letterReading("a")}, {0x0434, letterReading("d")}}},
        {"latin_modified",
         {{0x00C9, tokenExpansion({71})},
          {0x00DF, tokenExpansion({85, 85})},
          {0x00E6, tokenExpansion({67, 71})},
          {0x00E9, tokenExpansion({71})}}},
    };
}

struct CjModelSpec {
    std::uint32_t version = 1;
    std::uint32_t contiguousMask = 30;
    std::uint32_t skipMask = 12;
    std::uint32_t weightBits = 8;
    std::int32_t threshold = 0;
    float scale = 1.0F;
    // Each weight is cut to weightBits when written, so its value must fit: -128 to 127 at 8 bits,
    // -8 to 7 at 4 bits.
    std::vector<std::int16_t> weights = std::vector<std::int16_t>(16, 2);  // one per bucket
    // A value other than 0 goes into the header as it is, which lets a test write a bucket count
    // that disagrees with the weights that follow.
    std::uint32_t hashBuckets = 0;                                         // 0: the number of weights
};

inline Bytes cjModelBytes(const CjModelSpec& spec) {
    Bytes out;
    putText(out, std::string_view("CJHSM1\0\0", 8));
    putU32(out, spec.version);
    putU32(out, spec.hashBuckets != 0 ? spec.hashBuckets : static_cast<std::uint32_t>(spec.weights.size()));
    putU32(out, spec.contiguousMask);
    putU32(out, spec.skipMask);
    putU32(out, spec.weightBits);
    // The cast keeps the two's complement bits, so a threshold of -1 is written as four FF bytes.
    putU32(out, static_cast<std::uint32_t>(spec.threshold));
    std::uint32_t scaleBits = 0;
    // Copies the bit pattern of the float; a cast would convert the number instead. 1.0F becomes
    // 0x3F800000, not 1.
    std::memcpy(&scaleBits, &spec.scale, 4);
    putU32(out, scaleBits);
    // With a weightBits other than 16, 8 or 4 the output ends after the header, with no weights at
    // all.
    if (spec.weightBits == 16) {
        for (const std::int16_t w : spec.weights) putU16(out, static_cast<std::uint16_t>(w));
    } else if (spec.weightBits == 8) {
        for (const std::int16_t w : spec.weights) putU8(out, static_cast<std::uint8_t>(w));
    } else if (spec.weightBits == 4) {
        // Two weights share a byte, the first in the low half: 2 and -2 give 0xE2. With an odd
        // number of weights the last high half is 0.
        for (std::size_t b = 0; b < spec.weights.size(); b += 2) {
            const auto low = static_cast<std::uint8_t>(spec.weights[b] & 0xF);
            const auto high =
                b + 1 < spec.weights.size() ? static_cast<std::uint8_t>(spec.weights[b + 1] & 0xF) : 0;
            putU8(out, static_cast<std::uint8_t>(low | high << 4));
        }
    }
    return out;
}

// One dictionary word: its code points and the letters of each character.
struct TrieWord {
    std::u32string characters;
    // One entry per character, in lower-case a to z only, because trieRecords stores each letter
    // as its distance from 'a'.
    std::vector<std::string> letters;
    int bagCountOverride = -1;  // to write a terminal that disagrees with its word
};

// The tables point into one another by index: node to edges and terminal, terminal to a run of
// bagReferences, reference to letterBags, letter bag to a run of letters. As trieBytes takes these
// records, a test can alter one before the bytes are made.
struct TrieRecords {
    struct Node {
        std::uint32_t firstEdge = 0;
        std::uint16_t childCount = 0;
        // The value 0xFFFFFFFF marks a node where no word ends.
        std::uint32_t terminal = 0xFFFFFFFF;
    };
    std::vector<Node> nodes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;      // code point, child
    std::vector<std::pair<std::uint32_t, std::uint16_t>> terminals;  // first bag, bag count
    // A terminal's bags are consecutive here, while the letter bags they name may lie anywhere and
    // be shared between words.
    std::vector<std::uint32_t> bagReferences;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> letterBags;  // offset, count
    Bytes letters;
};

inline TrieRecords trieRecords(const std::vector<TrieWord>& words) {
    // Build the trie as nested maps, then lay it out breadth first so that
    // every node's edges are consecutive and sorted.
    struct Building {
        // The ordered map is what puts each node's edges in ascending code point order.
        std::map<std::uint32_t, std::size_t> children;
        int word = -1;
    };
    // Node 0 is the root, and the other nodes are numbered in the order the words first need them.
    // For the single word 漢字, 漢 is node 1 and 字 is node 2.
    std::vector<Building> building(1);
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::size_t node = 0;
        for (const char32_t c : words[w].characters) {
            auto it = building[node].children.find(c);
            if (it == building[node].children.end()) {
                // Growing the vector may move its elements, so the parent is looked up again by
                // index on the next line; a reference kept from before would dangle.
                building.emplace_back();
                it = building[node].children.emplace(c, building.size() - 1).first;
            }
            node = it->second;
        }
        // When a word is listed twice, the later one replaces the earlier.
        building[node].word = static_cast<int>(w);
    }
    TrieRecords records;
    records.nodes.resize(building.size());
    std::map<std::string, std::uint32_t> bagOfLetters;
    for (std::size_t n = 0; n < building.size(); ++n) {
        // Taken before this node's edges are added, so it is the index of its first one. A leaf
        // gets the current end of the table and a childCount of 0.
        records.nodes[n].firstEdge = static_cast<std::uint32_t>(records.edges.size());
        records.nodes[n].childCount = static_cast<std::uint16_t>(building[n].children.size());
        for (const auto& [c, child] : building[n].children)
            records.edges.emplace_back(c, static_cast<std::uint32_t>(child));
        if (building[n].word < 0) continue;
        const TrieWord& word = words[static_cast<std::size_t>(building[n].word)];
        records.nodes[n].terminal = static_cast<std::uint32_t>(records.terminals.size());
        // The count written follows the override, not the path length. An override of 1 on 漢字
        // stores the single bag "kan" for a path of two characters.
        const auto count = word.bagCountOverride >= 0 ? static_cast<std::uint16_t>(word.bagCountOverride)
                                                      : static_cast<std::uint16_t>(word.letters.size());
        // Must run before the references are added, since the current size of bagReferences is
        // where this word's run starts.
        records.terminals.emplace_back(static_cast<std::uint32_t>(records.bagReferences.size()), count);
        for (std::size_t k = 0; k < count; ++k) {
            // An override larger than the word's letters is filled up with empty bags, so the
            // references still match the count.
            const std::string letters = k < word.letters.size() ? word.letters[k] : std::string();
            auto it = bagOfLetters.find(letters);
            // Equal letters are stored once: if two words both contain "kan", their references
            // name the same letter bag.
            if (it == bagOfLetters.end()) {
                it = bagOfLetters.emplace(letters, static_cast<std::uint32_t>(records.letterBags.size()))
                         .first;
                records.letterBags.emplace_back(static_cast<std::uint32_t>(records.letters.size()),
                                                static_cast<std::uint16_t>(letters.size()));
                // Codes here run from 0 (a) to 25 (z), unlike letterReading, where a is 1.
                for (const char l : letters) records.letters.push_back(static_cast<std::uint8_t>(l - 'a'));
            }
            records.bagReferences.push_back(it->second);
        }
    }
    return records;
}

// Fields are written one by one, without padding: 10 bytes per node, 8 per edge, 6 per terminal or
// letter bag. The fixture word 漢字 gives 32 header bytes, then 30 for nodes, 16 for edges, 6 for
// the terminal, 8 for references, 12 for letter bags and 5 letters, 109 in all.
inline Bytes trieBytes(const TrieRecords& r, std::uint32_t version = 1) {
    Bytes out;
    putText(out, std::string_view("RCTXTR1\0", 8));
    putU32(out, version);
    putU32(out, static_cast<std::uint32_t>(r.nodes.size()));
    putU32(out, static_cast<std::uint32_t>(r.edges.size()));
    putU32(out, static_cast<std::uint32_t>(r.terminals.size()));
    putU32(out, static_cast<std::uint32_t>(r.letterBags.size()));
    putU32(out, static_cast<std::uint32_t>(r.letters.size()));
    for (const auto& node : r.nodes) {
        putU32(out, node.firstEdge);
        putU16(out, node.childCount);
        putU32(out, node.terminal);
    }
    for (const auto& [c, child] : r.edges) {
        putU32(out, c);
        putU32(out, child);
    }
    for (const auto& [first, count] : r.terminals) {
        putU32(out, first);
        putU16(out, count);
    }
    // The header holds no count for this table, so its length must follow from the other tables.
    for (const std::uint32_t reference : r.bagReferences) putU32(out, reference);
    for (const auto& [offset, count] : r.letterBags) {
        putU32(out, offset);
        putU16(out, count);
    }
    out.insert(out.end(), r.letters.begin(), r.letters.end());
    return out;
}

inline Bytes trieBytes(const std::vector<TrieWord>& words) {
    return trieBytes(trieRecords(words));
}

// A scratch directory removed with its contents when the object goes.
class TempDir {
  public:
    TempDir() {
        std::random_device device;
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = base / ("quorvanite-test-" + std::to_string(device()));
            // Returns false when the directory already exists, and the loop then draws another
            // number; other failures throw at once.
            if (std::filesystem::create_directory(path_)) return;
        }
        throw std::runtime_error("cannot create a temporary directory");
    }
    ~TempDir() {
        // The overload with an error code does not throw for file system errors; an exception
        // leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same directory a second time, while the other object still used it.
    // Declaring these also leaves the class without a move.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path write(const std::string& name, const Bytes& bytes) const {
        const auto file = path_ / name;
        // Replacing the file is much faster than truncating it in place on
        // file systems that flush truncated files on close.
        std::filesystem::remove(file);
        // The stream is closed when the function returns, so the bytes are written out before the
        // caller opens the returned path.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

  private:
    std::filesystem::path path_;
};

// Japanese: 漢字 read kan-ji. Chinese: 中国 read zhong-guo.
inline std::vector<TrieWord> fixtureJapaneseWords() {
    return {{U"\u6F22\u5B57", {"kan", "ji"}}};
}
inline std::vector<TrieWord> fixtureChineseWords() {
    return {{U"\u4E2D\u56FD", {"zhong", "guo"}}};
}

// The paths lie inside the TempDir given to writeFixtureModel and are valid only while that object
// lives.
struct FixtureModelPaths {
    std::filesystem::path characterMap;
    std::filesystem::path chineseJapanese;
    std::filesystem::path transliterationJapanese;
    std::filesystem::path transliterationChinese;
};

// Writes the four preprocessing files under their model-directory names. The
// default CJ model judges every Han text Japanese (all weights positive).
inline FixtureModelPaths writeFixtureModel(const TempDir& dir, const CjModelSpec& cj = {},
                                           const std::vector<TrieWord>& japanese = fixtureJapaneseWords(),
                                           const std::vector<TrieWord>& chinese = fixtureChineseWords()) {
    // The values fill the struct by position, so their order must follow its members.
    return {dir.write("character_map.bin", characterMapBytes(fixtureTables())),
            dir.write("chinese_japanese.bin", cjModelBytes(cj)),
            dir.write("transliteration_japanese.bin", trieBytes(japanese)),
            dir.write("transliteration_chinese.bin", trieBytes(chinese))};
}

inline CjModelSpec chineseCjModel() {
    CjModelSpec spec;
    // With the threshold still 0, negative weights throughout turn the verdict of the default
    // model around. Each -2 is written as the byte 0xFE.
    spec.weights.assign(16, -2);
    return spec;
}

}  // namespace quorvanite::testing
