// Parses arbitrary bytes as a release name with the shipped model and checks
// that every offset in the result lies inside the trimmed name and that the
// spans come in order without overlapping.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "quorvanite/text/unicode.hpp"
#include "shipped_parser.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorvanite::fuzz::shippedParser();  // load once, outside the measured inputs
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvanite::fuzz::require;
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const quorvanite::ParseResult result = quorvanite::fuzz::shippedParser().parse(name);
    const std::int64_t length = static_cast<std::int64_t>(quorvanite::text::trimmed(name).size());

    std::int64_t previousEnd = 0;
    for (const quorvanite::SegmentedSpan& span : result.analysis.spans) {
        require(span.begin >= previousEnd && span.begin < span.end && span.end <= length);
        previousEnd = span.end;
    }
    quorvanite::fuzz::requireOriginsWithin(result, length);
    return 0;
}
