// Every value of a parse result except its timings, as one text, so that two
// results can be compared in one assertion that shows where they differ.
#pragma once

#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quorvanite/release_info.hpp"

namespace quorvanite::test {

// Writes the values in a fixed order as key and value pairs, so equal results give equal text and
// a failed string comparison shows the differing key. The text is meant for comparing only:
// separators inside values are not escaped, so it cannot be parsed back reliably.
inline std::string fingerprint(const ParseResult& result) {
    std::ostringstream out;
    // Nine significant digits are enough to tell any two different floats apart. The setting stays
    // on the stream, so it holds for each confidence written below.
    out << std::setprecision(9);  // every float to the last bit
    // An unset number is written as "-", which keeps it distinct from a real 0.
    const auto number = [&](const char* key, const std::optional<std::int32_t>& value) {
        out << key << '=' << (value ? std::to_string(*value) : "-") << ' ';
    };
    // The bar follows each value, so an empty list gives "[]" while a list with one empty text
    // gives "[|]".
    const auto list = [&](const char* key, const std::vector<std::string>& values) {
        out << key << "=[";
        for (const std::string& value : values) out << value << '|';
        out << "] ";
    };
    const ReleaseInfo& r = result.info;
    out << "name=" << r.name << " title=" << r.title << " episode_title=" << r.episodeTitle
        << " franchise=" << r.franchisePrefix << " container=" << r.container << " platform=" << r.platform
        << " audio=" << r.audioCodec << '/' << r.audioChannels << '/' << r.audioProfile << " hdr=" << r.hdr
        << " group=" << r.releaseGroup << ' ';
    list("alternatives", r.alternativeTitles);
    list("groups", r.releaseGroups);
    list("languages", r.audioLanguages);
    list("subtitles", r.subtitleLanguages);
    number("year", r.year);
    number("season", r.season);
    number("season_end", r.seasonEnd);
    number("episode", r.episode);
    number("episode_end", r.episodeEnd);
    number("absolute", r.absoluteEpisode);
    number("absolute_end", r.absoluteEpisodeEnd);
    number("count", r.episodeCount);
    // The casts make one-byte values print as digits. Without them a byte-sized integer would be
    // written as a character, and a scoped enum would not compile.
    out << "date=" << r.airDate.year << '-' << int(r.airDate.month) << '-' << int(r.airDate.day)
        << " revision=" << r.revision << " real=" << r.realCount << " enums=" << int(r.medium) << ','
        << int(r.screenSize) << ',' << int(r.source) << ',' << int(r.edition) << ',' << int(r.videoCodec)
        << ',' << int(r.subtitleFormat) << ',' << int(r.contentKind) << ',' << int(r.numberingKind) << ','
        << int(r.packScope) << ',' << int(r.specialKind) << ',' << int(r.adultKind) << " editions=";
    for (EditionKind edition : r.editions) out << int(edition) << ',';
    // One digit per flag, told apart by position alone: a single 1 in twelfth place means tenBit.
    // Both sides of a comparison need the same order.
    const bool flags[] = {r.proper,      r.repack,      r.pack,     r.special,    r.complete,  r.hdr10,
                          r.dolbyVision, r.hdr10Plus,   r.hlg,      r.remux,      r.aiUpscale, r.tenBit,
                          r.hybrid,      r.lightEncode, r.threeD,   r.downscaled, r.dualAudio, r.englishDub,
                          r.multiAudio,  r.multiSubs,   r.hardSubs, r.anime,      r.hasTitle,  r.fallback};
    out << " flags=";
    for (bool flag : flags) out << (flag ? '1' : '0');
    out << " confidences=" << r.contentConfidence << ',' << r.animeConfidence << ',' << r.numberingConfidence
        << ',' << r.packConfidence << ',' << r.specialConfidence << ',' << r.adultConfidence << " origins=";
    // Origins are written in stored order and not sorted, so two results with the same origins in
    // a different order count as different.
    for (const FieldOrigin& o : r.origins)
        out << int(o.field) << ':' << o.value << ':' << o.text << ':' << o.begin << ':' << o.end << ':'
            << o.confidence << ':' << o.unresolved << ';';
    const Analysis& a = result.analysis;
    // The kernel path is part of the text, so results that agree in all else but ran on different
    // kernels do not compare equal.
    out << " segmented=" << a.segmented << " tokens=" << a.tokenCount << " kernel=" << a.kernelPath
        << " spans=";
    for (const SegmentedSpan& s : a.spans)
        out << int(s.type) << ':' << s.typeName << ':' << s.begin << ':' << s.end << ':' << s.confidence
            << ';';
    // The verdicts share one key, so their place in this list tells which is which.
    for (const SegmentedField* v : {&a.contentKindVerdict, &a.adultVerdict, &a.numberingKindVerdict,
                                    &a.packScopeVerdict, &a.specialKindVerdict, &a.animeVerdict})
        out << " verdict=" << v->label << ':' << v->confidence;
    return out.str();
}

}  // namespace quorvanite::test
