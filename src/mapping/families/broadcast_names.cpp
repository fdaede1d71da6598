// Broadcast recordings and site names: the recorder's stamp of date and time
// ("202405061830_番組名 #12….ts", "[202405061830-局名]"), whose channel is no
// group, and a frame height alone in its bracket before the episode
// ("[2160][TV Series][TV 08]").
#include <string>

#include "convert/value_helpers.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/text/regex.hpp"

namespace quorvanite::model {

namespace {

constexpr std::size_t kStampDigits = 12;  // yyyymmddhhmm

// The date of a recorder's stamp, or the empty reading: a real date, an hour
// below 24 and a minute below 60.
convert::DateReading stampDate(std::string_view digits) {
    const std::int32_t hour = integer(digits.substr(8, 2));
    const std::int32_t minute = integer(digits.substr(10, 2));
    if (hour > 23 || minute > 59) return {};
    return convert::dateIn(digits.substr(0, 8));
}

}  // namespace

bool mappedAsBroadcastStamp(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (text.size() != kStampDigits || !convert::allAsciiDigits(text) || state.info.airDate.year != 0)
        return false;
    convert::DateReading date = stampDate(text);
    if (date.date.year == 0) return false;
    state.info.airDate = date.date;
    state.builder.record(Field::airDate, std::move(date.iso), span, text);
    state.broadcastStampEnd = span.end;
    return true;
}

bool isChannelAfterStamp(const MappingState& state, const SegmentedSpan& span) {
    // "[202405061830-局名]": the channel follows the stamp after a dash.
    return state.broadcastStampEnd >= 0 && span.begin == state.broadcastStampEnd + 1 &&
           state.name[static_cast<std::size_t>(state.broadcastStampEnd)] == '-';
}

bool isFrameHeightBeforeTheEpisode(const MappingState& state, const SegmentedSpan& span,
                                   std::string_view text) {
    // "[2160][TV Series][TV 08]": alone in its bracket, a frame height with a
    // later bracket that opens with an episode word.
    static const text::Regex laterEpisode(R"(\[(?:TV|EP|E|\x{7B2C})[ ._]?\d)", true);
    if (!isBareFrameHeight(text) || text.size() < 3 || !fillsItsBracket(state.name, span)) return false;
    return laterEpisode.matches(state.name, static_cast<std::size_t>(span.end));
}

}  // namespace quorvanite::model

namespace quorvanite::model {

void preferClosingSiteGroup(MappingState& state) {
    // "[标题][English Title][2023][WEB-DL][2160][TV Series][TV 08][SiteWEB]": a
    // name of brackets alone, signed in its last bracket by a web-release
    // group (…WEB), leads with its title, not with a group.
    ReleaseInfo& info = state.info;
    if (info.releaseGroups.size() < 2 || !state.name.starts_with('[')) return;
    const std::string& last = info.releaseGroups.back();
    if (last.size() < 5 || !containsAsciiWithoutCase(std::string_view(last).substr(last.size() - 3), {"web"}))
        return;
    const std::size_t close = state.name.rfind(']');
    if (close == std::string_view::npos ||
        state.name.substr(close + 1).find_first_not_of(" .") != std::string_view::npos)
        return;
    const std::string_view closing = state.name.substr(0, close);
    if (!closing.ends_with(last)) return;
    const std::string first = info.releaseGroup;
    info.releaseGroup = last;
    info.releaseGroups.erase(info.releaseGroups.begin());
    if (!first.empty() && first != info.title) appendUnique(info.alternativeTitles, first);
}

}  // namespace quorvanite::model

namespace quorvanite::model {

void readBroadcastRecording(MappingState& state) {
    ReleaseInfo& info = state.info;
    // "202401151900_番組「特集」…": the recorder's stamp read into the title.
    static const text::Regex stampedTitle(R"(^(\d{12})[ _](.+)$)", false);
    if (const text::Match match = stampedTitle.match(info.title); match.matched) {
        convert::DateReading date = stampDate(match.captured(1));
        if (date.date.year != 0) {
            if (info.airDate.year == 0) {
                info.airDate = date.date;
                if (!info.year) info.year = date.date.year;
                state.builder.record(Field::airDate, std::move(date.iso), scannedSpan(0, kStampDigits),
                                     state.name.substr(0, kStampDigits));
            }
            info.title = std::string(match.captured(2));
        }
    }
    // Japanese programme guides mark a broadcast with subtitles [字] (the
    // captions, in Japanese), several audio tracks [多] and two languages [二].
    const auto marked = [&](std::string_view mark) {
        for (const std::string_view open : {"[", "\u3010", "\uFF3B"}) {
            const std::size_t at = state.name.find(std::string(open) + std::string(mark));
            if (at != std::string_view::npos) {
                const std::size_t after = at + open.size() + mark.size();
                if (after < state.name.size() && (state.name.substr(after).starts_with("]") ||
                                                  state.name.substr(after).starts_with("\u3011") ||
                                                  state.name.substr(after).starts_with("\uFF3D")))
                    return true;
            }
        }
        return false;
    };
    if (!holdsEastAsianText(state.name)) return;
    if (marked("\u5B57") && info.subtitleLanguages.empty()) info.subtitleLanguages.emplace_back("jpn");
    if (marked("\u591A")) info.multiAudio = true;
    if (marked("\u4E8C")) info.dualAudio = true;
}

}  // namespace quorvanite::model
