/*
 * Finds the edition words of a text and turns them into EditionKind values. One ordered table
 * holds expression bodies and labels; patternOf adds the bounds, editionRows compiles each row,
 * and alternationOf joins runs of rows into filters that rule out many rows at once.
 * forEachMatchingRow drives both kinds of search: editionIn stops at the first matching row, while
 * editionsOfText visits them all and collects the distinct kinds. A row's index is the link
 * between its spelling, its compiled expression and its run, so these must stay in the same order.
 */
#include "convert/editions.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "convert/row_groups.hpp"
#include "convert/token_memo.hpp"
#include "quorvanite/text/regex.hpp"

namespace quorvanite::convert {

namespace {

// How a row's body is bounded. Most rows need their words at the start or
// after a separator; rows of Chinese and Japanese words may follow any
// character that is no ASCII letter or digit; a few rows carry their own
// bounds.
enum class Form { plain, second, whole };

// One row of the table. The body is a fragment that patternOf bounds, except for the whole form,
// which is used as it stands. The label has to equal the label of an EditionKind exactly,
// otherwise the row still matches but yields none. Both pointers are borrowed, so the text behind
// them must outlive the row.
struct EditionSpelling {
    Form form;
    const char* body;
    const char* label;
};

// Order is behaviour: editionIn takes the first row that matches.
// clang-format off
constexpr std::array<EditionSpelling, 78> kSpellings{{
    {Form::plain, R"(Director(?:.?s)?[ ._-]?(?:Cut|Edition|Version)|DC(?=$|[ ._-])|\x{5BFC}\x{6F14}\x{526A}\x{8F91}\x{7248}|\x{5C0E}\x{6F14}\x{526A}\x{8F2F}\x{7248})", "Director's Cut"},
    {Form::plain, "Final[ ._-]?Cut", "Final Cut"},
    {Form::plain, "Extended(?:[ ._-]?(?:Cut|Edition|Version))?|EXT(?=$|[ ._-])", "Extended"},
    {Form::plain, R"((?:Deutsche|Italienische)?[ ._-]?Langfassung|Version[ ._-]?Longue|Vers\x{00E3}o[ ._-]?Estendida)", "Extended"},
    {Form::plain, "Super[ ._-]?Duper[ ._-]?Cut|Expanded(?:[ ._-]?Edition)?", "Extended"},
    {Form::plain, "IMAX(?:[ ._-]?Enhanced)?", "IMAX"},
    {Form::plain, "Redux", "Redux"},
    {Form::plain, "Theatrical(?:[ ._-]?Cut)?", "Theatrical"},
    {Form::plain, "(?:Deutsche)?[ ._-]?Kinofassung|Theactrical", "Theatrical"},
    {Form::plain, "Uncut|UC", "Uncut"},
    {Form::second, R"(\x{5E74}\x{9F61}\x{9650}\x{5236}\x{7248}|\x{5E74}\x{9F84}\x{9650}\x{5236}\x{7248})", "Uncut"},
    {Form::plain, "Unrated", "Unrated"},
    {Form::plain, "Remaster(?:ed)?", "Remastered"},
    {Form::plain, R"(Remasterizado|Color[ ._-]?Corrected|\x{9AD8}\x{6E05}\x{4FEE}\x{590D}\x{7248})", "Remastered"},
    {Form::whole, R"((?:^|[ ._\-\[(])(?<!AI[ ._-])(RM(?=$|[ ._-])|REMAST(?=$|[ ._-])|Enhanced|New[ ._-]?Transfer|Transfer|Arrow(?:[ ._-]?Video)?)(?:$|[^A-Za-z]))", "Remastered"},
    {Form::plain, "Criterion(?:[ ._-]?Collection)?|CC", "Criterion"},
    {Form::plain, "Open[ ._-]?Matte", "Open Matte"},
    {Form::plain, "Censored", "Censored"},
    {Form::second, R"(\x{6709}\x{7801}|\x{6709}\x{78BC}|\x{30E2}\x{30B6}\x{30A4}\x{30AF}\x{6709})", "Censored"},
    {Form::plain, "Uncensored", "Uncensored"},
    {Form::plain, R"(\x{7121}\x{4FEE}\x{6B63})", "Uncensored"},
    {Form::plain, "iNTERNAL|INTERNAL|iNT", "Internal"},
    {Form::plain, "LIMITED", "Limited"},
    {Form::plain, "UNTOUCHED", "Untouched"},
    {Form::plain, "DIRFIX|NFOFIX", "Dirfix"},
    {Form::second, R"(\x{521D}\x{56DE}\x{9650}\x{5B9A}\x{7248}|\x{521D}\x{56DE}\x{9650}\x{5B9A}\x{76E4}|\x{521D}\x{56DE}\x{7248})", "Limited"},
    {Form::plain, "CUSTOM", "Custom"},
    {Form::plain, "WS|WIDESCREEN", "Widescreen"},
    {Form::plain, "RETAIL", "Retail"},
    {Form::plain, R"(UNCEN|UNC|UNCENSOR|UNSENCORED|UNCESORED|Non[ ._-]?Censur\x{00E9}|Sin[ ._-]?Censura|Sem[ ._-]?Censura|Decensored)", "Uncensored"},
    {Form::second, R"(\x{65E0}\x{7801}\x{6D41}\x{51FA}|\x{7121}\x{78BC}\x{6D41}\x{51FA}|\x{30E2}\x{30B6}\x{30A4}\x{30AF}\x{7834}\x{58CA}\x{7248}|\x{65E0}\x{7801}|\x{7121}\x{78BC})", "Uncensored"},
    {Form::plain, "Collector.?s[ ._-]?Edition|COLLECTORS?|CE", "Collector"},
    {Form::whole, R"((\x{FF24}\x{FF2C}\x{7248}|DL\x{7248}|\x{30C0}\x{30A6}\x{30F3}\x{30ED}\x{30FC}\x{30C9}\x{7248}))", "Download"},
    {Form::whole, R"((\x{30D1}\x{30C3}\x{30B1}\x{30FC}\x{30B8}\x{7248}|\x{30BB}\x{30EB}\x{7248}))", "Retail"},
    {Form::plain, "Special[ ._-]?Edition|SE(?=$|[ ._-])", "Special Edition"},
    {Form::plain, "(?:Memorial|Premium|Legacy|Platinum|Definitive|Gold)[ ._-]?Edition|Ilustrado", "Special Edition"},
    {Form::whole, R"((?:^|[^A-Za-z0-9])(\x{30C7}\x{30B8}\x{30BF}\x{30EB}\x{7279}\x{88C5}\x{7248}|\x{7279}\x{88C5}\x{7248}))", "Special Edition"},
    {Form::plain, R"(Deluxe(?:[ ._-]?Edition)?|\x{8C6A}\x{83EF}\x{7248}|\x{8C6A}\x{534E}\x{7248})", "Deluxe"},
    {Form::plain, "Despecialized", "Despecialized"},
    {Form::plain, "Assembly[ ._-]?Cut", "Assembly Cut"},
    {Form::plain, R"((?:\d{1,3}(?:th|st|nd|rd)[ ._-]?)?Anniversary[ ._-]?Edition)", "Anniversary"},
    {Form::plain, "Signature[ ._-]?Edition", "Signature"},
    {Form::plain, "Imperial[ ._-]?Edition", "Imperial"},
    {Form::plain, "Diamond[ ._-]?Edition", "Diamond"},
    {Form::whole, R"((?:^|[ ._\-\[(])(2[ ._-]?in[ ._-]?1)(?:$|[^A-Za-z0-9]))", "2in1"},
    {Form::plain, "Pre[ ._-]?Air", "Preair"},
    {Form::whole, R"((?:^|[ ._\-\[(])(FINAL)(?![ ._-]?Cut)(?:$|[^A-Za-z]))", "Final"},
    {Form::plain, R"(Original(?:[ ._-]?(?:Version|Cut))?|Originalfassung|Org[ ._-]?Vers|\x{539F}\x{7248})", "Original"},
    {Form::plain, R"((?:Proof|Sync|Rar|Sample|Crack|Proper)?Fix(?:ed)?|PROOF|Corrected|Corregido|Updated|\x{4FEE}\x{6B63}\x{7248})", "Fix"},
    {Form::plain, R"(Complete[ ._-]?Edition|\x{5B8C}\x{5168}\x{7248}|\x{5B8C}\x{6574}\x{7248})", "Complete Edition"},
    {Form::plain, "Unabridged", "Unabridged"},
    {Form::plain, "Convert|Re[ ._-]?Enc(?:ode[d]?)?|Remake", "Re-encode"},
    {Form::plain, R"(\d{1,2}ed(?=$|[ ._-])|\d{1,3}(?:st|nd|rd|th)[ ._-]?Edition)", "Numbered Edition"},
    {Form::plain, R"((?:USA?|UK|Japan(?:ese)?|Asian|Hong[ ._-]?Kong)[ ._-]?(?:Ver(?:sion)?|Edition|Cut)|(?:Amerikanische|Japanische|Internationale)[ ._-]?Fassung|International[ ._-]?(?:Cut|Version)|\x{7F8E}\x{7248}|\x{5317}\x{7C73}\x{7248})", "Regional"},
    {Form::second, R"(Hi[ ._-]?Res|\x{9AD8}\x{7801}\x{7248}|60\x{5E27}\x{7387}\x{7248}\x{672C}|\x{9AD8}\x{6E05}\x{7248})", "High Quality"},
    {Form::plain, "Ultimate(?:[ ._-]?(?:Edition|Cut))?", "Ultimate"},
    {Form::plain, "Fan[ ._-]?Edit(?:ion)?|Fan[ ._-]?Collection", "Fan Edit"},
    {Form::plain, "Bootleg|Soundboard", "Bootleg"},
    {Form::plain, "Unofficial(?:[ ._-]?Batch)?", "Unofficial"},
    {Form::plain, "BONUS(?:[ ._-]?(?:Disc|DVD|CD|Material))?|Extras?[ ._-]?Disc|EXTRA(?=$|[ ._-])", "Bonus"},
    {Form::plain, "Festival", "Festival"},
    {Form::plain, R"(Alternat(?:e|ive)[ ._-]?(?:\w+[ ._-])?(?:Cut|Version|Edit)|Alt[ ._-]?Cut|Remix|Edited|Re[ ._-]?Cut|Recut|Re[ ._-]?Edit(?:ed)?)", "Alternate Cut"},
    {Form::whole, R"((?:^|[^A-Za-z0-9])(\x{5225}\x{7248}))", "Alternate Cut"},
    {Form::plain, "Shortened|Kurzfassung", "Shortened"},
    {Form::plain, "Leaked|Leak", "Leaked"},
    {Form::second, R"(\x{901A}\x{5E38}\x{7248}|\x{6A19}\x{6E96}\x{7248}|\x{6807}\x{51C6}\x{7248})", "Standard"},
    {Form::plain, "Standard[ ._-]?(?:Edition|Version)", "Standard"},
    {Form::plain, R"(Creditless|Textless|NC(?:OP|ED)\d?)", "Creditless"},
    {Form::plain, "Dorvex.?s[ ._-]?Version|Re[ ._-]?Recorded", "Re-recorded"},
    {Form::plain, "(?:Cast|Director.?s|Audio)?[ ._-]?Commentary(?:[ ._-]?Edition)?", "Commentary"},
    {Form::plain, "Explicit(?:[ ._-]?Version)?", "Explicit"},
    {Form::plain, "Reissue|Re[ ._-]Issue", "Reissue"},
    {Form::plain, "OAR|Original[ ._-]?Aspect[ ._-]?Ratio", "Original Aspect Ratio"},
    {Form::plain, "Restored|Restoration|Restaurierte[ ._-]?Fassung|Regraded|Re[ ._-]?Grade", "Restored"},
    {Form::plain, "Colou?rized|Colou?rised|In[ ._-]?Colou?r", "Colorized"},
    {Form::whole, R"((?:^|[^A-Za-z0-9])(\x{30AB}\x{30E9}\x{30FC}\x{5316}|\x{30D5}\x{30EB}\x{30AB}\x{30E9}\x{30FC}\x{7248}))", "Colorized"},
    {Form::plain, "FS|FULLSCREEN|Full[ ._-]?Screen", "Fullscreen"},
    {Form::plain, "[2-9][ ._-]?(?:DISC|DVD)S?|Multi[ ._-]?Disc", "Multi-Disc"},
}};
// clang-format on

std::string patternOf(const EditionSpelling& row) {
    switch (row.form) {
        case Form::plain:
            // A separator or the start must come before the words, which keeps "Uncensored" from
            // matching the Censored row. After them only an ASCII letter is refused: "Uncut2"
            // matches and "Uncuts" does not. A body that needs a stricter end brings its own
            // lookahead, as DC does.
            return std::string(R"((?:^|[ ._\-\[(])()") + row.body + R"()(?:$|[^A-Za-z]))";
        case Form::second:
            // The leading bound is wider here: any character but an ASCII letter or digit may come
            // before. The trailing bound is the same as for plain rows.
            return std::string("(?:^|[^A-Za-z0-9])(") + row.body + ")(?:$|[^A-Za-z])";
        case Form::whole:
            break;
    }
    return row.body;
}

const std::vector<text::Regex>& editionRows() {
    // Built once, on first use. Entry i belongs to kSpellings[i], and the callers use one index
    // for both.
    static const std::vector<text::Regex> table = [] {
        std::vector<text::Regex> compiled;
        compiled.reserve(kSpellings.size());
        for (const EditionSpelling& row : kSpellings) compiled.emplace_back(patternOf(row), true);
        return compiled;
    }();
    return table;
}

// The rows from `begin` to `end` in one alternation: when it finds nothing,
// none of those rows can find anything either. Rows of one form share their
// bounds, written once around the alternation of their bodies, so that the
// matcher tries the bodies only where a bound allows a word to start.
text::Regex alternationOf(std::size_t begin, std::size_t end) {
    // One list of bodies per form, because each form is bounded differently. Rows 0 to 7 are all
    // plain and make a single branch; rows 8 to 15 hold all three forms and make three.
    std::string plain;
    std::string second;
    std::string whole;
    for (std::size_t row = begin; row < end; ++row) {
        const EditionSpelling& spelling = kSpellings[row];
        std::string& bodies = spelling.form == Form::plain    ? plain
                              : spelling.form == Form::second ? second
                                                              : whole;
        if (!bodies.empty()) bodies += '|';
        // The group keeps a body's own alternatives together as one unit beside its neighbours.
        // The order of rows within the result is irrelevant, since it is used only to learn
        // whether anything matches.
        bodies += "(?:" + std::string(spelling.body) + ')';
    }
    std::string full;
    const auto add = [&full](const std::string& branch) {
        // A form without rows must add nothing: an empty branch would match any text, and the run
        // would never be ruled out.
        if (branch.empty()) return;
        if (!full.empty()) full += '|';
        full += branch;
    };
    // The temporary row borrows the joined string, which lives until the end of this function, and
    // patternOf returns a string of its own.
    if (!plain.empty()) add(patternOf({Form::plain, plain.c_str(), ""}));
    if (!second.empty()) add(patternOf({Form::second, second.c_str(), ""}));
    // These bodies already carry their bounds, so they are joined without patternOf.
    add(whole);
    return text::Regex(full, true);
}

// Rows in runs of eight, so that a text naming an edition runs the rows of
// the runs that hold it rather than all 78.
const RowGroups& rowGroups() {
    // 78 rows make nine runs of eight and a last one of six. A larger run rules out more rows with
    // one test, but costs more single tests when it does match.
    static const RowGroups groups(kSpellings.size(), 8, alternationOf);
    return groups;
}

// Longer texts skip the alternations: on a long hostile text an alternation
// could reach the matcher's step limit (read as no match) where the single
// rows would not. Edition spans are a few words.
constexpr std::size_t kFilteredBytes = 128;

// Calls `found(row)` for every row that matches the text, in table order,
// until it returns false.
template <typename Found>
void forEachMatchingRow(std::string_view text, Found found) {
    const std::vector<text::Regex>& rows = editionRows();
    // Both paths have to report the same rows in the same order, as editionIn depends on which
    // comes first. A text of exactly 128 bytes still takes the filtered path.
    if (text.size() > kFilteredBytes) {
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (rows[row].matches(text) && !found(row)) return;
        return;
    }
    // A run that matches proves only that one of its rows may match, so each candidate is tested
    // by itself. A row that fails returns true to keep the walk going; found is called only for a
    // real match, and its answer decides whether to go on.
    rowGroups().forEachCandidate(text, [&](std::size_t row) { return !rows[row].matches(text) || found(row); });
}

// Exact comparison with the enumeration's labels: case and spaces count.
EditionKind editionOfLabel(std::string_view text) {
    if (text.empty()) return EditionKind::none;
    // The walk ends at restored, so a kind placed after it in the enumeration would never be
    // found. Labels in the table that name no kind give none.
    for (int value = 1; value <= static_cast<int>(EditionKind::restored); ++value) {
        const auto kind = static_cast<EditionKind>(value);
        if (label(kind) == text) return kind;
    }
    return EditionKind::none;
}

}  // namespace

// The table decides, not the position in the text: "Uncut.IMAX" stops at the IMAX row, which
// stands before the Uncut row.
EditionKind editionIn(std::string_view text) {
    EditionKind first = EditionKind::none;
    forEachMatchingRow(text, [&](std::size_t row) {
        // The first matching row settles the answer even when its label has no kind: the result is
        // then none, and later rows are not asked.
        first = editionOfLabel(kSpellings[row].label);
        return false;
    });
    return first;
}

std::vector<EditionKind> editionsIn(std::string_view text) {
    // Goes through the memo of editionsFoundIn instead of starting a scan of its own.
    return editionsFoundIn(text).all;
}

namespace {

// What editionsFoundIn reads, without the memo.
EditionsFound editionsOfText(std::string_view text) {
    // A single walk gathers both answers: first, which follows the same rule as editionIn, and
    // all, the set of kinds.
    EditionsFound found;
    bool firstRow = true;
    forEachMatchingRow(text, [&](std::size_t row) {
        const EditionKind kind = editionOfLabel(kSpellings[row].label);
        // A flag marks the first row, because testing found.first for none would not do: a first
        // row without a kind must keep its place, or the result would differ from editionIn.
        if (firstRow) found.first = kind;
        firstRow = false;
        // Several rows can lead to one kind. "Extended Langfassung" matches two rows labelled
        // Extended, and their kind may be listed only once. Rows without a kind add nothing.
        if (kind != EditionKind::none &&
            std::find(found.all.begin(), found.all.end(), kind) == found.all.end()) {
            found.all.push_back(kind);
        }
        // Asks for the next row, so the walk covers the whole table.
        return true;
    });
    // Ordered by enumeration value, so two texts with the same set of kinds give equal lists,
    // whichever rows found them. The field first is kept apart and is not affected.
    std::sort(found.all.begin(), found.all.end());
    return found;
}

}  // namespace

EditionsFound editionsFoundIn(std::string_view text) {
    // Each thread fills its own memo, so no lock is needed. Reusing a result is sound because the
    // tables are constant and the answer depends on the text alone.
    thread_local TokenMemo<EditionsFound> memo;
    return memo.valueOf(text, editionsOfText);
}

}  // namespace quorvanite::convert
