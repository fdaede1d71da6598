// Contextual transliteration: a trie of dictionary words over code points that
// gives, for each character of the longest word found at each place, the Latin
// letters that character contributes in that word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "quorvanite/export.h"

namespace quorvanite::model::preprocessing {

// The letters one source character takes from the dictionary word covering it.
struct ContextualPosition {
    std::array<std::uint8_t, 12> letters{};  // letter IDs 0 (a) to 25 (z)
    std::uint8_t letterCount = 0;
    std::uint8_t matchOffset = 0;  // position of the character within its word
    std::uint8_t matchLength = 0;  // characters of the word; 0 when not covered
};

// Where a dictionary word covered one character of a name.
struct ContextualTrace {
    std::uint32_t matchStart = 0;
    std::uint16_t matchLength = 0;
    std::uint16_t matchOffset = 0;
};

class QUORVANITE_API ContextualTransliterator {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    static constexpr std::size_t kMaxWordLength = 12;
    static constexpr std::size_t kMaxLetters = 12;

    explicit ContextualTransliterator(const std::filesystem::path& path);

    std::uint32_t child(std::uint32_t node, std::uint32_t codePoint) const;
    void copyMatch(std::uint32_t terminal, std::size_t start, std::size_t length,
                   std::vector<ContextualPosition>& positions) const;
    void encode(std::span<const std::uint32_t> codePoints, std::vector<ContextualPosition>& positions) const;

    std::uint64_t modelFileBytes() const { return fileBytes_; }
    std::uint64_t runtimeTableBytes() const;

    struct Node {
        std::uint32_t firstEdge;
        std::uint32_t terminal;
        std::uint16_t childCount;
    };
    struct Edge {
        std::uint32_t codePoint;
        std::uint32_t child;
    };
    struct Terminal {
        std::uint32_t firstBag;
        std::uint16_t bagCount;
    };
    struct LetterBag {
        std::uint32_t letterOffset;
        std::uint16_t letterCount;
    };

  private:
    std::uint64_t fileBytes_ = 0;
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::vector<Terminal> terminals_;
    std::vector<std::uint32_t> bagReferences_;
    std::vector<LetterBag> bags_;
    std::vector<std::uint8_t> letters_;
};

}  // namespace quorvanite::model::preprocessing
