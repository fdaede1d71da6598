// Season and episode written with words, in the languages release names use:
// "Season 2 Episode 3", "Stagione 3 Episodio 4", "Staffel 2 Folge 5",
// "2 сезон 5 серия", "2.Sezon 7.Bölüm", "시즌2 3화", "第2季 第05集", and Russian
// written in Latin letters ("3.sezon.22.seria", "8.sez.21.ser").
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/numbering/numbering.hpp"
#include "convert/value_helpers.hpp"
#include "quorvanite/text/regex.hpp"

namespace quorvanite::convert {

namespace {

// A number in ASCII digits or in CJK numerals (第二季).
#define QV_NUMBER                                                                                            \
    "(\\d{1,4}|[\u3007\u96f6\u4e00\u4e8c\u4e24\u5169\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341\u767e]" \
    "{1,6})"
// What may follow a number before its word: ordinal endings (3ª, 12º, 2nd,
// 12-я), a dot (2.Sezon) and separators.
#define QV_ORDINAL \
    "(?:\u00aa|\u00ba|\u00b0|st|nd|rd|th|e|er|\u00e8me|eme|-?(?:\u044f|\u0439|\u0438\u0439|\u044b\u0439))?"

// Longer words before their prefixes, so that the alternation takes the whole word.
// "se" is the Dutch short form (Se.3 afl.3); it only leads its number, and so
// do the Nordic and Romanian words and the British "Series 2 Episode 3".
#define QV_SEASON_WORD                                                                                      \
    "(?:seasons?|saisons?|staffeln?|stagioni|stagione|temporadas?|sezonul|sezonu|sezony|sezon|sez|seizoen|" \
    "s\u00e4song|sasong|s\u00e6son|saeson|sesong|kausi|series|sn|se|"                                       \
    "\u0441\u0435\u0437\u043e\u043d(?:\u0430|\u044b)?|\uc2dc\uc98c|\u5b63|\u671f)"
// The Korean, Japanese and Chinese words (화, 회, 話, 话, 集) only follow their
// number: "集 1080" is no episode.
#define QV_EPISODE_WORD                                                                                  \
    "(?:episodes?|episodios?|\u00e9pisodes?|epis\u00f3dios?|cap[i\u00ed]tulos?|folgen?|odcinki|odcinek|" \
    "b\u00f6l\u00fcm|bolum|afleveringen|aflevering|afl|avsnitt|afsnit|jakso|episodul|"                   \
    "\u0441\u0435\u0440\u0438(?:\u044f|\u0438|\u0439)|\u044d\u043f\u0438\u0437\u043e\u0434|ep|cap)"
// Words that may also stand after their number; the others only lead it.
#define QV_SEASON_TRAILING_WORD                                                   \
    "(?:seasons?|saisons?|staffel|stagione|temporadas?|sezonu|sezon|sez|seizoen|" \
    "\u0441\u0435\u0437\u043e\u043d(?:\u0430|\u044b)?|\uc2dc\uc98c|\u5b63|\u671f)"
#define QV_EPISODE_TRAILING_WORD                                                               \
    "(?:episodes?|episodio|\u00e9pisode|cap[i\u00ed]tulo|folge|odcinek|b\u00f6l\u00fcm|bolum|" \
    "aflevering|seriya|seria|serii|ser|"                                                       \
    "\u0441\u0435\u0440\u0438(?:\u044f|\u0438|\u0439)|\u044d\u043f\u0438\u0437\u043e\u0434|"   \
    "\ud654|\ud68c|\u8a71|\u8bdd|\u96c6)"
#define QV_RANGE "(?:(?:[ ._]*(?:-|~|\u2013)[ ._]*|_)" QV_NUMBER ")?"
// Word edges: no letter right before a leading word, none after a trailing one.
#define QV_BEFORE "(?<![A-Za-z\u00c0-\u024f\u0400-\u04ff])"
#define QV_AFTER "(?![A-Za-z\u00c0-\u024f\u0400-\u04ff])"

struct NumberAt {
    std::int32_t value = 0;
    std::int32_t last = 0;
    std::size_t start = 0;  // of the number
    std::size_t end = 0;
    std::size_t matchStart = 0;
    std::size_t matchEnd = 0;
    bool found = false;
};

std::int32_t numberValue(std::string_view digits) {
    if (digits.empty()) return 0;
    if (digits.front() >= '0' && digits.front() <= '9') return integer(digits);
    return markerNumbersIn(digits).first;
}

NumberAt numberOf(const text::Match& match, int numberGroup, int rangeGroup) {
    NumberAt at;
    if (!match.matched) return at;
    at.value = numberValue(match.captured(numberGroup));
    if (rangeGroup > 0) at.last = numberValue(match.captured(rangeGroup));
    at.start = match.capturedStart(numberGroup);
    at.end = match.capturedEnd(numberGroup);
    at.matchStart = match.capturedStart(0);
    at.matchEnd = match.capturedEnd(0);
    at.found = at.value > 0 || match.captured(numberGroup) == "0" || match.captured(numberGroup) == "00";
    return at;
}

// The first match of `regex` in the text whose number is not at `avoid`.
NumberAt firstNumber(const text::Regex& regex, std::string_view text, int numberGroup, int rangeGroup,
                     std::size_t avoid) {
    std::size_t position = 0;
    while (position < text.size()) {
        const text::Match match = regex.match(text, position);
        if (!match.matched) break;
        NumberAt at = numberOf(match, numberGroup, rangeGroup);
        if (at.found && at.start != avoid) return at;
        position = match.capturedEnd(0) > position ? match.capturedEnd(0) : position + 1;
    }
    return {};
}

// Whether an ASCII text could hold a season word in either place: a
// leading word at a word start followed by separators and a digit, or a
// trailing word with no letter after it. Every ASCII spelling of the word lists
// above is here; text with any other byte is left to the expressions, whose
// caseless matching also takes letters such as the long s and the Kelvin sign.
// Most names hold none, and this scan costs far less than the two expressions.
bool mayHoldSeasonWord(std::string_view text) {
    static constexpr std::string_view leadingWords[] = {
        "season",    "seasons",    "saison",  "saisons", "staffel", "staffeln", "stagioni", "stagione",
        "temporada", "temporadas", "sezonul", "sezonu",  "sezony",  "sezon",    "sez",      "seizoen",
        "sasong",    "saeson",     "sesong",  "kausi",   "series",  "sn",       "se"};
    static constexpr std::string_view trailingWords[] = {"season",  "seasons",  "saison",    "saisons",
                                                         "staffel", "stagione", "temporada", "temporadas",
                                                         "sezonu",  "sezon",    "sez",       "seizoen"};
    // The first letters of the leading words and the last two of the
    // trailing words (all of three letters or more): most runs of letters
    // start or end in none of them and skip the comparisons.
    static constexpr std::uint32_t kLeadingStarts = [] {
        std::uint32_t bits = 0;
        for (const std::string_view word : leadingWords) bits |= 1u << (word.front() - 'a');
        return bits;
    }();
    static constexpr std::array<bool, 26 * 26> kTrailingEndings = [] {
        std::array<bool, 26 * 26> endings{};
        for (const std::string_view word : trailingWords)
            endings[static_cast<std::size_t>((word[word.size() - 2] - 'a') * 26 + (word.back() - 'a'))] =
                true;
        return endings;
    }();
    const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    // Setting bit 5 lowers an ASCII capital and moves no other byte onto a
    // small letter.
    const auto letter = [](char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; };
    const auto among = [&lower](std::uint32_t bits, char c) {
        return ((bits >> (lower(c) - 'a')) & 1u) != 0;
    };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto sameWord = [&lower](std::string_view letters, std::string_view word) {
        if (letters.size() != word.size()) return false;
        for (std::size_t k = 0; k < word.size(); ++k)
            if (lower(letters[k]) != word[k]) return false;
        return true;
    };
    if (holdsNonAscii(text)) return true;
    if (std::none_of(text.begin(), text.end(), digit)) return false;  // both forms need a number
    // The words are letters alone and neither form lets a letter follow one,
    // so a word ends where a run of letters ends: a leading word is a whole
    // run, a trailing word any ending of one.
    for (std::size_t at = 0; at < text.size();) {
        if (!letter(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && letter(text[end])) ++end;
        const std::string_view run = text.substr(at, end - at);
        at = end;
        std::size_t next = end;
        while (next < text.size() && (text[next] == ' ' || text[next] == '.' || text[next] == '_' ||
                                      text[next] == ':' || text[next] == '-'))
            ++next;
        if (next < text.size() && digit(text[next]) && among(kLeadingStarts, run.front())) {
            for (const std::string_view word : leadingWords)
                if (sameWord(run, word)) return true;
        }
        if (run.size() < 3 || !kTrailingEndings[static_cast<std::size_t>(
                                  (lower(run[run.size() - 2]) - 'a') * 26 + (lower(run.back()) - 'a'))])
            continue;
        for (const std::string_view word : trailingWords)
            if (word.size() <= run.size() && sameWord(run.substr(run.size() - word.size()), word))
                return true;
    }
    return false;
}

NumberAt seasonIn(std::string_view text) {
    if (!mayHoldSeasonWord(text)) return {};
    static const text::Regex leading(QV_BEFORE QV_SEASON_WORD "[ ._:\\-]*" QV_NUMBER "(?!\\d)", true);
    static const text::Regex trailing(
        "(?<!\\d)(?:\u7b2c)?" QV_NUMBER QV_ORDINAL "[ ._\\-]*" QV_SEASON_TRAILING_WORD QV_AFTER, true);
    const NumberAt lead = firstNumber(leading, text, 1, 0, std::string_view::npos);
    const NumberAt trail = firstNumber(trailing, text, 1, 0, std::string_view::npos);
    if (lead.found && (!trail.found || lead.matchStart <= trail.matchStart)) return lead;
    return trail;
}

NumberAt episodeIn(std::string_view text, std::size_t seasonNumberStart) {
    static const text::Regex leading(QV_BEFORE QV_EPISODE_WORD "[ ._:\\-]*" QV_NUMBER "(?!\\d)" QV_RANGE,
                                     true);
    // 全 before the number counts the episodes of a pack ("全26集"), no episode.
    static const text::Regex trailing("(?<!\\d)(?<!\u5168)(?:\u7b2c)?" QV_NUMBER QV_RANGE QV_ORDINAL
                                      "[ ._\\-]*" QV_EPISODE_TRAILING_WORD QV_AFTER,
                                      true);
    const NumberAt lead = firstNumber(leading, text, 1, 2, seasonNumberStart);
    if (lead.found) return lead;
    return firstNumber(trailing, text, 1, 2, seasonNumberStart);
}

}  // namespace

std::size_t wordedSeasonStart(std::string_view text) {
    const NumberAt season = seasonIn(text);
    return season.found ? season.matchStart : std::string_view::npos;
}

std::optional<WordedSeasonEpisode> wordedSeasonEpisodeIn(std::string_view text) {
    const NumberAt season = seasonIn(text);
    if (!season.found) return std::nullopt;
    NumberAt episode = episodeIn(text, season.start);
    if (!episode.found) return std::nullopt;
    WordedSeasonEpisode found;
    found.marker = {season.value, episode.value, 0, 1, true};
    // Spanish chapters restate the season: "Temporada 4 Cap.408" is episode 8.
    const std::string_view episodeWord = text.substr(episode.matchStart, 3);
    const std::string_view digits = text.substr(episode.start, episode.end - episode.start);
    const std::string seasonDigits = std::to_string(season.value);
    if ((episodeWord == "Cap" || episodeWord == "cap" || episodeWord == "CAP") &&
        digits.size() == seasonDigits.size() + 2 && digits.substr(0, seasonDigits.size()) == seasonDigits) {
        found.marker.first = integer(digits.substr(seasonDigits.size()));
        episode.value = found.marker.first;
        if (episode.last > 100 && std::to_string(episode.last).substr(0, seasonDigits.size()) == seasonDigits)
            episode.last %= 100;
    }
    if (episode.last > episode.value) {
        found.marker.last = episode.last;
        found.marker.count = episode.last - episode.value + 1;
    }
    found.seasonStart = static_cast<std::int32_t>(season.matchStart);
    found.seasonEnd = static_cast<std::int32_t>(season.matchEnd);
    found.episodeStart = static_cast<std::int32_t>(episode.matchStart);
    found.episodeEnd = static_cast<std::int32_t>(episode.matchEnd);
    return found;
}

}  // namespace quorvanite::convert
