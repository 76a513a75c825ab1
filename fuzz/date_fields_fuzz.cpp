// Calendar fields, spans and clock times of any value: a date set from
// fields reads back the same fields, and date plus span minus date gives
// the span back (to within a second).
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "countdown/ole_date_time.h"

// A broken rule names its line before the abort, for the crash report.
#define REQUIRE(rule)                                                              \
    do {                                                                           \
        if (!(rule)) {                                                             \
            std::fprintf(stderr, "rule broken at line %d: %s\n", __LINE__, #rule); \
            std::abort();                                                          \
        }                                                                          \
    } while (0)

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Australia/Lord_Howe", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool nearRange = input.ConsumeBool();
    auto field = [&](int low, int high) {
        return nearRange ? input.ConsumeIntegralInRange(low, high) : input.ConsumeIntegral<int>();
    };
    const int year = field(90, 10010), month = field(-1, 13), day = field(-1, 32);
    const int hour = field(-1, 24), minute = field(-1, 60), second = field(-1, 60);

    // The fields travel as unsigned 16-bit words.
    const auto word = [](int value) { return static_cast<int>(static_cast<std::uint16_t>(value)); };
    COleDateTime date;
    if (date.SetDateTime(year, month, day, hour, minute, second) == 0) {
        REQUIRE(date.GetYear() == word(year) && date.GetMonth() == word(month) &&
                date.GetDay() == word(day));
        REQUIRE(date.GetHour() == word(hour) && date.GetMinute() == word(minute) &&
                date.GetSecond() == word(second));
        const int weekday = date.GetDayOfWeek();
        REQUIRE(weekday >= 1 && weekday <= 7);
    } else {
        REQUIRE(date.GetStatus() == COleDateTime::invalid && date.GetYear() == -1);
    }

    const COleDateTimeSpan span(input.ConsumeIntegral<std::int32_t>(), input.ConsumeIntegral<int>(),
                                input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>());
    const COleDateTime later = date + span;
    (void)later.Format("%A, %B %d, %Y %I:%M:%S %p");
    (void)span.Format("%D Days, %H:%M:%S");
    if (date.GetStatus() == COleDateTime::valid && span.GetStatus() == COleDateTimeSpan::valid &&
        later.GetYear() != -1) {
        const COleDateTimeSpan back = later - date;
        REQUIRE(back.GetStatus() == COleDateTimeSpan::valid);
        REQUIRE(std::fabs(back.m_span - span.m_span) <= 1.0 / 86400);
    }

    const COleDateTime local = COleDateTime::FromTimeT(input.ConsumeIntegral<std::int64_t>());
    (void)local.Format("%c");
    (void)(local < later);
    (void)(local == later);
    return 0;
}
