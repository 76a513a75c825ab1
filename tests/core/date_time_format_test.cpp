#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "countdown/ole_date_time.h"

namespace {

constexpr const char* kRemainingFormat = "Time Remaining: (%H:%M:%S) %D Days";
constexpr const char* kStopDateFormat = "Stop Date: %A %x  (%I:%M:%S %p)";
constexpr double kSecond = 1.0 / 86400;

struct RemainingCase {
    const char* name;
    double days;
    const char* expected;
};

class RemainingText : public testing::TestWithParam<RemainingCase> {};

TEST_P(RemainingText, RoundsToTheNearestSecond) {
    const RemainingCase& c = GetParam();
    EXPECT_EQ(COleDateTimeSpan(c.days).Format(kRemainingFormat), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, RemainingText,
    testing::Values(
        RemainingCase{"UnderHalfASecond", 0.4 * kSecond, "Time Remaining: (00:00:00) 0 Days"},
        RemainingCase{"RoundsUpToAMinute", 59.6 * kSecond, "Time Remaining: (00:01:00) 0 Days"},
        RemainingCase{"RoundsDown", 59.4 * kSecond, "Time Remaining: (00:00:59) 0 Days"},
        // The hours never read 24: the day count takes the carry.
        RemainingCase{"JustShortOfThreeDays", 3.0 - 0.4 * kSecond,
                      "Time Remaining: (00:00:00) 3 Days"},
        RemainingCase{"ThreeDaysLessASecond", 3.0 - kSecond, "Time Remaining: (23:59:59) 2 Days"},
        RemainingCase{"ManyDays", 1234.0 + 3600 * kSecond, "Time Remaining: (01:00:00) 1234 Days"},
        // Day count and time of day come from the same rounded seconds.
        RemainingCase{"HundredYears", 36524.0 + 86399 * kSecond,
                      "Time Remaining: (23:59:59) 36524 Days"}),
    [](const testing::TestParamInfo<RemainingCase>& info) { return info.param.name; });

TEST(RemainingTextTest, ShowsASpanBuiltFromCounts) {
    EXPECT_EQ(COleDateTimeSpan(1, 2, 3, 4).Format(kRemainingFormat),
              "Time Remaining: (02:03:04) 1 Days");
}

TEST(RemainingTextTest, FormatsAnInvalidSpanLikeAValidOne) {
    const COleDateTimeSpan farAhead(10000000.5);
    ASSERT_EQ(farAhead.GetStatus(), COleDateTimeSpan::invalid);
    EXPECT_EQ(farAhead.Format(kRemainingFormat), "Time Remaining: (12:00:00) 10000000 Days");
}

TEST(RemainingTextTest, IsEmptyForANullSpan) {
    COleDateTimeSpan span(1.0);
    span.m_status = COleDateTimeSpan::null;
    EXPECT_EQ(span.Format(kRemainingFormat), "");
}

TEST(RemainingTextTest, SaturatesSpansBeyondTheSecondsRange) {
    EXPECT_EQ(COleDateTimeSpan(1e300).Format("%D %H:%M:%S"), "106751991167300 15:30:07");
    EXPECT_EQ(COleDateTimeSpan(std::numeric_limits<double>::quiet_NaN()).Format("%D %H:%M:%S"),
              "0 00:00:00");
}

struct CodeCase {
    const char* name;
    const char* format;
    const char* expected;
};

class WholeSecondCodes : public testing::TestWithParam<CodeCase> {};

// 1 day, 2 hours, 3 minutes, 4 seconds.
TEST_P(WholeSecondCodes, ReplaceOnlyTheKnownCodes) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(CTimeSpan(93784).Format(c.format), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WholeSecondCodes,
    testing::Values(CodeCase{"AllCodes", "%D|%H|%M|%S", "1|02|03|04"},
                    CodeCase{"PercentSign", "100%% %S", "100% 04"},
                    CodeCase{"UnknownCodeVanishes", "a%Qb%d", "ab"},
                    CodeCase{"LonePercentAtTheEnd", "%S%", "04"}, CodeCase{"Empty", "", ""},
                    // UTF-8 is copied as it is, and a character after "%"
                    // vanishes whole rather than leaving half of it behind.
                    CodeCase{"MultiByteTextCopied", "Zeit \xE2\x80\x94 %H", "Zeit \xE2\x80\x94 02"},
                    CodeCase{"MultiByteCodeSkippedWhole", "%\xC3\xA9%S", "04"},
                    CodeCase{"TruncatedMultiByteCode", "%\xE2\x80", ""}),
    [](const testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

struct StopDateCase {
    const char* name;
    COleDateTime date;
    const char* expected;
};

class StopDateText : public testing::TestWithParam<StopDateCase> {};

TEST_P(StopDateText, UsesTheCLocale) {
    const StopDateCase& c = GetParam();
    EXPECT_EQ(c.date.Format(kStopDateFormat), c.expected);
}

COleDateTime WithStatus(double dt, COleDateTime::DateTimeStatus status) {
    COleDateTime date(dt);
    date.m_status = status;
    return date;
}

INSTANTIATE_TEST_SUITE_P(
    Dates, StopDateText,
    testing::Values(
        StopDateCase{"Midnight", COleDateTime(2008, 12, 31, 0, 0, 0),
                     "Stop Date: Wednesday 12/31/08  (12:00:00 AM)"},
        StopDateCase{"Noon", COleDateTime(2008, 12, 31, 12, 0, 0),
                     "Stop Date: Wednesday 12/31/08  (12:00:00 PM)"},
        StopDateCase{"LastSecond", COleDateTime(2008, 12, 31, 23, 59, 59),
                     "Stop Date: Wednesday 12/31/08  (11:59:59 PM)"},
        StopDateCase{"YearEndingInZeroFive", COleDateTime(2005, 7, 4, 9, 5, 7),
                     "Stop Date: Monday 07/04/05  (09:05:07 AM)"},
        StopDateCase{"YearEndingInZeroZero", COleDateTime(2000, 2, 29, 13, 0, 0),
                     "Stop Date: Tuesday 02/29/00  (01:00:00 PM)"},
        StopDateCase{"BeforeDayZero", COleDateTime(1899, 12, 29, 6, 0, 0),
                     "Stop Date: Friday 12/29/99  (06:00:00 AM)"},
        // Rounding to the second carries into the next day and year.
        StopDateCase{"RoundsIntoNextYear", COleDateTime(39813.0 + 86399.6 * kSecond),
                     "Stop Date: Thursday 01/01/09  (12:00:00 AM)"},
        StopDateCase{"Invalid", WithStatus(39813.0, COleDateTime::invalid), "Invalid DateTime"},
        StopDateCase{"ValidButPastTheCalendar", COleDateTime(2958466.0), "Invalid DateTime"},
        StopDateCase{"FromMissingFields", COleDateTime(-1, -1, -1, -1, -1, -1), "Invalid DateTime"},
        StopDateCase{"Null", WithStatus(39813.0, COleDateTime::null), ""}),
    [](const testing::TestParamInfo<StopDateCase>& info) { return info.param.name; });

TEST(StopDateTextTest, FillsDayOfYearAndWeekday) {
    // 2008 is a leap year: 31 December is its 366th day.
    EXPECT_EQ(COleDateTime(2008, 12, 31, 0, 0, 0).Format("%j %w %a %b %Y"), "366 3 Wed Dec 2008");
    EXPECT_EQ(COleDateTime(1900, 3, 1, 0, 0, 0).Format("%j"), "060");
}

TEST(StopDateTextTest, SurvivesArbitraryFormats) {
    const COleDateTime date(2008, 12, 31, 0, 0, 0);
    // Codes outside the common set are dropped with the character after
    // "%", so every C runtime gives the same text and none aborts.
    EXPECT_EQ(date.Format("%Q|%EY|%Oy|%s|%z|%%|%"), "|Y|y|||%|");
    EXPECT_EQ(date.Format("%\xC3\xA9%Y \xC3\xA9"), "2008 \xC3\xA9");
    EXPECT_EQ(date.Format(""), "");
    // Longer than the 256-character buffer: no text rather than a cut one.
    EXPECT_EQ(date.Format(std::string(300, 'x').c_str()), "");
    EXPECT_EQ(date.Format(std::string(255, 'x').c_str()), std::string(255, 'x'));
}

}  // namespace
