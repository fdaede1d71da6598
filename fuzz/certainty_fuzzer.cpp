// Loads arbitrary bytes as certainty.bin and, when they are accepted, scores
// a record with the calibrator.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "certainty/calibrator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvanite::certainty::Calibrator;
    try {
        const Calibrator calibrator = Calibrator::parse(std::span<const std::uint8_t>(data, size));
        quorvanite::ReleaseInfo info;
        info.title = "Show";
        info.origins.push_back({quorvanite::Field::title, "Show", "Show", 0, 4, 0.5f, false});
        calibrator.assess(quorvanite::Analysis{}, info);
    } catch (const std::exception&) {
    }
    return 0;
}
