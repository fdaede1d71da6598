// Turns one release name into the segmentation network's input: token bags
// with character, script and case identifiers, and the word tokens the bags
// pool into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/encoded_name.hpp"
#include "preprocessing/character_preprocessor.hpp"
#include "quorvanite/export.h"

namespace quorvanite::model {

struct EncoderModels {
    std::filesystem::path characterMap;
    std::filesystem::path chineseJapanese;
    std::filesystem::path transliterationJapanese;
    std::filesystem::path transliterationChinese;
};

// The network reads a window of a name: at most its first
// networkWindowTokens word tokens within its first networkWindowCodePoints
// code points. Attention grows with the square of the token count and the
// character stage with the code points, so without a window one long hostile
// name (thousands of one-letter tokens) would cost thousands of times a real
// one. When the code point edge falls inside a word token, the window ends
// before that token instead (unless it is the name's first), so no token is
// cut. Whatever lies beyond the window stays unlabelled: no span reaches it and
// the mapping leaves it alone. Real names are far inside both bounds (the
// longest in the labelled corpora has 53 tokens in 248 bytes; the network was
// trained on names of up to 64 token positions).
inline constexpr std::size_t networkWindowTokens = 256;
inline constexpr std::size_t networkWindowCodePoints = 1024;

class QUORVANITE_API SegmenterEncoder {
  public:
    explicit SegmenterEncoder(const EncoderModels& models);
    // An encoder on the models `shared` loaded, with buffers of its own.
    static SegmenterEncoder sharingModelsOf(const SegmenterEncoder& shared);

    SegmenterEncoder(SegmenterEncoder&&) noexcept = default;
    SegmenterEncoder& operator=(SegmenterEncoder&&) noexcept = default;
    SegmenterEncoder(const SegmenterEncoder&) = delete;
    SegmenterEncoder& operator=(const SegmenterEncoder&) = delete;

    // Empty when the name is refused (over 16384 bytes, or a zero byte); the
    // whole name is checked, then only its window is encoded.
    std::optional<EncodedName> encode(std::string_view name);
    // The same, also handing out the expanded bags the identifiers were read
    // from (for tools that show the network's input).
    std::optional<EncodedName> encode(std::string_view name, preprocessing::ExpandedBags* expanded);
    // The same into `encoded`, whose vectors keep their capacity from call to
    // call, so that a caller encoding name after name allocates nothing once
    // its buffers have grown; false (and `encoded` unspecified) when refused.
    bool encodeInto(std::string_view name, EncodedName& encoded,
                    preprocessing::ExpandedBags* expanded = nullptr);

    preprocessing::CharacterPreprocessor& preprocessor() { return preprocessor_; }

  private:
    struct Adopting {};
    SegmenterEncoder(Adopting, preprocessing::CharacterPreprocessor preprocessor);

    preprocessing::CharacterPreprocessor preprocessor_;
    std::vector<std::uint32_t> codePoints_;
    std::vector<preprocessing::Route> routes_;
    std::vector<preprocessing::TokenBag> bags_;
    // Scratch of every call: the expanded bags, the first expanded bag of every
    // code point's group, the word tokens.
    preprocessing::ExpandedBags expanded_;
    std::vector<std::int32_t> groupStarts_;
    std::vector<TokenRange> tokens_;
};

// Identifiers of one expanded bag for the network's embedding tables.
struct BagIdentifiers {
    std::int32_t character = 0;
    std::int32_t script = 0;
    std::int32_t caseId = 0;
};

// `firstPiece` is true for the first (or only) expanded bag of a code point.
QUORVANITE_API BagIdentifiers bagIdentifiers(const preprocessing::TokenBag& bag, bool firstPiece);

// Word tokens over code points: runs of decimal digits, and runs of letters
// with their joiners; every other code point belongs to no token.
QUORVANITE_API void cutWordTokens(std::span<const std::uint32_t> codePoints, std::vector<TokenRange>& tokens);

}  // namespace quorvanite::model
