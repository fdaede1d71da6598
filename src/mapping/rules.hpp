// The span rules and finishing steps of the release mapping, by theme. Each
// span rule gets the span and its trimmed text (never empty) and records its
// origins through the state's builder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mapping/mapping_state.hpp"
#include "quorvanite/analysis.hpp"
#include "quorvanite/convert.hpp"

namespace quorvanite::model {

// A lettered season cut off from the episode or run of episodes that
// follows it ("S2023" of S2023E05) with them, else the text (numbering_rules.cpp).
std::string withFollowingEpisode(std::string_view name, const SegmentedSpan& span, std::string_view text);

// Before the mapping: when a span glued a frame size to what comes before it
// across a dash ("s01e03-1080p", "2021-1080p"), pieces holds the spans with
// that one split in two, and the result is true (span_pieces.cpp).
bool splitGluedSpans(std::string_view name, const std::vector<SegmentedSpan>& spans,
                     std::vector<SegmentedSpan>& pieces);

// Titles and years (title_rules.cpp).
// Keeps a piece that comes before any title for the main title piece right
// after it ("나는" of "나는 SOLO"); dropped when none follows.
void holdPending(MappingState& state, const SegmentedSpan& span, std::string piece);
void mapMainSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
void mapAltSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
void mapSubtitlePartSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
void mapFranchisePrefixSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
void mapEpisodeTitleSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
// A word for "to" right after an episode marker and before a number ("215 ao
// 220"): part of a run of episodes, not an episode title.
bool isRangeWordAfterEpisode(const MappingState& state, const SegmentedSpan& span, std::string_view text);
void mapYearSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
// "The.Director's.Cut.2015": a title that is only an article goes on with the
// piece right after it, whatever its type; true when it did.
bool completesAnArticleTitle(MappingState& state, const SegmentedSpan& span, std::string_view text);
// A broadcast recording's leading yymmdd air date ("221206 Show ep08") when the
// span starts the name with one before any title, else the empty reading.
convert::DateReading leadingAirDate(const MappingState& state, const SegmentedSpan& span, std::string_view text);

// Pack, special and numbering markers (numbering_rules.cpp).
void mapPackMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
void mapSpecialMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
void mapVolumeMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
void mapSeasonMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
void mapEpisodeMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
void mapSeasonEpisodeMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
// Old and local numbering (local_numbering.cpp). A season marker that runs on
// into its episode or run and perhaps a year ("Season 3 - 04", "S02 05-06",
// "S2.03.2019"), and the Russian "04-07" typed as a run (season 4 episode 7):
// true when read, else nothing is recorded.
bool mappedAsSeasonThenEpisode(MappingState& state, const SegmentedSpan& span, std::string_view text);
bool mappedAsLocalSeasonEpisode(MappingState& state, const SegmentedSpan& span, std::string_view text);
// "剧名2第10集" as one episode marker before any title: the title and the episode
// (cjk_names.cpp); true when read.
bool mappedAsTitleThenEpisode(MappingState& state, const SegmentedSpan& span, std::string_view text);
// "05-Kanji Title 22 [CRC].avi": digits that start the name, a dash glued to the
// title's first letter, and a bare episode number later: the digits are the title's.
bool isNumberLeadingTheTitle(const MappingState& state, const SegmentedSpan& span, std::string_view text);

// A source word cut at its dash ("SAT-Rip", "BR-Screener"): the span after the
// dash read with the word before it, when together they name another source
// than the word alone; true when read (source_words.cpp).
bool mappedAsDashedSource(MappingState& state, const SegmentedSpan& span, std::string_view text);

// Broadcast recordings and site names (broadcast_names.cpp): a recorder's stamp
// yyyymmddhhmm typed as a year gives the air date (true when read); the channel
// right after its dash is no group; a frame height alone in its bracket before a
// bracket that opens with an episode word ("[2160][TV Series][TV 08]") is no episode.
bool mappedAsBroadcastStamp(MappingState& state, const SegmentedSpan& span, std::string_view text);
bool isChannelAfterStamp(const MappingState& state, const SegmentedSpan& span);
bool isFrameHeightBeforeTheEpisode(const MappingState& state, const SegmentedSpan& span,
                                   std::string_view text);

// Video, edition and tag spans; each family dispatches on span.type itself.
// resolution, frame_size, source_type, platform, codec, bit_depth, hdr:
void mapVideoSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
// edition:
void mapEditionSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
// container, file_extension, crc32:
void mapTagSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);

// Audio, subtitle and group spans.
// audio_codec, audio_feature, audio_channels, audio_language, dual_audio_tag:
void mapAudioSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
// subtitle_language, hardsub_tag:
void mapSubtitleSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
// release_group, site_banner, tracker_tag:
void mapGroupSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
// Chinese words that name a language ("国语", "[国语音轨+中文字幕]", "中字"), typed as
// a group or a later title piece: the audio or, with 字, the subtitle language.
// False, with nothing recorded, for other texts (group_rules.cpp).
bool mappedAsChineseLanguageTag(MappingState& state, const SegmentedSpan& span, std::string_view text);
// The same for mapSubtitleSpan's own subtitle_language span, except that a tag
// that stays whole and names subtitles ("国语内封字幕") is false, left to it.
bool mappedAsChineseLanguageTagInSubtitleSpan(MappingState& state, const SegmentedSpan& span,
                                              std::string_view text);
// "[Multiple Subtitle][ENG][POR-BR]": a language alone in its bracket right after
// such a bracket, or after another of the list, is a subtitle language, typed as a
// spoken language or a group. False, with nothing recorded, otherwise (subtitle_rules.cpp).
bool mappedInSubtitleList(MappingState& state, const SegmentedSpan& span, std::string_view text);
// Language tags typed loosely: a subtitle tag typed as a spoken language or an
// edition ("ENG-SUB", "NapisyPL"), "DubbingPL" as an edition, "Port.BR".
// False, with nothing recorded, for other texts (language_tags.cpp).
bool mappedAsLanguageTag(MappingState& state, const SegmentedSpan& span, std::string_view text);
// "Ger.Spa.Eng.Sub" with "Eng.Sub" typed as subtitles: the languages listed
// right before it with the same separator are subtitles too (language_tags.cpp).
void closeSubtitleList(MappingState& state, const SegmentedSpan& span, std::string_view text);
// A language's whole name in one word typed as a source ("Ελληνικά") that
// reads as no source: the audio language; true when read (language_tags.cpp).
bool mappedAsLanguageName(MappingState& state, const SegmentedSpan& span, std::string_view text);
// CHS, CHT, BIG5, GB, JPSC, JPTC: the script of Chinese subtitles (group_rules.cpp).
bool isChineseSubtitleCode(std::string_view text);
// other: bare frame heights, NTSC or PAL and bracketed language codes (other_rules.cpp).
void mapOtherSpan(MappingState& state, const SegmentedSpan& span, std::string_view text);
// A frame height without its "p" ("720", "1080"), which fills the resolution
// when no span states one (other_rules.cpp).
bool isBareFrameHeight(std::string_view text);

// Finishing steps, in the order the mapping runs them.
// A rooted name's folder title when the file's holds none, is cut from it,
// or sits below a release folder (title_rules.cpp).
void titleFromFolders(MappingState& state, const Analysis& analysis);  // 0
void settleOtherSpans(MappingState& state);             // 0 (other_rules.cpp)
// "2023.7.14.Some.Film.1999…": a leading date run into the title leaves it, and
// the year ending the title is the year (leading_date_title.cpp).
void cutLeadingDateFromTitle(MappingState& state);      // 0
void promoteAlternativeTitle(MappingState& state);      // 1 (title_rules.cpp)
void scanStereoscopicLayout(MappingState& state);       // 2 (video rules)
void scanWrittenOutSeasonEpisode(MappingState& state);  // 3 (numbering_rules.cpp)
void yearFromAirDate(MappingState& state);              // 4 (title_rules.cpp)
void settleRevision(MappingState& state);               // 5 (edition rules)
void settleHdr(MappingState& state);                    // 6 (video rules)
void settleAudio(MappingState& state);                  // 7 (audio rules)
// The language tag of a subtitle file before its extension ("zh-Hant.ass",
// "_[heb].srt"), when no span gave a subtitle language (language_tags.cpp).
void readSubtitleFileLanguage(MappingState& state);  // 7
// 8 to 12 and 14 concern the verdicts and the title flag (verdict_steps.cpp).
void settleEditions(MappingState& state);  // 13 (edition rules)
// The long tail's finishing steps, after the editions and in this order (15 to 21):
// A Roman numeral ending an anime title right before the episode ("Overlord IV - 07")
// is the season (local_numbering.cpp).
void readRomanSeason(MappingState& state);
// A name of brackets alone signed in its last one by a web-release group
// ("…][SiteWEB]"): that is the group, and the leading bracket a title (broadcast_names.cpp).
void preferClosingSiteGroup(MappingState& state);
// "….rus.StudioName.TV.avi": a dub studio after the Russian tag ending the name
// is the group when no span gave one (dub_studio.cpp).
void readDubStudio(MappingState& state);
// Fansub names: "[连载]" is no group, "[2023年10月]" no title, groups joined by "&" in one
// bracket stay whole (cjk_names.cpp).
void settleFansubTags(MappingState& state);
// A Japanese broadcast recording: the recorder's stamp read into the title
// gives the air date, and the guide's marks [字] [多] [二] the Japanese captions,
// several audio tracks and two languages (broadcast_names.cpp).
void readBroadcastRecording(MappingState& state);
// A subtitle site's "[site]_7_" before a release is no title (cjk_names.cpp).
void cutSubtitleSiteIndex(MappingState& state);
// "[08 из 12]" makes episode 8 the run 1 to 8, and "(ТВ-1)" in a title is the
// season (local_numbering.cpp).
void readEpisodesSoFar(MappingState& state);

}  // namespace quorvanite::model
