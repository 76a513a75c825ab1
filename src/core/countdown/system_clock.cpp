/*
 * Reports a failed time() call, marked by -1, as an empty optional.
 */
#include "countdown/system_clock.h"

std::optional<std::time_t> SystemClock::Now() const {
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return now;
}
