// What every converter promises: empty or unknown text gives the empty value,
// invalid UTF-8 never throws, and concurrent callers see the results a single
// caller sees.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "convert/audio.hpp"
#include "convert/codec_hdr_bit_depth.hpp"
#include "convert/containers_platforms_subtitles.hpp"
#include "convert/editions.hpp"
#include "convert/languages.hpp"
#include "convert/resolution_source.hpp"

namespace convert = quorvanite::convert;

namespace {

// Each converter's result written as one comparable text; "" is its empty value.
struct Converter {
    const char* name;
    // Returns an owned string, so results can be kept and compared after the input text is gone.
    std::function<std::string(std::string_view)> run;
    // Channel layouts and platform tags it does not know come back upper-cased.
    bool echoesUnknownText = false;
};

// Relies on each enum keeping its empty value at 0. HdrFormat::sdr, which hdrValue gives when
// nothing matches, therefore becomes "".
template <typename Enum>
std::string number(Enum value) {
    const int n = static_cast<int>(value);
    return n == 0 ? "" : std::to_string(n);
}

std::string flag(bool value) {
    return value ? "1" : "";
}

std::string joined(const std::vector<std::string>& items) {
    // A comma follows every item, so an empty list gives "" but a list holding one empty string
    // gives ",".
    std::string out;
    for (const std::string& item : items) out += item + ",";
    return out;
}

const std::vector<Converter>& converters() {
    // A function-local static is built once even when several threads arrive together, and it is
    // only read afterwards. Its order is also the order of the results in the concurrency test. A
    // new converter added here is covered by all the tests below.
    static const std::vector<Converter> all{
        {"resolutionValue", [](std::string_view t) { return number(convert::resolutionValue(t)); }},
        {"sourceValue", [](std::string_view t) { return number(convert::sourceValue(t)); }},
        {"sourceTokenIsRemux", [](std::string_view t) { return flag(convert::sourceTokenIsRemux(t)); }},
        {"sourceTokenIsLightEncode",
         [](std::string_view t) { return flag(convert::sourceTokenIsLightEncode(t)); }},
        {"sourceTokenIsBareUhd", [](std::string_view t) { return flag(convert::sourceTokenIsBareUhd(t)); }},
        {"sourceTokenExtras",
         [](std::string_view t) {
             const convert::SourceExtras x = convert::sourceTokenExtras(t);
             // All three parts must be empty for the whole to count as empty, so a stray flag on
             // unknown text is noticed.
             return number(x.resolution) + flag(x.hdr) + flag(x.dolbyVision);
         }},
        {"audioCodecValue", [](std::string_view t) { return convert::audioCodecValue(t); }},
        {"audioChannelsValue", [](std::string_view t) { return convert::audioChannelsValue(t); }, true},
        {"audioProfileValue", [](std::string_view t) { return convert::audioProfileValue(t); }},
        {"statesAudioSampleDepth",
         [](std::string_view t) { return flag(convert::statesAudioSampleDepth(t)); }},
        {"languageCodesOfToken", [](std::string_view t) { return joined(convert::languageCodesOfToken(t)); }},
        {"editionIn", [](std::string_view t) { return number(convert::editionIn(t)); }},
        {"editionsIn",
         [](std::string_view t) {
             std::string out;
             // Written in the order in which editionsIn returns them, so a change of order counts
             // as a different result.
             for (auto kind : convert::editionsIn(t)) out += number(kind) + ",";
             return out;
         }},
        {"mediumOfContainer", [](std::string_view t) { return number(convert::mediumOfContainer(t)); }},
        {"containerValue", [](std::string_view t) { return convert::containerValue(t); }},
        {"platformValue", [](std::string_view t) { return convert::platformValue(t); }, true},
        {"subtitleFormatValue", [](std::string_view t) { return number(convert::subtitleFormatValue(t)); }},
        {"statesSubtitlesOnly", [](std::string_view t) { return flag(convert::statesSubtitlesOnly(t)); }},
        {"statesSeveralSubtitles",
         [](std::string_view t) { return flag(convert::statesSeveralSubtitles(t)); }},
        {"statesSoftwareBitness", [](std::string_view t) { return flag(convert::statesSoftwareBitness(t)); }},
        {"isChecksum", [](std::string_view t) { return flag(convert::isChecksum(t)); }},
        {"codecValue", [](std::string_view t) { return number(convert::codecValue(t)); }},
        {"hdrValue",
         [](std::string_view t) {
             const convert::HdrMatch m = convert::hdrValue(t);
             // Only a match with all four members at their empty values is shortened. The format
             // is still written then, so one set without any words would not pass as empty.
             if (m.label.empty() && m.text.empty() && m.start == -1 && m.end == -1) return number(m.format);
             return m.label + "|" + m.text + "|" + std::to_string(m.start) + "|" + std::to_string(m.end);
         }},
        {"bitDepthIn",
         [](std::string_view t) {
             const convert::SpellingMatch m = convert::bitDepthIn(t);
             // Spelled std::string() because the two returns of this lambda must have the same
             // type; a plain "" would not compile.
             if (m.label.empty() && m.text.empty() && m.start == -1 && m.end == -1) return std::string();
             return m.label + "|" + m.text + "|" + std::to_string(m.start) + "|" + std::to_string(m.end);
         }},
    };
    return all;
}

TEST(ConverterContract, EmptyAndUnknownTextGiveTheEmptyValue) {
    for (const Converter& converter : converters()) {
        EXPECT_EQ(converter.run(""), "") << converter.name;
        // "qwzy" matches no converter's vocabulary. The two that echo unknown text must give
        // exactly its upper-case form, and the others nothing.
        EXPECT_EQ(converter.run("qwzy"), converter.echoesUnknownText ? "QWZY" : "") << converter.name;
    }
}

TEST(ConverterContract, InvalidUtf8NeverThrows) {
    // The rows cover bytes that never occur in UTF-8, sequences cut short at the end of the text
    // and an overlong form, some of them beside words the converters know. A hex escape runs on
    // through every hex digit after it, so the character that follows one in a new row must not be
    // such a digit.
    const std::string texts[] = {
        "\xFF\xFE",
        "1080p\xC3",
        "\xE4\xB8",
        "ENG.\xFF.DTS-HD\xC0\xAF",
        "\xED\xA0\x80x265",        // a surrogate
        "\xF4\x90\x80\x80HDR10+",  // above U+10FFFF
        std::string("DV\0HDR", 6),
    };
    for (const Converter& converter : converters()) {
        for (const std::string& text : texts) {
            // Any result is accepted; only an exception fails.
            EXPECT_NO_THROW(converter.run(text)) << converter.name;
        }
    }
}

TEST(ConverterContract, ConcurrentCallersAgreeWithOneCaller) {
    // Chosen to reach different converters and their fallbacks, such as a misspelled resolution,
    // run-together languages and shed digits.
    const std::vector<std::string> texts{"1o8op",
                                         "1920x800",
                                         "UHD 1080p",
                                         "AMZN.WEB-DL",
                                         "WEBDLRIP",
                                         "TrueHD.Atmos.7.1",
                                         "DD2",
                                         "6CH",
                                         "JPN.ENG",
                                         "GerDub",
                                         "EngJpn",
                                         "Unrated.Directors.Cut",
                                         "Movie.2020.mkv",
                                         "Disney+",
                                         "2xSRT",
                                         "[A1B2C3D4]",
                                         "HEVC.Main10",
                                         "DVHDR",
                                         "YUV420P10",
                                         "\xE5\x9B\xBD\xE7\xB2\xA4\xE5\x8F\x8C\xE8\xAF\xAD"};
    // Filled only after the threads have finished, so the single caller cannot prepare the tables
    // for them.
    std::vector<std::string> expected;
    // Computed after the threads start, so the first use of every table (and
    // its one-time compilation) happens under contention.
    std::vector<std::vector<std::string>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        // The index is captured by value because the loop goes on changing its own copy. Each
        // thread appends only to its own element of seen, and the outer vector is never resized,
        // so no lock is needed.
        threads.emplace_back([&, t] {
            // The first round may meet tables still being set up; the later ones repeat the same
            // calls once they exist.
            for (int round = 0; round < 3; ++round) {
                for (const std::string& text : texts) {
                    for (const Converter& converter : converters()) seen[t].push_back(converter.run(text));
                }
            }
        });
    }
    // All threads must be joined before seen is read, and before the locals they hold by reference
    // go away.
    for (std::thread& thread : threads) thread.join();
    // Must nest rounds, texts and converters just as the threads do, since results are compared by
    // position: 3 rounds of 20 texts through 24 converters make 1440 entries.
    for (int round = 0; round < 3; ++round) {
        for (const std::string& text : texts) {
            for (const Converter& converter : converters()) expected.push_back(converter.run(text));
        }
    }
    // Comparing whole vectors also catches a missing or extra result, not just a differing one.
    for (const std::vector<std::string>& results : seen) EXPECT_EQ(results, expected);
}

}  // namespace
