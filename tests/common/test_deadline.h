// Deadlines for the test programs: a wait ends on its condition and gives up
// only at a deadline, given as milliseconds on an idle machine and stretched
// by the build's time scale (VELKIN_TEST_TIME_SCALE in the environment, set
// by scripts/test.sh from the size of the machine).
#pragma once

#include <cstdlib>

namespace velkin_test {

inline long TimeScale() {
    const char* text = std::getenv("VELKIN_TEST_TIME_SCALE");
    if (!text) return 1;
    char* end = nullptr;
    const long scale = std::strtol(text, &end, 10);
    return (end != text && *end == '\0' && scale >= 1 && scale <= 1000) ? scale : 1;
}

// MS milliseconds on an idle machine, for this one.
inline long ScaledMs(long ms) { return ms * TimeScale(); }

}  // namespace velkin_test
