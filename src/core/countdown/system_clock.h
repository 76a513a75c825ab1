#pragma once

#include "ports/clock.h"

// The system's own clock.
class SystemClock final : public Clock {
public:
    std::optional<std::time_t> Now() const override;
};
