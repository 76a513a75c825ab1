// Any bytes as a count edit's text: both readings, checked against each
// other, then the dialog's exchange with that text in one of its counts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_dialog.h"
#include "ui/count_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int countIds[] = {IDC_DAYS, IDC_MINUTES, IDC_HOURS, IDC_SECONDS};
    const int fuzzedId = countIds[input.ConsumeIntegralInRange(0, 3)];
    const bool start = input.ConsumeBool();
    const std::string text = input.ConsumeRemainingBytesAsString();

    const std::optional<std::int32_t> count = ReadExchangedCount(text);
    const bool nonzero = CountTextIsNonzero(text);
    // A nonzero number for the exchange is a nonzero number for the count
    // rule: both read the same leading digits.
    if (count && *count != 0 && !nonzero) std::abort();

    FuzzDialog d;
    d.Open();
    d.host.SetItemText(fuzzedId, text);
    const std::int32_t daysBefore = d.dlg->m_nDays;
    const bool exchanged = d.dlg->UpdateData(true);
    if (exchanged != (count.has_value())) std::abort();
    if (fuzzedId == IDC_DAYS && d.dlg->m_nDays != (count ? *count : daysBefore)) std::abort();
    if (start) {
        d.dlg->OnStartButton();
        d.clock.Advance(1);
        d.FireTimers();
    }
    return 0;
}
