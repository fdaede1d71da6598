// The JSON line of one parse result, keyed by the field vocabulary that
// training/evaluate.py reads (title, year, season, episode, quality, ...),
// plus the analysis's spans and verdicts. Shared by the probes of this folder.
#ifndef QUORVANITE_TRAINING_RECORD_LINE_HPP
#define QUORVANITE_TRAINING_RECORD_LINE_HPP

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvanite/release_info.hpp"
#include "quorvanite/vocabulary.hpp"

namespace record_line {

using namespace quorvanite;

// Turns a parse result into one line of JSON text, built by hand in a growing string. describe
// walks the record and the analysis in a fixed order and passes each value to a Writer, which
// drops empty values and places the commas. Strings, keys included, go through one escaping
// routine that leaves bytes from 0x20 up untouched apart from quote and backslash, so UTF-8 passes
// through as it came. The spans are assembled separately and added as ready-made JSON.
inline void appendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the
        // control-character test below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
            out += buffer;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Builds one flat object. The text starts as an open brace and is valid JSON only once finish has
// closed it, so a reader must treat a missing key as empty, absent or false.
class Writer {
public:
    void text(const char* key, std::string_view value) {
        if (value.empty()) return;
        keyed(key);
        appendString(out_, value);
    }
    // Only an absent number is skipped; a present 0 is written, so season 0 stays distinct from no
    // season.
    void number(const char* key, const std::optional<std::int32_t>& value) {
        if (!value) return;
        keyed(key);
        out_ += std::to_string(*value);
    }
    void flag(const char* key, bool value) {
        if (!value) return;
        keyed(key);
        out_ += "true";
    }
    void list(const char* key, const std::vector<std::string>& values) {
        if (values.empty()) return;
        keyed(key);
        out_ += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i != 0) out_ += ',';
            appendString(out_, values[i]);
        }
        out_ += ']';
    }
    // The value goes in unescaped and is written even when it is an empty list, so the caller must
    // pass complete JSON.
    void raw(const char* key, const std::string& json) {
        keyed(key);
        out_ += json;
    }
    // certainty_probe.cpp cuts exactly these two closing characters to append its own keys, so a
    // change here must be matched there.
    std::string finish() { return out_ + "}\n"; }

private:
    void keyed(const char* key) {
        // A length of 1 means only the opening brace is there, so the first key gets no comma.
        out_ += out_.size() > 1 ? "," : "";
        appendString(out_, key);
        out_ += ':';
    }
    std::string out_ = "{";
};

inline std::string describe(const ParseResult& result) {
    const ReleaseInfo& r = result.info;
    Writer w;
    w.text("title", r.title);
    w.list("alternate_title", r.alternativeTitles);
    w.text("episode_title", r.episodeTitle);
    w.text("franchise_prefix", r.franchisePrefix);
    w.number("year", r.year);
    // Year 0 marks a record without an air date.
    if (r.airDate.year != 0) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", r.airDate.year, r.airDate.month, r.airDate.day);
        w.text("air_date", date);
    }
    w.number("season", r.season);
    w.number("season_end", r.seasonEnd);
    w.number("episode", r.episode);
    w.number("episode_end", r.episodeEnd);
    w.number("absolute_episode", r.absoluteEpisode);
    w.number("absolute_episode_end", r.absoluteEpisodeEnd);
    w.text("quality", label(r.screenSize));
    w.text("release_source", label(r.source));
    w.text("codec", label(r.videoCodec));
    w.text("audio", r.audioCodec);
    w.text("audio_channels", r.audioChannels);
    w.list("audio_language", r.audioLanguages);
    w.list("subtitle_language", r.subtitleLanguages);
    w.text("release_group", r.releaseGroup);
    w.text("container", r.container);
    w.text("platform", r.platform);
    w.text("hdr", r.hdr);
    w.text("edition", label(r.edition));
    w.text("medium", label(r.medium));
    w.flag("proper", r.proper);
    w.flag("repack", r.repack);
    w.flag("remux", r.remux);
    w.flag("dual_audio", r.dualAudio);
    if (const FieldOrigin* depth = originOf(r, Field::bitDepth)) w.text("bit_depth", depth->value);
    // The checksum falls back to the origin's text when its value is empty.
    if (const FieldOrigin* crc = originOf(r, Field::crc32)) w.text("crc32", crc->value.empty() ? crc->text : crc->value);
    if (const FieldOrigin* site = originOf(r, Field::siteBanner)) w.text("site", site->text);
    w.flag("anime", r.anime);
    w.flag("fallback", r.fallback);
    const Analysis& a = result.analysis;
    w.text("content_kind", a.contentKindVerdict.label);
    w.text("numbering_kind", a.numberingKindVerdict.label);
    w.text("pack_scope", a.packScopeVerdict.label);
    w.text("special_kind", a.specialKindVerdict.label);
    w.text("adult_kind", a.adultVerdict.label);
    std::string spans = "[";
    for (std::size_t i = 0; i < a.spans.size(); ++i) {
        const auto& s = a.spans[i];
        if (i != 0) spans += ',';
        spans += '[';
        appendString(spans, s.typeName);
        // One span comes out as ["title",0,11]: type name, begin, end.
        spans += ',' + std::to_string(s.begin) + ',' + std::to_string(s.end) + ']';
    }
    w.raw("spans", spans + "]");
    return w.finish();
}

}  // namespace record_line

#endif  // QUORVANITE_TRAINING_RECORD_LINE_HPP
