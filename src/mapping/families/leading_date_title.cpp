// A date that leads the name ahead of the title ("2023.7.14.Some.Film.1999…",
// the day it was shared): the segmenter runs it into the title, with the film's
// year at the title's end.
#include <string>

#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/text/regex.hpp"

namespace quorvanite::model {

void cutLeadingDateFromTitle(MappingState& state) {
    static const text::Regex leadingDate(R"(^(?:19|20)\d\d[. _-]\d{1,2}[. _-]\d{1,2}[. _-](?=\D))", false);
    static const text::Regex titleParts(R"(^(?:19|20)\d\d \d{1,2} \d{1,2} (.+?)(?: ((?:19|20)\d\d))?$)",
                                        false);
    ReleaseInfo& info = state.info;
    if (!leadingDate.matches(state.name)) return;
    const text::Match parts = titleParts.match(info.title);
    if (!parts.matched) return;
    const std::string_view year = parts.captured(2);
    if (!year.empty() && !info.year) {
        info.year = integer(year);
        const std::size_t at = state.name.find(year, 10);
        if (at != std::string_view::npos)
            state.builder.record(Field::year, std::string(year), scannedSpan(at, at + 4), year);
    }
    // A year other than the record's ends the title itself ("Blade Runner 2049"): the title keeps it.
    const bool ownYear = year.empty() || info.year == integer(year);
    info.title = ownYear ? std::string(parts.captured(1)) : info.title.substr(parts.capturedStart(1));
}

}  // namespace quorvanite::model
