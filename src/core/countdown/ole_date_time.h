#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class Clock;
class COleDateTimeSpan;

// A point in local wall-clock time: days since 30 December 1899 00:00 with
// the time of day as the fraction, plus a status. The public shape (m_dt,
// m_status, the enumerators) is kept as it is because outside tools build
// against it.
class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    double m_dt = 0.0;
    DateTimeStatus m_status = valid;

    COleDateTime() = default;
    explicit COleDateTime(double dt) : m_dt(dt) {}
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    // Each argument is taken as an unsigned 16-bit number first (-1 becomes
    // 65535). Invalid when the fields form no date between 1 January 100 and
    // 31 December 9999, or when the day does not exist in its month.
    // Returns 0 when the result is valid, 1 otherwise.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);

    DateTimeStatus GetStatus() const { return m_status; }

    // The calendar fields to the nearest whole second; -1 when the value is
    // not valid or lies outside the convertible range.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday, -1 as above

    // The clock's time converted to local time (TZ honoured); invalid when
    // the time cannot be had or converted.
    static COleDateTime GetCurrentTime(const Clock& clock);
    static COleDateTime FromTimeT(std::time_t t);

    // Always valid, whatever the operands' statuses.
    COleDateTime operator+(const COleDateTimeSpan& span) const;
    // Valid unless the difference lies outside +-3615897 days; the
    // operands' statuses are not looked at.
    COleDateTimeSpan operator-(const COleDateTime& other) const;

    // False when either operand is not valid.
    bool operator<(const COleDateTime& other) const;
    bool operator>(const COleDateTime& other) const;
    bool operator>=(const COleDateTime& other) const;
    // Same status, and either both valid with equal values or both null.
    bool operator==(const COleDateTime& other) const;

    // strftime in the "C" locale; "Invalid DateTime" for an invalid or
    // unconvertible value, the empty text for null.
    std::string Format(const char* format) const;
};

// A number of days (fraction = part of a day) plus a status.
class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    double m_span = 0.0;
    DateTimeSpanStatus m_status = valid;

    COleDateTimeSpan() = default;
    explicit COleDateTimeSpan(double days);
    COleDateTimeSpan(std::int32_t days, int hours, int minutes, int seconds);

    // seconds/86400 + minutes/1440 + hours/24 + days, summed in that order;
    // invalid outside +-3615897 days.
    void SetDateTimeSpan(std::int32_t days, int hours, int minutes, int seconds);

    DateTimeSpanStatus GetStatus() const { return m_status; }

    // Rounded to whole seconds (halves away from zero), then formatted by
    // CTimeSpan::Format. The empty text for null.
    std::string Format(const char* format) const;
};

// A signed count of whole seconds.
class CTimeSpan {
public:
    std::int64_t m_timeSpan = 0;

    CTimeSpan() = default;
    explicit CTimeSpan(std::int64_t seconds) : m_timeSpan(seconds) {}

    std::int64_t GetTotalSeconds() const { return m_timeSpan; }

    // %D days, %H %M %S two-digit hours, minutes, seconds, %% a percent
    // sign; any other "%x" pair is skipped.
    std::string Format(const char* format) const;
};
