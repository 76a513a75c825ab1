#include <cmath>
#include <cstdint>

#include "countdown/ole_date_time.h"

namespace {

constexpr double kMaxSpanDays = 3615897.0;
constexpr double kHalfSecondInDays = 5.787037037037037e-6;

// Kept apart as stored doubles so no compiler fuses a product with the
// following addition: the sum must come out the same bit for bit everywhere.
double Product(double count, double unit) {
    volatile double product = count * unit;
    return product;
}

// Halves away from zero, then toward zero to whole seconds. A value beyond
// the 64-bit range saturates instead of overflowing the conversion.
std::int64_t NearestWholeSeconds(double days) {
    const double shifted = days >= 0 ? days + kHalfSecondInDays : days - kHalfSecondInDays;
    const double seconds = shifted * 86400;
    if (std::isnan(seconds)) {
        return 0;
    }
    if (seconds >= 9223372036854775808.0) {
        return INT64_MAX;
    }
    if (seconds <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<std::int64_t>(seconds);
}

}  // namespace

COleDateTimeSpan::COleDateTimeSpan(double days) : m_span(days) {
    m_status = std::fabs(days) <= kMaxSpanDays ? valid : invalid;
}

COleDateTimeSpan::COleDateTimeSpan(std::int32_t days, int hours, int minutes, int seconds) {
    SetDateTimeSpan(days, hours, minutes, seconds);
}

void COleDateTimeSpan::SetDateTimeSpan(std::int32_t days, int hours, int minutes, int seconds) {
    m_span = Product(seconds, 1.0 / 86400) + Product(minutes, 1.0 / 1440) +
             Product(hours, 1.0 / 24) + days;
    m_status = std::fabs(m_span) <= kMaxSpanDays ? valid : invalid;
}

std::string COleDateTimeSpan::Format(const char* format) const {
    if (m_status == null) {
        return {};
    }
    return CTimeSpan(NearestWholeSeconds(m_span)).Format(format);
}
