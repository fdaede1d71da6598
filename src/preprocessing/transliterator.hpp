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

#include "preprocessing/model_file.hpp"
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

  private:
    struct Node {
        std::uint32_t firstEdge;
        std::uint32_t terminal;
        std::uint16_t childCount;
    };
    struct Terminal {
        std::uint32_t firstBag;
        std::uint16_t bagCount;
    };
    struct LetterBag {
        std::uint32_t letterOffset;
        std::uint16_t letterCount;
    };

    // The records are read where they lie in the file's bytes: decoding them
    // into tables of their own cost more at start than every later look-up.
    Node node(std::uint32_t index) const;
    std::uint32_t edgeCodePoint(std::uint32_t index) const;
    std::uint32_t edgeChild(std::uint32_t index) const;
    Terminal terminal(std::uint32_t index) const;
    std::uint32_t bagReference(std::uint32_t index) const;
    LetterBag bag(std::uint32_t index) const;

    FileBytes file_;
    std::uint64_t fileBytes_ = 0;
    std::uint32_t nodeCount_ = 0;
    std::uint32_t edgeCount_ = 0;
    std::uint32_t terminalCount_ = 0;
    std::uint32_t letterBagCount_ = 0;
    const std::uint8_t* nodes_ = nullptr;
    const std::uint8_t* edges_ = nullptr;
    const std::uint8_t* terminals_ = nullptr;
    const std::uint8_t* bagReferences_ = nullptr;
    const std::uint8_t* bags_ = nullptr;
    std::span<const std::uint8_t> letters_;
};

}  // namespace quorvanite::model::preprocessing
