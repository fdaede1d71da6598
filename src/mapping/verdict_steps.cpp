/*
 * Settles how a release is classified, weighing the analysis's verdicts against what its name and
 * container state. applyVerdicts fills the record and a parallel set of working values in
 * MappingState; later steps test the working values, so a correction has to write both.
 * settleMedium fills an unset medium from the content kind, after which correctContentKind may
 * overrule kind and medium alike. correctNumbering has to run before moveAbsoluteNumbering, which
 * moves the episode by the working numbering kind. recordVerdicts learns of corrections from its
 * flag and from the label correctContentKind leaves in the state.
 */
#include "mapping/verdict_steps.hpp"

#include "convert/value_helpers.hpp"
#include "mapping/helpers.hpp"
#include "mapping/families/nonvideo_rules.hpp"
#include "quorvanite/schema.hpp"
#include "quorvanite/text/regex.hpp"

namespace quorvanite::model {

namespace {

// The zero value Kind{} counts as "not analysed", and only then is the verdict's label looked up.
// An analysed value therefore wins even where the label says something else.
template <typename Kind, typename Lookup>
Kind verdictValue(Kind analysed, const SegmentedField& verdict, Lookup lookup) {
    return analysed != Kind{} ? analysed : lookup(verdict.label);
}

// Kinds not listed give none, which leaves the medium unset. A bookDocument always gives book
// here; audiobook has to come from another rule, such as the reader's credit in statedContentKind.
MediumKind mediumOfContent(ContentKind kind) {
    switch (kind) {
        case ContentKind::liveActionMovie:
        case ContentKind::liveActionSeries:
        case ContentKind::animatedMovie:
        case ContentKind::animatedSeries:
        case ContentKind::movie:
        case ContentKind::series:
            return MediumKind::video;
        case ContentKind::music:
            return MediumKind::music;
        case ContentKind::bookDocument:
            return MediumKind::book;
        case ContentKind::comicManga:
            return MediumKind::comic;
        case ContentKind::software:
            return MediumKind::software;
        case ContentKind::game:
            return MediumKind::game;
        default:
            return MediumKind::none;
    }
}

}  // namespace

void applyVerdicts(MappingState& state, const Analysis& analysis) {
    ReleaseInfo& info = state.info;
    info.contentKind = verdictValue(analysis.contentKind, analysis.contentKindVerdict, schema::contentKind);
    info.numberingKind =
        verdictValue(analysis.numberingKind, analysis.numberingKindVerdict, schema::numberingKind);
    info.packScope = verdictValue(analysis.packScope, analysis.packScopeVerdict, schema::packScope);
    info.specialKind = verdictValue(analysis.specialKind, analysis.specialKindVerdict, schema::specialKind);
    info.adultKind = verdictValue(analysis.adultKind, analysis.adultVerdict, schema::adultKind);
    state.contentKindValue = info.contentKind;
    state.numberingKindValue = info.numberingKind;
    state.packScopeValue = info.packScope;
    state.specialKindValue = info.specialKind;
    info.anime = analysis.anime;
    // The confidences come from the verdicts even where the value above was taken from the
    // analysed field instead of the label.
    info.contentConfidence = analysis.contentKindVerdict.confidence;
    info.numberingConfidence = analysis.numberingKindVerdict.confidence;
    info.packConfidence = analysis.packScopeVerdict.confidence;
    info.specialConfidence = analysis.specialKindVerdict.confidence;
    info.adultConfidence = analysis.adultVerdict.confidence;
    info.animeConfidence = analysis.animeVerdict.confidence;
}

void settleMedium(MappingState& state) {
    // A medium already set stays, such as the software that mapBitDepth can set from a bitness.
    if (state.info.medium == MediumKind::none) state.info.medium = mediumOfContent(state.contentKindValue);
}

bool correctNumbering(MappingState& state) {
    // A combined marker such as S02E05 states a season, so the episode is not
    // an absolute number whatever the verdict said.
    const ReleaseInfo& info = state.info;
    // Season and episode must both be present before the episode is dereferenced. With S02E05 and
    // an absolute verdict every test passes and the kind becomes seasonEpisode, so 5 stays the
    // episode; an episode of 0 leaves the verdict as it was.
    if (state.numberingKindValue != NumberingKind::absolute || !state.seasonFromCombinedMarker ||
        !info.season || !info.episode || *info.episode <= 0) {
        return false;
    }
    state.info.numberingKind = NumberingKind::seasonEpisode;
    state.numberingKindValue = NumberingKind::seasonEpisode;
    return true;
}

namespace {

// Groups and repackers that release games alone.
bool isGameReleaseGroup(std::string_view group) {
    return convert::isAnyWithoutCase(
        group, {"fitgirl", "dodi",    "elamigos",   "codex",     "skidrow", "plaza",   "empress",
                "tenoke",  "flt",     "darksiders", "razor1911", "cpy",     "hoodlum", "tinyiso",
                "doge",    "kaos",    "xatab",      "simplex",   "anomaly", "rune",    "reloaded",
                "prophet", "chronos", "goldberg",   "gog"});
}

// A Switch package named as a word ("Zelda v1.6.0 NSP"), a game sold before
// its release ("Hades.II.v0.90692-Early.Access") or one with its downloadable
// content ("The Sims 4 v1.105 + All DLCs").
bool namesAGameRelease(std::string_view name) {
    // The lookarounds demand a whole word, so "NSP" inside a longer run of letters or digits does
    // not match.
    static const text::Regex gameWords(
        "(?<![A-Za-z0-9])(?:NSP|XCI|NSZ|Early[ ._]Access|DLCs?)(?![A-Za-z0-9])", true);
    // The plain search spares most names the regex. Each alternative of the pattern contains one
    // of these five words ("Early Access" has "access"), so a new alternative needs its word here
    // too or it would never be tried.
    return containsAsciiWithoutCase(name, {"nsp", "xci", "nsz", "access", "dlc"}) && gameWords.matches(name);
}

}  // namespace

namespace {

// The kind a name's container, group or words state whatever the verdict
// says, or unknown. A game found by its group or words becomes the medium too.
ContentKind statedContentKind(MappingState& state) {
    ReleaseInfo& info = state.info;
    // The first rule that answers wins, so the order matters: the checks below see only names for
    // which this one finds nothing.
    if (const ContentKind kind = nonVideoKindStated(state); kind != ContentKind::unknown) return kind;
    if (info.container.empty() && namesAGameRelease(state.name)) {
        info.medium = MediumKind::game;
        return ContentKind::game;
    }
    // "… (Read by Dan Stevens) MP3": a reader's credit makes recorded speech
    // of what reads as music.
    if (info.medium == MediumKind::music && containsAsciiWithoutCase(state.name, {"read by", "narrated by"})) {
        info.medium = MediumKind::audiobook;
        return ContentKind::bookDocument;
    }
    // "Watchmen (1986-1987) (Complete) (Digital)": the comic scene's mark of a
    // digital edition, in a name that states nothing of a video.
    if (info.medium == MediumKind::video && info.container.empty() && info.screenSize == ResolutionTier::none &&
        info.source == SourceKind::none && info.videoCodec == VideoCodec::none &&
        containsAsciiWithoutCase(state.name, {"(digital)"})) {
        info.medium = MediumKind::comic;
        return ContentKind::comicManga;
    }
    // From here the kind follows the medium. Video and none fall to unknown, which leaves the
    // verdict standing.
    switch (info.medium) {
        case MediumKind::music:
            return ContentKind::music;
        case MediumKind::audiobook:
        case MediumKind::book:
            return ContentKind::bookDocument;
        case MediumKind::comic:
            return ContentKind::comicManga;
        case MediumKind::software:
            // Console game packages (Switch, Wii) are software by their
            // medium, and games by what they hold; so is what a group that
            // only releases games signs.
            if (convert::isAnyWithoutCase(info.container, {"nsp", "xci", "wbfs"})) return ContentKind::game;
            if (info.container.empty() && isGameReleaseGroup(info.releaseGroup)) {
                info.medium = MediumKind::game;
                return ContentKind::game;
            }
            return ContentKind::unknown;
        default:
            return ContentKind::unknown;
    }
}

// A kind newly returned by statedContentKind needs its label here: recordVerdicts takes an empty
// label to mean that nothing was corrected.
std::string_view labelOfStatedKind(ContentKind kind) {
    switch (kind) {
        case ContentKind::music:
            return "music";
        case ContentKind::bookDocument:
            return "book_document";
        case ContentKind::comicManga:
            return "comic_manga";
        case ContentKind::game:
            return "game";
        case ContentKind::software:
            return "software";
        default:
            return {};
    }
}

}  // namespace

void correctContentKind(MappingState& state) {
    // This call can change the medium even when the kind already agrees and the function returns
    // on the next line.
    const ContentKind kind = statedContentKind(state);
    if (kind == ContentKind::unknown || state.contentKindValue == kind) return;
    state.info.contentKind = kind;
    state.contentKindValue = kind;
    state.correctedContentKind = labelOfStatedKind(kind);
}

void recordVerdicts(MappingState& state, const Analysis& analysis, bool numberingCorrected) {
    Builder& builder = state.builder;
    if (state.info.medium != MediumKind::none) {
        SegmentedField medium;
        medium.label = std::string(label(state.info.medium));
        // The medium has no verdict of its own, so it borrows the content kind's confidence.
        // Corrected labels below likewise keep the confidence of the verdict they replace.
        medium.confidence = analysis.contentKindVerdict.confidence;
        builder.verdict(Field::medium, medium);
    }
    if (!state.correctedContentKind.empty()) {
        SegmentedField corrected;
        corrected.label = std::string(state.correctedContentKind);
        corrected.confidence = analysis.contentKindVerdict.confidence;
        builder.verdict(Field::contentKind, corrected);
    } else {
        builder.verdict(Field::contentKind, analysis.contentKindVerdict);
    }
    builder.verdict(Field::adultKind, analysis.adultVerdict);
    if (numberingCorrected) {
        SegmentedField corrected;
        corrected.label = "season_episode";
        corrected.confidence = analysis.numberingKindVerdict.confidence;
        builder.verdict(Field::numberingKind, corrected);
    } else {
        builder.verdict(Field::numberingKind, analysis.numberingKindVerdict);
    }
    builder.verdict(Field::packScope, analysis.packScopeVerdict);
    builder.verdict(Field::specialKind, analysis.specialKindVerdict);
}

void flagsFromVerdicts(MappingState& state) {
    ReleaseInfo& info = state.info;
    // Flags are only raised here, so one set earlier survives a verdict that does not imply it.
    switch (state.packScopeValue) {
        case PackScope::episodeBatch:
        case PackScope::volume:
        case PackScope::season:
        case PackScope::multiSeason:
            info.pack = true;
            break;
        case PackScope::complete:
            info.complete = true;
            info.pack = true;
            break;
        default:
            break;
    }
    if (state.specialKindValue == SpecialKind::ova || state.specialKindValue == SpecialKind::special) {
        info.special = true;
    }
}

void moveAbsoluteNumbering(MappingState& state) {
    ReleaseInfo& info = state.info;
    if (state.numberingKindValue != NumberingKind::absolute || !info.episode || *info.episode <= 0) return;
    // Copy before clearing: episodes 1 to 220 become absolute 1 to 220 and leave both episode
    // fields empty. Without an end, the absolute end is empty as well.
    info.absoluteEpisode = info.episode;
    info.absoluteEpisodeEnd = info.episodeEnd;
    info.episode.reset();
    info.episodeEnd.reset();
}

}  // namespace quorvanite::model
