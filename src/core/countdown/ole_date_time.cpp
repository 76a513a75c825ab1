#include "countdown/ole_date_time.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "countdown/ole_date_conversion.h"
#include "ports/clock.h"

namespace {

constexpr double kMaxSpanDays = 3615897.0;

// Before 30 December 1899 the fraction counts forwards while the integer
// part counts backwards; arithmetic and ordering work on a value that runs
// forwards throughout.
double LinearValue(double date) { return date >= 0 ? date : 2 * std::ceil(date) - date; }

double DateFromLinear(double linear) {
    return linear >= 0 ? linear : 2 * std::floor(linear) - linear;
}

std::optional<OleDateFields> FieldsOf(const COleDateTime& date) {
    if (date.m_status != COleDateTime::valid) {
        return std::nullopt;
    }
    return OleDateToFields(date.m_dt);
}

// An alias: clang-format 14 and 19 space a member pointer in a parameter differently.
using FieldOfDate = int OleDateFields::*;

int FieldOrMinusOne(const COleDateTime& date, FieldOfDate field) {
    const std::optional<OleDateFields> fields = FieldsOf(date);
    return fields ? (*fields).*field : -1;
}

}  // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    // The fields travel as 16-bit words, so -1 arrives as 65535 and fails.
    const std::optional<double> date =
        OleDateFromFields(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                          static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(hour),
                          static_cast<std::uint16_t>(minute), static_cast<std::uint16_t>(second));
    m_dt = date.value_or(0.0);
    m_status = date ? valid : invalid;
    return m_status == valid ? 0 : 1;
}

int COleDateTime::GetYear() const { return FieldOrMinusOne(*this, &OleDateFields::year); }
int COleDateTime::GetMonth() const { return FieldOrMinusOne(*this, &OleDateFields::month); }
int COleDateTime::GetDay() const { return FieldOrMinusOne(*this, &OleDateFields::day); }
int COleDateTime::GetHour() const { return FieldOrMinusOne(*this, &OleDateFields::hour); }
int COleDateTime::GetMinute() const { return FieldOrMinusOne(*this, &OleDateFields::minute); }
int COleDateTime::GetSecond() const { return FieldOrMinusOne(*this, &OleDateFields::second); }

int COleDateTime::GetDayOfWeek() const {
    const std::optional<OleDateFields> fields = FieldsOf(*this);
    return fields ? fields->dayOfWeek + 1 : -1;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const {
    return COleDateTime(DateFromLinear(LinearValue(m_dt) + span.m_span));
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const {
    COleDateTimeSpan span;
    span.m_span = LinearValue(m_dt) - LinearValue(other.m_dt);
    span.m_status = std::fabs(span.m_span) <= kMaxSpanDays ? COleDateTimeSpan::valid
                                                           : COleDateTimeSpan::invalid;
    return span;
}

bool COleDateTime::operator<(const COleDateTime& other) const {
    return m_status == valid && other.m_status == valid &&
           LinearValue(m_dt) < LinearValue(other.m_dt);
}

bool COleDateTime::operator>(const COleDateTime& other) const {
    return m_status == valid && other.m_status == valid &&
           LinearValue(m_dt) > LinearValue(other.m_dt);
}

bool COleDateTime::operator>=(const COleDateTime& other) const {
    return *this > other || *this == other;
}

bool COleDateTime::operator==(const COleDateTime& other) const {
    if (m_status != other.m_status) {
        return false;
    }
    return (m_status == valid && m_dt == other.m_dt) || m_status == null;
}
