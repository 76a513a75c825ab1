#pragma once

#include <ctime>
#include <optional>

// Where the current calendar time comes from. The program reads the system
// clock; tests set the time by hand. Conversion to local wall-clock time is
// not the clock's job: COleDateTime does it, so TZ decides it everywhere.
class Clock {
public:
    virtual ~Clock() = default;
    // Whole seconds since the epoch, or nothing when the time cannot be had.
    virtual std::optional<std::time_t> Now() const = 0;
};
