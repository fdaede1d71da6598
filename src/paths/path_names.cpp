/*
 * Recognises parts of a path by their shape: season folders, known file extensions, and stems that
 * say too little to serve as a title. The patterns are static locals, built on the first call and
 * reused after it. The thin name patterns describe a whole stem, so a known extension has to be
 * cut off first. Several of them overlap, and the order of the checks decides which answer wins.
 */
#include "paths/path_names.hpp"

#include <charconv>

#include "quorvanite/text/regex.hpp"

namespace quorvanite {

namespace {

std::optional<std::int32_t> number(std::string_view digits) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is not a digit and still reports success, so
    // the end must be compared too. Empty or overflowing input gives an error, and both cases
    // return nothing.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool matches(const text::Regex& pattern, std::string_view text) {
    return pattern.matches(text);
}

}  // namespace

// The pattern must cover the whole name: "season 02" gives 2 and "specials" gives 0, while "season
// 2 extras" gives nothing.
std::optional<std::int32_t> seasonOfFolder(std::string_view folder) {
    static const text::Regex season(
        "^(?:season|saison|staffel|series|temporada|stagione|seizoen|sezon|s\u00e4song|s\u00e6son|sesong|"
        "kausi|\u0441\u0435\u0437\u043e\u043d|s)[ ._-]*(\\d{1,4})$",
        true);
    static const text::Regex specials("^(?:specials?|season[ ._-]*specials|sp)$", true);
    if (folder.size() > 24) return std::nullopt;
    const text::Match match = season.match(folder);
    if (match.matched) return number(match.captured(1));
    if (matches(specials, folder)) return 0;
    return std::nullopt;
}

// Cuts one known extension: "show.mkv.nfo" becomes "show.mkv", and an unlisted ending such as
// ".1080p" stays. The result points into the caller's text, which must outlive it.
std::string_view fileStem(std::string_view file) {
    static const text::Regex extension(
        "\\.(?:mkv|mp4|m4v|avi|wmv|mov|mpg|mpeg|ts|m2ts|mts|vob|ifo|bup|iso|img|ogm|ogv|webm|flv|divx|xvid|"
        "rmvb|rm|3gp|asf|wtv|evo|srt|ass|ssa|sub|idx|sup|vtt|smi|nfo|sfv|mp3|flac|m4a|aac|ogg|opus|wav|"
        "m4b|epub|pdf|mobi|azw3|cbz|cbr)$",
        true);
    const text::Match match = extension.match(file);
    if (!match.matched) return file;
    return file.substr(0, match.capturedStart(0));
}

ThinName thinName(std::string_view stem) {
    static const text::Regex hash(
        "^(?:[0-9a-f]{8,}|[0-9a-z]{16,}|[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})$", true);
    static const text::Regex hasDigit("\\d", false);
    static const text::Regex abbreviation("^[a-z0-9]{2,8}-[a-z0-9.]+(?:-[a-z0-9.]+)*$", false);
    static const text::Regex sample("(?:^|[^a-z])sample(?:$|[^a-z])", true);
    static const text::Regex discFile(
        "^(?:vts_\\d\\d_\\d|video_ts|\\d{5}|\\d{1,3}|(?:cd|dvd|disc|disk)[ ._-]*\\d{1,2})$", true);
    static const text::Regex episodeLabel(
        // A bare number needs " - " or ". " after it: "2012.2009.1080p" is a title.
        "^(?:(?:ep|ep\\.|episode|episodio|folge|e)[ ._-]*\\d{1,4}|\\d{1,4}(?:$| *- +|\\. )|"
        "s\\d{1,4}[ ._-]*e\\d{1,4}|\\d{1,2}x\\d{2,3}(?:$|[ ._-]))",
        true);
    static const text::Regex language(
        "^(?:\\d{1,3}[ ._-]*)?(?:english|eng|en|french|fre|fra|fr|german|ger|deu|de|spanish|spa|es|italian|ita|"
        "it|portuguese|por|pt|dutch|nld|nl|russian|rus|ru|japanese|jpn|ja|chinese|chi|zho|zh|korean|kor|ko|"
        "arabic|ara|swedish|swe|norwegian|nor|danish|dan|finnish|fin|polish|pol|turkish|tur|hebrew|heb|"
        "unknown|und|forced|sdh|full|default)(?:[ ._-]+(?:[a-z]{2,3}|forced|sdh|full|cc|hi|default)){0,3}$",
        true);
    // A file called just ".mkv" arrives here with an empty stem.
    if (stem.empty()) return ThinName::hash;
    // The digit is required because plain words can fit the pattern: "deadbeef" is eight hex
    // letters but is not taken as a hash.
    if (stem.size() <= 64 && matches(hash, stem) && matches(hasDigit, stem)) return ThinName::hash;
    // This comes before the episode check because one to three bare digits fit both: "07" is a
    // disc file, while "1234" goes on to become an episode label.
    if (matches(discFile, stem)) return ThinName::discFile;
    if (matches(sample, stem)) return ThinName::sample;
    // Must precede the abbreviation check, which "en-forced" would also pass.
    if (stem.size() <= 48 && matches(language, stem)) return ThinName::language;
    if (matches(episodeLabel, stem)) return ThinName::episodeLabel;
    if (stem.size() <= 64 && matches(abbreviation, stem)) return ThinName::abbreviation;
    return ThinName::no;
}

}  // namespace quorvanite
