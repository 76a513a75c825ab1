#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Sets TZ for the lifetime of the object and restores the old value, so a
// test can walk a daylight-saving change. The Windows runtime reads only
// offsets from TZ ("UTC0", "CET-1"), no zone names.
class ScopedTimeZone {
public:
    static constexpr bool kNamedZones =
#ifdef _WIN32
        false;
#else
        true;
#endif

    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        Set(zone);
    }
    ~ScopedTimeZone() {
        if (previous_) {
            Set(previous_->c_str());
        } else {
            Set(nullptr);
        }
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    static void Set(const char* zone) {
#ifdef _WIN32
        _putenv_s("TZ", zone ? zone : "");
        _tzset();
#else
        if (zone) {
            setenv("TZ", zone, 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
#endif
    }
    std::optional<std::string> previous_;
};
