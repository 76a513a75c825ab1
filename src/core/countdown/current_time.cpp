#include <ctime>
#include <optional>

#include "countdown/ole_date_time.h"
#include "ports/clock.h"

namespace {

COleDateTime InvalidDate() {
    COleDateTime date;
    date.m_status = COleDateTime::invalid;
    return date;
}

}  // namespace

COleDateTime COleDateTime::GetCurrentTime(const Clock& clock) {
    const std::optional<std::time_t> now = clock.Now();
    return now ? FromTimeT(*now) : InvalidDate();
}

COleDateTime COleDateTime::FromTimeT(std::time_t t) {
    std::tm local{};
    // Re-read TZ every time, so a changed zone takes effect at the next tick.
#ifdef _WIN32
    _tzset();
    if (localtime_s(&local, &t) != 0) {
        return InvalidDate();
    }
#else
    tzset();
    if (localtime_r(&t, &local) == nullptr) {
        return InvalidDate();
    }
#endif
    // Keeps the year addition below from overflowing for a far-off clock.
    if (local.tm_year < 100 - 1900 || local.tm_year > 9999 - 1900) {
        return InvalidDate();
    }
    // A leap second reads as the second before it; the date type has no 60.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, second);
}
