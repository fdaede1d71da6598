// Editions (cuts, versions, restorations, scene flags, packaging) named in the
// text of an edition span.
#pragma once

#include <string_view>
#include <vector>

#include "quorvanite/export.h"
#include "quorvanite/vocabulary.hpp"

namespace quorvanite::convert {

// The edition of the first spelling, in table order, found anywhere in the
// text; none when no spelling is found.
QUORVANITE_API EditionKind editionIn(std::string_view text);

// Every edition some spelling finds in the text, each once, ascending by value.
QUORVANITE_API std::vector<EditionKind> editionsIn(std::string_view text);

// editionIn and editionsIn of one text from one search.
struct EditionsFound {
    EditionKind first = EditionKind::none;
    std::vector<EditionKind> all;
};
QUORVANITE_API EditionsFound editionsFoundIn(std::string_view text);

}  // namespace quorvanite::convert
