// The three formatters with any value and any format text (a lone "%", "%"
// at the end, bytes above 127).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "countdown/ole_date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Raw bit patterns reach NaN, the infinities and the huge values.
    const double dateValue = input.ConsumeFloatingPoint<double>();
    const double spanValue = input.ConsumeFloatingPoint<double>();
    const std::int64_t seconds = input.ConsumeIntegral<std::int64_t>();
    const auto dateStatus =
        static_cast<COleDateTime::DateTimeStatus>(input.ConsumeIntegralInRange(0, 2));
    const auto spanStatus =
        static_cast<COleDateTimeSpan::DateTimeSpanStatus>(input.ConsumeIntegralInRange(0, 2));
    const std::string format = input.ConsumeRemainingBytesAsString();

    COleDateTime date(dateValue);
    date.m_status = dateStatus;
    COleDateTimeSpan span(spanValue);
    span.m_status = spanStatus;

    const std::string dateText = date.Format(format.c_str());
    const std::string spanText = span.Format(format.c_str());
    const std::string secondsText = CTimeSpan(seconds).Format(format.c_str());
    // The fields the formatters rely on, for the same values.
    (void)date.GetYear();
    (void)date.GetDayOfWeek();
    (void)(date + span).Format(format.c_str());
    (void)(date - COleDateTime(spanValue)).Format(format.c_str());

    // A span's text never grows by more than a 20-digit number per code.
    if (secondsText.size() > format.size() * 21 + 1) std::abort();
    if (spanText.size() > format.size() * 21 + 1) std::abort();
    if (dateText.size() >= 256) std::abort();
    return 0;
}
