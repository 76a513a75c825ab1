#include "countdown/ole_date_conversion.h"

#include <cmath>
#include <cstdint>

namespace {

// Day numbers count from 30 December 1899; the civil-day arithmetic below
// counts from 1 January 1970, 25569 days later.
constexpr std::int64_t kEpochOffsetDays = 25569;
constexpr std::int64_t kFirstDay = -657434;  // 1 January 100
constexpr std::int64_t kLastDay = 2958465;   // 31 December 9999
constexpr int kSecondsPerDay = 86400;

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(unsigned year, unsigned month) {
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Proleptic Gregorian calendar, years counted from a March-based era so that
// the leap day falls at the end of the cycle.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::optional<OleDateFields> OleDateToFields(double date) {
    // Also rejects NaN, and keeps the integer conversion below defined.
    if (!(date > static_cast<double>(kFirstDay - 1) && date < static_cast<double>(kLastDay + 1))) {
        return std::nullopt;
    }
    // Before 30 December 1899 the integer part counts days backwards while
    // the fraction still counts the time of day forwards, so the day is the
    // integer part toward zero and the time its distance from it (exact).
    const double whole = std::trunc(date);
    const double timeOfDay = std::fabs(date - whole);
    std::int64_t dayNumber = static_cast<std::int64_t>(whole);
    auto seconds = static_cast<std::int64_t>(std::floor(timeOfDay * kSecondsPerDay + 0.5));
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++dayNumber;
    }
    if (dayNumber > kLastDay) {
        return std::nullopt;
    }

    OleDateFields fields;
    CivilFromDays(dayNumber - kEpochOffsetDays, fields.year, fields.month, fields.day);
    fields.hour = static_cast<int>(seconds / 3600);
    fields.minute = static_cast<int>(seconds / 60 % 60);
    fields.second = static_cast<int>(seconds % 60);
    // Day 0 was a Saturday.
    fields.dayOfWeek = static_cast<int>(((dayNumber % 7) + 7 + 6) % 7);
    fields.dayOfYear =
        static_cast<int>(dayNumber - kEpochOffsetDays - DaysFromCivil(fields.year, 1, 1) + 1);
    return fields;
}

std::optional<double> OleDateFromFields(unsigned year, unsigned month, unsigned day, unsigned hour,
                                        unsigned minute, unsigned second) {
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const double dayNumber =
        static_cast<double>(DaysFromCivil(year, month, day) + kEpochOffsetDays);
    const double timeOfDay =
        static_cast<double>(hour * 3600 + minute * 60 + second) / kSecondsPerDay;
    return dayNumber < 0 ? dayNumber - timeOfDay : dayNumber + timeOfDay;
}
