#include <cstdint>
#include <string>

#include "countdown/format_scan.h"
#include "countdown/ole_date_time.h"

namespace {

// "%02ld": at least two characters, zero-padded; a sign counts as one.
void AppendTwoDigits(std::string& text, std::int64_t value) {
    const std::string digits = std::to_string(value);
    if (digits.size() < 2) {
        text += '0';
    }
    text += digits;
}

}  // namespace

std::string CTimeSpan::Format(const char* format) const {
    std::string text;
    text.reserve(128);
    if (format == nullptr) {
        return text;
    }
    const std::int64_t t = m_timeSpan;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            text += *p++;
            continue;
        }
        ++p;
        switch (*p) {
            case '\0':
                // A lone "%" at the end: nothing to format.
                return text;
            case 'D':
                text += std::to_string(t / 86400);
                break;
            case 'H':
                AppendTwoDigits(text, t / 3600 - t / 86400 * 24);
                break;
            case 'M':
                AppendTwoDigits(text, t / 60 - t / 3600 * 60);
                break;
            case 'S':
                AppendTwoDigits(text, t - t / 60 * 60);
                break;
            case '%':
                text += '%';
                break;
            default:
                // Unknown codes vanish together with the character after "%".
                break;
        }
        p += CharacterLength(p);
    }
    return text;
}
