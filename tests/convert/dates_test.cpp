#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "convert/numbering/numbering.hpp"
#include "quorvanite/convert.hpp"

using namespace quorvanite::convert;

namespace {

struct DateCase {
    std::string_view text;
    std::string_view iso;    // empty: no date
    std::string_view match;  // the whole matched text
    int start;
};

TEST(DateIn, ReadsTheFirstValidDate) {
    const DateCase cases[] = {
        {"2021.03.04", "2021-03-04", "2021.03.04", 0},
        {"Show.20210304.720p", "2021-03-04", "20210304", 5},
        {"2021-02-29", "", "", -1},                                 // not a leap year
        {"2021-02-29 2020-02-29", "2020-02-29", "2020-02-29", 11},  // refused, the search moves on
        {"1920-2021-03-04", "2021-03-04", "2021-03-04", 5},         // overlapping candidates
        {"1900-02-29", "", "", -1},
        {"2000-02-29", "2000-02-29", "2000-02-29", 0},
        {"21.03.04", "2021-03-04", "21.03.04", 0},
        {"31.03.04", "", "", -1},  // 31 is no short year, and no compact date
        {"850612", "1985-06-12", "850612", 0},
        {"210304", "2021-03-04", "210304", 0},
        {"991340 210304", "2021-03-04", "210304", 7},  // month 13 refused, then the next one
        {"2021.13.04", "2021-04-13", "2021.13.04", 0},  // no 13th month: the day comes first
        {"2021.13.13", "", "", -1},
        {"1080p", "", "", -1},
        {"", "", "", -1},
        {"2021.03.04\xFF", "", "", -1},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const DateReading reading = dateIn(c.text);
        EXPECT_EQ(reading.iso, c.iso);
        EXPECT_EQ(reading.text, c.match);
        EXPECT_EQ(reading.start, c.start);
        if (c.iso.empty()) {
            EXPECT_EQ(reading.date.year, 0);
            EXPECT_EQ(reading.end, -1);
        } else {
            EXPECT_EQ(reading.end, c.start + static_cast<int>(c.match.size()));
        }
    }
}

// Month names and day-month orders, read only where the forms above found no date.
TEST(DateIn, ReadsMonthNamesAndYearLastDates) {
    const DateCase cases[] = {
        {"Tuesday March 4 2025", "2025-03-04", "March 4 2025", 8},  // the weekday is left out
        {"5 January 2019", "2019-01-05", "5 January 2019", 0},
        {"3rd Feb 2020", "2020-02-03", "3rd Feb 2020", 0},
        {"Feb 3rd, 2020", "2020-02-03", "Feb 3rd, 2020", 0},
        {"Show.Mar.5.2019.720p", "2019-03-05", "Mar.5.2019", 5},
        {"14. M\u00e4rz 2024", "2024-03-14", "14. M\u00e4rz 2024", 0},
        {"4 de marzo de 2025", "2025-03-04", "4 de marzo de 2025", 0},
        {"14.03.2024", "2024-03-14", "14.03.2024", 0},  // dots: day first
        {"03.04.2024", "2024-04-03", "03.04.2024", 0},
        {"12.31.2020", "2020-12-31", "12.31.2020", 0},  // no 31st month: month first
        {"10-30-2010", "2010-10-30", "10-30-2010", 0},  // dashes and slashes: month first
        {"04/03/2024", "2024-04-03", "04/03/2024", 0},
        {"30.02.2024", "", "", -1},
        {"16-Feb-17", "2017-02-16", "16-Feb-17", 0},  // a two-digit year with a month name
        {"10-19-12", "2012-10-19", "10-19-12", 0},
        {"11/21/17", "2017-11-21", "11/21/17", 0},
        {"2012.16.02", "2012-02-16", "2012.16.02", 0},  // year, day, month when no month is 16
        {"1.2.3", "", "", -1},
        {"May 2019", "", "", -1},  // no day
        {"Marching 4 2025", "", "", -1},
        {"1.2.3.2024", "", "", -1},  // a version, not a date
        {"2021.03.04 5 January 2019", "2021-03-04", "2021.03.04", 0},  // the older forms come first
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const DateReading reading = dateIn(c.text);
        EXPECT_EQ(reading.iso, c.iso);
        EXPECT_EQ(reading.text, c.match);
        EXPECT_EQ(reading.start, c.start);
    }
}

TEST(MayEndWithADate, LooksAtTheWordBeforeTheYear) {
    for (std::string_view before : {"Show 25.10.", "WWE RAW 9th Dec ", "Show (18th july ", "Feb 3rd, ",
                                    "4 de marzo de ", "14. M\u00e4rz ", "Series.Title.13.02."}) {
        SCOPED_TRACE(std::string(before));
        EXPECT_TRUE(mayEndWithADate(before));
    }
    for (std::string_view before : {"Movie.Title.", "The Matrix (", "", " . ", "Show.Name.S01E05.Marching."}) {
        SCOPED_TRACE(std::string(before));
        EXPECT_FALSE(mayEndWithADate(before));
    }
}

TEST(DateIn, FillsTheDateParts) {
    const DateReading reading = dateIn("News 2019-12-31");
    EXPECT_EQ(reading.date.year, 2019);
    EXPECT_EQ(reading.date.month, 12);
    EXPECT_EQ(reading.date.day, 31);
}

TEST(ValidDate, FollowsTheGregorianCalendar) {
    EXPECT_TRUE(validDate(2020, 2, 29));
    EXPECT_TRUE(validDate(2000, 2, 29));
    EXPECT_FALSE(validDate(1900, 2, 29));
    EXPECT_FALSE(validDate(2021, 2, 29));
    EXPECT_FALSE(validDate(2021, 4, 31));
    EXPECT_TRUE(validDate(2021, 12, 31));
    EXPECT_FALSE(validDate(2021, 13, 1));
    EXPECT_FALSE(validDate(2021, 0, 1));
    EXPECT_FALSE(validDate(0, 1, 1));
    EXPECT_FALSE(validDate(2021, 1, 0));
}

TEST(DateReading, RefusesAYearWhoseLowBitsAreZero) {
    // The record stores the year in 16 bits where 0 means no date.
    const quorvanite::text::Regex any(".+");
    const auto match = any.match("x");
    EXPECT_EQ(dateReading(match, 65536, 1, 1).start, -1);
    EXPECT_EQ(dateReading(match, 2021, 1, 1).iso, "2021-01-01");
}

struct YearCase {
    std::string_view text;
    int excludedStart;
    int excludedEnd;
    std::string_view year;
    int start;
};

TEST(YearIn, ReadsTheYearOutsideTheExcludedSpan) {
    const YearCase cases[] = {
        {"Blade.Runner.2049.1982", -1, -1, "1982", 18},  // the last year wins
        {"Blade.Runner.2049.1982", 18, 22, "2049", 13},
        {"1999-2004", -1, -1, "1999", 0},  // a range gives its first year
        {"1999 to 2004", -1, -1, "1999", 0},
        {"1999 TO 2004", -1, -1, "1999", 0},
        {"1999-2004", 0, 4, "2004", 5},  // excluded range start: single years
        {"1920x1080", -1, -1, "", -1},
        {"1920 x 1080", -1, -1, "", -1},
        {"x2000", -1, -1, "", -1},
        {"1890", -1, -1, "1890", 0},
        {"2099", -1, -1, "2099", 0},
        {"1889", -1, -1, "", -1},
        {"2100", -1, -1, "", -1},
        {"12021", -1, -1, "", -1},
        {"", -1, -1, "", -1},
        {"2021\xC3", -1, -1, "", -1},
    };
    for (const YearCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " excluding " + std::to_string(c.excludedStart));
        const SpellingMatch year = yearIn(c.text, c.excludedStart, c.excludedEnd);
        EXPECT_EQ(year.text, c.year);
        EXPECT_EQ(year.label, c.year);
        EXPECT_EQ(year.start, c.start);
        EXPECT_EQ(year.end, c.year.empty() ? -1 : c.start + 4);
    }
}

}  // namespace
