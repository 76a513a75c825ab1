/*
 * Checks COleDateTime and COleDateTimeSpan: fields to day numbers and back, sums, differences,
 * comparisons by status, and conversion from time_t in the local zone. A date is a double whose
 * whole part counts days from 30 December 1899 and whose fraction is the time of day, before day
 * zero too. Tables of rows feed the parameterised tests, and single tests cover the rest. Doubles
 * are compared with EXPECT_EQ, so a change in the order of arithmetic can fail a row. Tests that
 * convert local time hold a ScopedTimeZone meanwhile.
 */
#include "countdown/ole_date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "countdown/system_clock.h"
#include "scoped_time_zone.h"

namespace {

constexpr double kSecond = 1.0 / 86400;

// Overwrites the status after construction and leaves m_dt alone, so a test can tell a result
// decided by the status from one decided by the value.
COleDateTime WithStatus(double dt, COleDateTime::DateTimeStatus status) {
    COleDateTime date(dt);
    date.m_status = status;
    return date;
}

struct FieldsToDateCase {
    const char* name;
    int year, month, day, hour, minute, second;
    bool valid;
    double expected;  // only when valid
};

class FieldsToDate : public testing::TestWithParam<FieldsToDateCase> {};

// SetDateTime reports twice, by its return value (0 accepted, 1 refused) and by the status it
// leaves, and both must agree with the row. Refused fields must also leave m_dt at 0.0, so that no
// part of a bad date stays behind.
TEST_P(FieldsToDate, BuildsTheOleDateOrRejectsTheFields) {
    const FieldsToDateCase& c = GetParam();
    COleDateTime date;
    const int result = date.SetDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(result, c.valid ? 0 : 1);
    ASSERT_EQ(date.GetStatus(), c.valid ? COleDateTime::valid : COleDateTime::invalid);
    if (c.valid) {
        // Compared exactly: OneSecondPast expects 39813.0 + 1.0 / 86400 as rounded here, so
        // SetDateTime has to arrive at the same double.
        EXPECT_EQ(date.m_dt, c.expected);
    } else {
        EXPECT_EQ(date.m_dt, 0.0);
    }
    // The field constructor takes the same path.
    const COleDateTime constructed(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(constructed.GetStatus(), date.GetStatus());
}

// The limits are tried from both sides: year 100 passes and 99 does not, 9999 passes and 10000
// does not. For a negative day the time is subtracted from the day number, so 29 December at 06:00
// is -1 - 0.25 = -1.25. A field of -1 must be refused even after the cut to 16 bits, where it
// reads as -1 or as 65535, both out of range.
INSTANTIATE_TEST_SUITE_P(
    Calendar, FieldsToDate,
    testing::Values(
        FieldsToDateCase{"DayZero", 1899, 12, 30, 0, 0, 0, true, 0.0},
        // Before day zero the day counts down and the time still counts up.
        FieldsToDateCase{"DayBeforeZeroAtSix", 1899, 12, 29, 6, 0, 0, true, -1.25},
        FieldsToDateCase{"DayAfterZeroAtEighteen", 1899, 12, 31, 18, 0, 0, true, 1.75},
        // 1900 has no 29 February, so 1 March is day 61.
        FieldsToDateCase{"March1900", 1900, 3, 1, 0, 0, 0, true, 61.0},
        FieldsToDateCase{"NewYearsEve2008", 2008, 12, 31, 0, 0, 0, true, 39813.0},
        FieldsToDateCase{"OneSecondPast", 2008, 12, 31, 0, 0, 1, true, 39813.0 + 1.0 / 86400},
        FieldsToDateCase{"FirstConvertibleDay", 100, 1, 1, 0, 0, 0, true, -657434.0},
        FieldsToDateCase{"LastConvertibleSecond", 9999, 12, 31, 23, 59, 59, true,
                         2958465.0 + 86399.0 / 86400},
        FieldsToDateCase{"LeapDay2000", 2000, 2, 29, 12, 0, 0, true, 36585.5},
        FieldsToDateCase{"LeapDay2024", 2024, 2, 29, 0, 0, 0, true, 45351.0},
        // 16-bit wrap: 65536 + 2024 arrives as 2024.
        FieldsToDateCase{"YearWrapsToSixteenBits", 65536 + 2024, 2, 29, 0, 0, 0, true, 45351.0},
        FieldsToDateCase{"YearBeforeRange", 99, 12, 31, 0, 0, 0, false, 0},
        FieldsToDateCase{"YearAfterRange", 10000, 1, 1, 0, 0, 0, false, 0},
        FieldsToDateCase{"MissingYearIsMinusOne", -1, 1, 1, 0, 0, 0, false, 0},
        FieldsToDateCase{"ThirtyFirstApril", 2024, 4, 31, 0, 0, 0, false, 0},
        FieldsToDateCase{"LeapDay1900", 1900, 2, 29, 0, 0, 0, false, 0},
        FieldsToDateCase{"LeapDay2023", 2023, 2, 29, 0, 0, 0, false, 0},
        FieldsToDateCase{"DayZeroOfMonth", 2024, 5, 0, 0, 0, 0, false, 0},
        FieldsToDateCase{"MonthThirteen", 2024, 13, 1, 0, 0, 0, false, 0},
        FieldsToDateCase{"MonthZero", 2024, 0, 1, 0, 0, 0, false, 0},
        FieldsToDateCase{"HourTwentyFour", 2024, 5, 1, 24, 0, 0, false, 0},
        FieldsToDateCase{"MinuteSixty", 2024, 5, 1, 0, 60, 0, false, 0},
        FieldsToDateCase{"SecondSixty", 2024, 5, 1, 0, 0, 60, false, 0},
        FieldsToDateCase{"MissingSecondIsMinusOne", 2024, 5, 1, 0, 0, -1, false, 0}),
    [](const testing::TestParamInfo<FieldsToDateCase>& info) { return info.param.name; });

// Seven times -1 in a row says that the value has no calendar date. dayOfWeek counts from 1 for
// Sunday, so day zero, a Saturday, gives 7.
struct DateToFieldsCase {
    const char* name;
    double dt;
    int year, month, day, hour, minute, second, dayOfWeek;
};

class DateToFields : public testing::TestWithParam<DateToFieldsCase> {};

// The getters must agree on one rounded moment. Rounding the seconds alone would break at a carry:
// 23:59:59.6 on 31 December 2008 has to become 00:00:00 on 1 January 2009, weekday included.
TEST_P(DateToFields, TakesTheNearestWholeSecond) {
    const DateToFieldsCase& c = GetParam();
    const COleDateTime date(c.dt);
    EXPECT_EQ(date.GetYear(), c.year);
    EXPECT_EQ(date.GetMonth(), c.month);
    EXPECT_EQ(date.GetDay(), c.day);
    EXPECT_EQ(date.GetHour(), c.hour);
    EXPECT_EQ(date.GetMinute(), c.minute);
    EXPECT_EQ(date.GetSecond(), c.second);
    EXPECT_EQ(date.GetDayOfWeek(), c.dayOfWeek);
}

// Rounding goes forward in time, not up on the raw double: -1.0 - 86399.6 * kSecond is 29 December
// at 23:59:59.6 and becomes midnight on 30 December. The range has to hold after rounding as well,
// since 0.4 seconds before the end of the last day the nearest second is already in year 10000.
// NaN needs care because it compares false with both limits, so a plain "below or above" test
// would let it through.
INSTANTIATE_TEST_SUITE_P(
    Calendar, DateToFields,
    testing::Values(
        DateToFieldsCase{"DayZeroIsSaturday", 0.0, 1899, 12, 30, 0, 0, 0, 7},
        DateToFieldsCase{"NegativeDayCountsTimeForward", -1.75, 1899, 12, 29, 18, 0, 0, 6},
        // -0.5 and 0.5 are the same moment.
        DateToFieldsCase{"NegativeHalfDay", -0.5, 1899, 12, 30, 12, 0, 0, 7},
        DateToFieldsCase{"WednesdayNewYearsEve", 39813.0, 2008, 12, 31, 0, 0, 0, 4},
        DateToFieldsCase{"RoundsDown", 39813.0 + 1.4 * kSecond, 2008, 12, 31, 0, 0, 1, 4},
        DateToFieldsCase{"RoundsUp", 39813.0 + 1.6 * kSecond, 2008, 12, 31, 0, 0, 2, 4},
        DateToFieldsCase{"CarriesIntoNextYear", 39813.0 + 86399.6 * kSecond, 2009, 1, 1, 0, 0, 0,
                         5},
        DateToFieldsCase{"CarriesAcrossDayZero", -1.0 - 86399.6 * kSecond, 1899, 12, 30, 0, 0, 0,
                         7},
        DateToFieldsCase{"FirstDay", -657434.0, 100, 1, 1, 0, 0, 0, 6},
        DateToFieldsCase{"LastSecond", 2958465.0 + 86399.0 * kSecond, 9999, 12, 31, 23, 59, 59, 6},
        DateToFieldsCase{"RoundsPastLastDay", 2958465.0 + 86399.6 * kSecond, -1, -1, -1, -1, -1, -1,
                         -1},
        DateToFieldsCase{"BeforeFirstDay", -657435.0, -1, -1, -1, -1, -1, -1, -1},
        DateToFieldsCase{"AfterLastDay", 2958466.0, -1, -1, -1, -1, -1, -1, -1},
        DateToFieldsCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), -1, -1, -1, -1, -1,
                         -1, -1}),
    [](const testing::TestParamInfo<DateToFieldsCase>& info) { return info.param.name; });

// The table above shows that 39813.0 has real fields when valid, so the -1 here can only come from
// the status.
TEST(DateFields, AreMissingUnlessTheStatusIsValid) {
    for (const auto status : {COleDateTime::invalid, COleDateTime::null}) {
        const COleDateTime date = WithStatus(39813.0, status);
        EXPECT_EQ(date.GetYear(), -1);
        EXPECT_EQ(date.GetSecond(), -1);
        EXPECT_EQ(date.GetDayOfWeek(), -1);
    }
}

struct AdditionCase {
    const char* name;
    double dt;
    double spanDays;
    double expected;
};

class DatePlusSpan : public testing::TestWithParam<AdditionCase> {};

// Adding the raw doubles would go wrong before day zero. -1.25 lies at -1 + 0.25 = -0.75 on a line
// where time runs forward; plus 0.5 that is -0.25, which is day -1 with 0.75 of the day gone,
// written -1.75. The raw sum -0.75 would mean 18:00 on 30 December.
TEST_P(DatePlusSpan, AddsOnTheLinearTimeLine) {
    const AdditionCase& c = GetParam();
    const COleDateTime sum = WithStatus(c.dt, COleDateTime::invalid) + COleDateTimeSpan(c.spanDays);
    EXPECT_EQ(sum.m_dt, c.expected);
    // The sum is valid whatever the operands were.
    EXPECT_EQ(sum.GetStatus(), COleDateTime::valid);
}

INSTANTIATE_TEST_SUITE_P(AcrossDayZero, DatePlusSpan,
                         testing::Values(
                             // 29 Dec 06:00 plus twelve hours is 29 Dec 18:00.
                             AdditionCase{"HalfDayWithinNegativeDay", -1.25, 0.5, -1.75},
                             AdditionCase{"OneDayIntoDayZero", -1.25, 1.0, 0.25},
                             AdditionCase{"OneDayBackOutOfDayZero", 0.25, -1.0, -1.25},
                             AdditionCase{"NegativeHalfDayComesOutPositive", -0.5, 0.0, 0.5},
                             AdditionCase{"PositiveDates", 39813.0, 1.5, 39814.5}),
                         [](const testing::TestParamInfo<AdditionCase>& info) {
                             return info.param.name;
                         });

// The raw difference would be 2.0. On the linear line -1.75 lies at -1 + 0.75 = -0.25, and 0.25 -
// (-0.25) is half a day.
TEST(DateMinusDate, MeasuresOnTheLinearTimeLine) {
    // 29 Dec 18:00 to 30 Dec 06:00 is twelve hours.
    const COleDateTimeSpan span = COleDateTime(0.25) - COleDateTime(-1.75);
    EXPECT_EQ(span.m_span, 0.5);
    EXPECT_EQ(span.GetStatus(), COleDateTimeSpan::valid);
}

TEST(DateMinusDate, IgnoresTheOperandsStatusButNotTheSpanRange) {
    const COleDateTimeSpan fromInvalid =
        WithStatus(10.0, COleDateTime::invalid) - WithStatus(4.0, COleDateTime::null);
    EXPECT_EQ(fromInvalid.m_span, 6.0);
    EXPECT_EQ(fromInvalid.GetStatus(), COleDateTimeSpan::valid);

    EXPECT_EQ((COleDateTime(3615897.0) - COleDateTime(0.0)).GetStatus(), COleDateTimeSpan::valid);
    // The whole calendar is two days longer than a span may be.
    const COleDateTimeSpan wholeCalendar = COleDateTime(2958465.0) - COleDateTime(-657434.0);
    // A span out of range keeps its value, here 2958465 + 657434, and only the status tells, so
    // callers have to read the status before they use m_span.
    EXPECT_EQ(wholeCalendar.m_span, 3615899.0);
    EXPECT_EQ(wholeCalendar.GetStatus(), COleDateTimeSpan::invalid);
    EXPECT_EQ((COleDateTime(0.0) - COleDateTime(2958465.0)).GetStatus(), COleDateTimeSpan::valid);
    EXPECT_EQ((COleDateTime(-657434.0) - COleDateTime(2958465.0)).GetStatus(),
              COleDateTimeSpan::invalid);
}

// The operators have separate answers because one does not follow from another: with an invalid
// operand both < and >= are false, so notEarlier is not simply the opposite of less.
struct ComparisonCase {
    const char* name;
    COleDateTime left, right;
    bool less, greater, equal, notEarlier;
};

class DateComparison : public testing::TestWithParam<ComparisonCase> {};

TEST_P(DateComparison, FollowsTheStatusRules) {
    const ComparisonCase& c = GetParam();
    EXPECT_EQ(c.left < c.right, c.less);
    EXPECT_EQ(c.left > c.right, c.greater);
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left >= c.right, c.notEarlier);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, DateComparison,
    testing::Values(
        ComparisonCase{"Earlier", COleDateTime(1.0), COleDateTime(2.0), true, false, false, false},
        ComparisonCase{"Same", COleDateTime(2.0), COleDateTime(2.0), false, false, true, true},
        ComparisonCase{"Later", COleDateTime(2.5), COleDateTime(2.0), false, true, false, true},
        // 18:00 on 29 Dec is later than 06:00 the same day although -1.75 < -1.25.
        ComparisonCase{"EveningBeforeDayZero", COleDateTime(-1.75), COleDateTime(-1.25), false,
                       true, false, true},
        ComparisonCase{"BeforeDayZeroVersusAfter", COleDateTime(-1.25), COleDateTime(0.25), true,
                       false, false, false},
        ComparisonCase{"InvalidLeft", WithStatus(1.0, COleDateTime::invalid), COleDateTime(2.0),
                       false, false, false, false},
        ComparisonCase{"InvalidRightSameValue", COleDateTime(2.0),
                       WithStatus(2.0, COleDateTime::invalid), false, false, false, false},
        ComparisonCase{"BothInvalid", WithStatus(2.0, COleDateTime::invalid),
                       WithStatus(2.0, COleDateTime::invalid), false, false, false, false},
        // Null values are equal whatever they hold, so "not earlier" holds too.
        ComparisonCase{"BothNull", WithStatus(1.0, COleDateTime::null),
                       WithStatus(2.0, COleDateTime::null), false, false, true, true},
        ComparisonCase{"NullAndValid", WithStatus(2.0, COleDateTime::null), COleDateTime(2.0),
                       false, false, false, false}),
    [](const testing::TestParamInfo<ComparisonCase>& info) { return info.param.name; });

struct SpanCase {
    const char* name;
    int days, hours, minutes, seconds;
    double expected;
    bool valid;
};

class SpanFromCounts : public testing::TestWithParam<SpanCase> {};

// The order of summing decides the last bit of the result. The hexadecimal literals each name one
// exact double and EXPECT_EQ allows no tolerance, so a rewrite that is equal on paper can still
// fail.
TEST_P(SpanFromCounts, SumsSecondsFirstBitForBit) {
    const SpanCase& c = GetParam();
    const COleDateTimeSpan span(c.days, c.hours, c.minutes, c.seconds);
    EXPECT_EQ(span.m_span, c.expected);
    EXPECT_EQ(span.GetStatus(), c.valid ? COleDateTimeSpan::valid : COleDateTimeSpan::invalid);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SpanFromCounts,
    testing::Values(
        // Both differ in the last bit from days-first and from seconds/86400.
        SpanCase{"DayHourMinuteSecond", 1, 2, 3, 4, 0x1.15e0e696f1f7ap+0, true},
        SpanCase{"SignedCountsAdd", 0, 1, -30, 0, 0x1.5555555555554p-6, true},
        SpanCase{"OneSecond", 0, 0, 0, 1, 0x1.845c8a0ce5129p-17, true},
        SpanCase{"MostDays", 3615897, 0, 0, 0, 3615897.0, true},
        SpanCase{"OneSecondTooMany", 3615897, 0, 0, 1, 3615897.0 + 0x1.845c8a0ce5129p-17, false},
        SpanCase{"TooFarBack", -3615898, 0, 0, 0, -3615898.0, false}),
    [](const testing::TestParamInfo<SpanCase>& info) { return info.param.name; });

// Gives the same time at each call, or none when built from std::nullopt, which plays a clock that
// cannot be read.
class FixedClock : public Clock {
public:
    explicit FixedClock(std::optional<std::time_t> now) : now_(now) {}
    std::optional<std::time_t> Now() const override { return now_; }

private:
    std::optional<std::time_t> now_;
};

// Sets TZ for one test and puts the previous zone back afterwards.
using LocalTime = testing::Test;

TEST_F(LocalTime, ConvertsTheClockToWallClockFields) {
    // The guard has to live until the last conversion, and its destructor puts TZ back even when
    // an assertion leaves the test early. In UTC0 time_t 0 is midnight on 1 January 1970, which is
    // day 25569.
    ScopedTimeZone zone("UTC0");
    const COleDateTime epoch = COleDateTime::GetCurrentTime(FixedClock(0));
    EXPECT_EQ(epoch.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(epoch.m_dt, 25569.0);
}

TEST_F(LocalTime, FollowsTheDaylightSavingChange) {
    if (!ScopedTimeZone::kNamedZones) GTEST_SKIP() << "no zone names in this runtime's TZ";
    ScopedTimeZone zone("Europe/Berlin");
    // 2026-03-29 01:00:00 UTC: the clocks jump from 02:00 CET to 03:00 CEST.
    constexpr std::time_t kChange = 1774746000;
    // One second apart on the clock but not on the wall: 00:59:59 UTC is 01:59:59 in winter time,
    // and 01:00:00 UTC is 03:00:00 in summer time.
    const COleDateTime before = COleDateTime::GetCurrentTime(FixedClock(kChange - 1));
    const COleDateTime after = COleDateTime::GetCurrentTime(FixedClock(kChange));
    EXPECT_EQ(before.Format("%H:%M:%S"), "01:59:59");
    EXPECT_EQ(after.Format("%H:%M:%S"), "03:00:00");
    EXPECT_EQ(after.GetDay(), 29);

    // One hour of elapsed time across the change is two hours on the wall clock.
    const COleDateTime early = COleDateTime::FromTimeT(kChange - 1800);
    // Half an hour before the change is 01:30 and half an hour after it is 03:30; the dates hold
    // wall-clock time, so they differ by two hours.
    const COleDateTime late = COleDateTime::FromTimeT(kChange + 1800);
    EXPECT_EQ((late - early).Format("%H:%M:%S"), "02:00:00");
}

TEST_F(LocalTime, IsInvalidWhenTheTimeCannotBeHadOrShown) {
    // The zone matters for the limit below: east of UTC the last second of 9999 would already fall
    // in year 10000.
    ScopedTimeZone zone("UTC0");
    EXPECT_EQ(COleDateTime::GetCurrentTime(FixedClock(std::nullopt)).GetStatus(),
              COleDateTime::invalid);
    // 1 January 10000 lies past the last convertible day.
    EXPECT_EQ(COleDateTime::FromTimeT(253402300800).GetStatus(), COleDateTime::invalid);
#ifndef _WIN32  // the Windows runtime converts local times up to the year 3000 only
    EXPECT_EQ(COleDateTime::FromTimeT(253402300799).GetYear(), 9999);
#endif
    // So far off that the local-time conversion itself fails.
    EXPECT_EQ(COleDateTime::FromTimeT(std::numeric_limits<std::time_t>::max()).GetStatus(),
              COleDateTime::invalid);
}

// Reads the real clock. The bound is a lower one only, so the test does not expire as time passes.
TEST(SystemClockTest, ReadsTheCurrentTime) {
    const std::optional<std::time_t> now = SystemClock().Now();
    ASSERT_TRUE(now.has_value());
    // Later than the day this was written, so a broken clock shows up.
    EXPECT_GT(*now, 1700000000);
}

}  // namespace
