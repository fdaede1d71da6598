// Parses arbitrary bytes as a file path with the shipped model and checks
// that the record names the path and that every span lies inside it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shipped_parser.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorvanite::fuzz::shippedParser();  // load once, outside the measured inputs
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvanite::fuzz::require;
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const quorvanite::ParseResult result = quorvanite::fuzz::shippedParser().parsePath(path);
    const auto length = static_cast<std::int64_t>(size);
    require(result.info.name == path);
    for (const quorvanite::SegmentedSpan& span : result.analysis.spans)
        require(span.begin >= 0 && span.begin <= span.end && span.end <= length);
    quorvanite::fuzz::requireOriginsWithin(result, length);
    return 0;
}
