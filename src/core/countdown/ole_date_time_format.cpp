#include <clocale>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "countdown/format_scan.h"
#include "countdown/ole_date_conversion.h"
#include "countdown/ole_date_time.h"

#ifndef _WIN32
#include <locale.h>
#include <time.h>
#endif

namespace {

constexpr const char* kInvalidDateText = "Invalid DateTime";
constexpr std::size_t kBufferSize = 256;

// Conversions every C library's strftime knows. The Windows runtime aborts
// through its invalid-parameter handler on any other code, so the rest are
// dropped here (with the character after "%"), the same on every platform.
bool IsPortableConversion(char code) {
    static constexpr std::string_view kCodes = "aAbBcdHIjmMpSUwWxXyYZ%";
    return code != '\0' && kCodes.find(code) != std::string_view::npos;
}

#ifdef _WIN32
std::string TwoDigits(int value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// The Windows runtime refuses years before 1900 in its year codes (and may
// abort doing so), so those codes are written here, as the "C" locale
// writes them: %x is MM/DD/YY, %c adds HH:MM:SS.
bool AppendYearCode(std::string& text, char code, const OleDateFields& fields) {
    const std::string date =
        TwoDigits(fields.month) + '/' + TwoDigits(fields.day) + '/' + TwoDigits(fields.year % 100);
    switch (code) {
        case 'Y':
            text += std::to_string(fields.year);
            return true;
        case 'y':
            text += TwoDigits(fields.year % 100);
            return true;
        case 'x':
            text += date;
            return true;
        case 'c':
            text += date + ' ' + TwoDigits(fields.hour) + ':' + TwoDigits(fields.minute) + ':' +
                    TwoDigits(fields.second);
            return true;
        default:
            return false;
    }
}
#endif

std::string PortableFormat(const char* format, [[maybe_unused]] const OleDateFields& fields) {
    std::string portable;
    for (const char* p = format; *p != '\0';) {
        if (*p != '%') {
            portable += *p++;
            continue;
        }
        ++p;
        if (*p == '\0') {
            break;
        }
#ifdef _WIN32
        if (AppendYearCode(portable, *p, fields)) {
            ++p;
            continue;
        }
#endif
        if (IsPortableConversion(*p)) {
            portable += '%';
            portable += *p;
        }
        p += CharacterLength(p);
    }
    return portable;
}

// Always the "C" locale: the texts must not follow the user's language.
std::size_t FormatInCLocale(char* buffer, const char* format, const std::tm& fields) {
#if defined(_MSC_VER) || defined(_UCRT)
    static const _locale_t cLocale = _create_locale(LC_ALL, "C");
    if (cLocale != nullptr) {
        return _strftime_l(buffer, kBufferSize, format, &fields, cLocale);
    }
    return std::strftime(buffer, kBufferSize, format, &fields);
#elif defined(_WIN32)
    // The older runtime has no strftime with a locale argument: switch the
    // time category to "C" for this one call. Only the UI thread formats.
    const char* current = std::setlocale(LC_TIME, nullptr);
    if (current == nullptr || std::strcmp(current, "C") == 0) {
        return std::strftime(buffer, kBufferSize, format, &fields);
    }
    const std::string saved = current;
    std::setlocale(LC_TIME, "C");
    const std::size_t length = std::strftime(buffer, kBufferSize, format, &fields);
    std::setlocale(LC_TIME, saved.c_str());
    return length;
#else
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (cLocale == static_cast<locale_t>(0)) {
        return std::strftime(buffer, kBufferSize, format, &fields);
    }
    return strftime_l(buffer, kBufferSize, format, &fields, cLocale);
#endif
}

}  // namespace

std::string COleDateTime::Format(const char* format) const {
    if (m_status == null) {
        return {};
    }
    if (m_status != valid) {
        return kInvalidDateText;
    }
    const std::optional<OleDateFields> fields = OleDateToFields(m_dt);
    if (!fields) {
        return kInvalidDateText;
    }
    if (format == nullptr) {
        return {};
    }

    std::tm broken{};
    broken.tm_sec = fields->second;
    broken.tm_min = fields->minute;
    broken.tm_hour = fields->hour;
    broken.tm_mday = fields->day;
    broken.tm_mon = fields->month - 1;
    broken.tm_year = fields->year - 1900;
    broken.tm_wday = fields->dayOfWeek;
    broken.tm_yday = fields->dayOfYear - 1;
    broken.tm_isdst = 0;
#ifdef _WIN32
    // No year code reaches the runtime (see AppendYearCode); a year with the
    // same calendar keeps it from rejecting the record.
    while (broken.tm_year < 0) {
        broken.tm_year += 400;
    }
#endif

    char buffer[kBufferSize];
    // A text that does not fit leaves the buffer undefined: show nothing.
    if (FormatInCLocale(buffer, PortableFormat(format, *fields).c_str(), broken) == 0) {
        return {};
    }
    return buffer;
}
