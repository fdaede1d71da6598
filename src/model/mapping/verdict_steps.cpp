/*
 * Turns the verdicts of the analysis into the kinds and flags of a release and corrects them by
 * what its name states. applyVerdicts must come first: it stores the content, numbering, pack and
 * special kinds both in the release and in the state, and the later steps decide by the state's
 * copies, so a correction has to write both. settleMedium belongs before correctContentKind, which
 * does nothing without a medium. recordVerdicts needs the outcome of both corrections.
 * moveAbsoluteNumbering must follow correctNumbering, since it empties the episode that
 * correctNumbering tests.
 */
#include "model/mapping/verdict_steps.hpp"

#include "convert/value_helpers.hpp"
#include "quorvanite/schema.hpp"

namespace quorvanite::model {

namespace {

// A kind equal to Kind{} counts as not set, and only then is the label of the verdict looked up. A
// kind the analysis did set therefore wins over the label.
template <typename Kind, typename Lookup>
Kind verdictValue(Kind analysed, const SegmentedField& verdict, Lookup lookup) {
    return analysed != Kind{} ? analysed : lookup(verdict.label);
}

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
        // Other kinds, unknown among them, say nothing about the medium, so settleMedium leaves it
        // at none.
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
    // The confidences come from the verdicts even where the kind itself was taken from the
    // analysed value.
    info.contentConfidence = analysis.contentKindVerdict.confidence;
    info.numberingConfidence = analysis.numberingKindVerdict.confidence;
    info.packConfidence = analysis.packScopeVerdict.confidence;
    info.specialConfidence = analysis.specialKindVerdict.confidence;
    info.adultConfidence = analysis.adultVerdict.confidence;
    info.animeConfidence = analysis.animeVerdict.confidence;
}

void settleMedium(MappingState& state) {
    // A medium that is already known is kept; the content kind only fills the gap.
    if (state.info.medium == MediumKind::none) state.info.medium = mediumOfContent(state.contentKindValue);
}

// Returns whether it changed the kind, which recordVerdicts needs as numberingCorrected to write
// the new label in place of the analysed one.
bool correctNumbering(MappingState& state) {
    // A combined marker such as S02E05 states a season, so the episode is not
    // an absolute number whatever the verdict said.
    const ReleaseInfo& info = state.info;
    // The season, the episode and the combined marker must all be there, and the episode must be
    // above zero. S02E00 therefore keeps the absolute verdict.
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
    return convert::isAnyWithoutCase(group, {"fitgirl", "dodi", "elamigos", "codex", "skidrow", "plaza", "empress",
                                             "tenoke", "flt", "darksiders", "razor1911", "cpy", "hoodlum",
                                             "tinyiso", "doge", "kaos", "xatab", "simplex", "anomaly", "rune",
                                             "reloaded", "prophet", "chronos", "goldberg", "gog"});
}

}  // namespace

// Lets the medium overrule the content verdict. Video is left alone, because it covers movies as
// well as series, live or animated, and cannot tell which one is meant.
void correctContentKind(MappingState& state) {
    ContentKind kind = ContentKind::unknown;
    std::string_view name;
    switch (state.info.medium) {
        case MediumKind::music:
            kind = ContentKind::music;
            name = "music";
            break;
        case MediumKind::audiobook:
        case MediumKind::book:
            kind = ContentKind::bookDocument;
            name = "book_document";
            break;
        case MediumKind::comic:
            kind = ContentKind::comicManga;
            name = "comic_manga";
            break;
        case MediumKind::software:
            // Console game packages (Switch, Wii) are software by their
            // medium, and games by what they hold; so is what a group that
            // only releases games signs.
            if (convert::isAnyWithoutCase(state.info.container, {"nsp", "xci", "wbfs"})) {
            } else if (state.info.container.empty() && isGameReleaseGroup(state.info.releaseGroup)) {
                state.info.medium = MediumKind::game;
            } else {
                return;
            }
            kind = ContentKind::game;
            name = "game";
            break;
        default:
            return;
    }
    // With the kind already right, correctedContentKind stays as it was and no correction is noted
    // for recordVerdicts. A medium changed to game above remains changed.
    if (state.contentKindValue == kind) return;
    state.info.contentKind = kind;
    state.contentKindValue = kind;
    state.correctedContentKind = name;
}

// Hands the settled values to the builder. A corrected label keeps the confidence of the verdict
// it replaces, so the number still tells how sure the analysis was of its own label and not of the
// correction.
void recordVerdicts(MappingState& state, const Analysis& analysis, bool numberingCorrected) {
    Builder& builder = state.builder;
    if (state.info.medium != MediumKind::none) {
        SegmentedField medium;
        medium.label = std::string(label(state.info.medium));
        // The medium has no verdict of its own and borrows the confidence of the content kind,
        // even if it was known before settleMedium ran.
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

// Flags are only raised here, so one that was set earlier survives a verdict that does not ask for
// it.
void flagsFromVerdicts(MappingState& state) {
    ReleaseInfo& info = state.info;
    switch (state.packScopeValue) {
        case PackScope::episodeBatch:
        case PackScope::volume:
        case PackScope::season:
        case PackScope::multiSeason:
            info.pack = true;
            break;
        // A complete release also counts as a pack, so both flags go up together.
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

// Under absolute numbering, episode 137 becomes absoluteEpisode 137 and the episode is left empty.
// Episode 0 and a missing episode stay as they are.
void moveAbsoluteNumbering(MappingState& state) {
    ReleaseInfo& info = state.info;
    if (state.numberingKindValue != NumberingKind::absolute || !info.episode || *info.episode <= 0) return;
    info.absoluteEpisode = info.episode;
    // The end moves along with the start, even when it is empty, so that a range is not split
    // between the two numberings.
    info.absoluteEpisodeEnd = info.episodeEnd;
    info.episode.reset();
    info.episodeEnd.reset();
}

}  // namespace quorvanite::model
