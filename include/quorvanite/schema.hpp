// Lookups from the names in the segmenter's schema to the library's values.
// Names are compared exactly (byte for byte, case-sensitive); a name that is
// not listed gives 0.
#ifndef QUORVANITE_SCHEMA_HPP
#define QUORVANITE_SCHEMA_HPP

#include <string_view>

#include "quorvanite/export.h"
#include "quorvanite/vocabulary.hpp"

namespace quorvanite::model::schema {

QUORVANITE_API SpanType spanType(std::string_view name) noexcept;
QUORVANITE_API ContentKind contentKind(std::string_view name) noexcept;
QUORVANITE_API AdultKind adultKind(std::string_view name) noexcept;
QUORVANITE_API AnimeKind animeKind(std::string_view name) noexcept;
QUORVANITE_API NumberingKind numberingKind(std::string_view name) noexcept;
QUORVANITE_API PackScope packScope(std::string_view name) noexcept;
QUORVANITE_API SpecialKind specialKind(std::string_view name) noexcept;

}  // namespace quorvanite::model::schema

#endif  // QUORVANITE_SCHEMA_HPP
