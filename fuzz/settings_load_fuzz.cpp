// A profile whose every value the fuzzer chooses (missing, or an integer, a
// text or a byte record of any size), loaded at start-up, then a few ticks
// at fuzzed times, a start, some of what a user or the desktop may do, a
// clear and the save on close.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "fuzz_dialog.h"
#include "settings/profile_layout.h"

namespace {

namespace names = profile_names;

struct Entry {
    std::string_view section;
    std::string_view name;
};

constexpr Entry kEntries[] = {
    {names::kStopDate, names::kButtonMode},   {names::kStopDate, names::kLoadDate},
    {names::kStopDate, names::kHour},         {names::kStopDate, names::kMinute},
    {names::kStopDate, names::kSecond},       {names::kStopDate, names::kYear},
    {names::kStopDate, names::kMonth},        {names::kStopDate, names::kDay},
    {names::kSettings, names::kVersion},      {names::kSettings, names::kWindowPos},
    {names::kSettings, names::kEditDays},     {names::kSettings, names::kEditHours},
    {names::kSettings, names::kEditMinutes},  {names::kSettings, names::kEditSeconds},
    {names::kSettings, names::kRun},          {names::kSettings, names::kSound},
    {names::kSettings, names::kMsg},          {names::kSettings, names::kEnableSound},
    {names::kSettings, names::kEnableMsg},    {names::kSettings, names::kEnableLink},
    {names::kSettings, names::kEnableRepeat},
};

// Small integers and the edges are what the rules compare against; any
// other value is as likely as these.
int ChooseInt(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return input.ConsumeIntegralInRange(-2, 3);
        case 1:
            return input.PickValueInArray({INT32_MIN, INT32_MAX, -1, 65535, 65536, 9999, 10000});
        default:
            return input.ConsumeIntegral<int>();
    }
}

void FillProfile(FuzzedDataProvider& input, MemoryProfile& profile) {
    for (const Entry& e : kEntries) {
        switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0:
                break;  // missing
            case 1:
                profile.Set(e.section, e.name, ChooseInt(input));
                break;
            case 2:
                profile.Set(e.section, e.name, input.ConsumeRandomLengthString(300));
                break;
            case 3: {
                const std::size_t length =
                    input.ConsumeBool() ? 44 : input.ConsumeIntegralInRange(0, 100);
                profile.Set(e.section, e.name, input.ConsumeBytes<std::uint8_t>(length));
                break;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    FuzzDialog d;
    FillProfile(input, d.profile);
    if (input.ConsumeBool()) {
        d.clock.now = input.ConsumeIntegral<std::int64_t>();
    } else if (input.ConsumeBool()) {
        d.clock.now.reset();  // the current time cannot be had
    }
    d.host.placement.showCmd = input.ConsumeIntegralInRange(0, 3);

    d.host.pickers[IDC_TIME_PICKER] = COleDateTime(input.ConsumeFloatingPoint<double>());
    d.host.pickers[IDC_DATE_PICKER] = COleDateTime(input.ConsumeFloatingPoint<double>());

    d.Open();
    for (int tick = 0; tick < 3 && d.clock.now; ++tick) {
        const std::time_t step = input.ConsumeIntegralInRange<std::time_t>(-7200, 40 * 86400);
        if (__builtin_add_overflow(*d.clock.now, step, &*d.clock.now)) break;
        d.FireTimers();
    }
    if (input.ConsumeBool()) d.host.SetItemText(IDC_MINUTES, input.ConsumeRandomLengthString(20));
    d.dlg->OnStartButton();
    // Whatever a user and the desktop may do next, in any order.
    for (int step = input.ConsumeIntegralInRange(0, 8); step > 0; --step) {
        switch (input.ConsumeIntegralInRange(0, 9)) {
            case 0:
                d.FireTimers();
                break;
            case 1:
                d.dlg->OnStartButton();
                break;
            case 2:
                d.dlg->OnTestNotifications();
                break;
            case 3:
                d.dlg->OnPickerChanged();
                break;
            case 4: {
                const int ids[] = {IDC_DAYS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS};
                d.host.SetItemText(ids[input.ConsumeIntegralInRange(0, 3)],
                                   input.ConsumeRandomLengthString(24));
                break;
            }
            case 5:
                d.host.CheckDlgButton(IDC_REPEAT, input.ConsumeBool());
                break;
            case 6:
                d.dlg->OnSysCommand(SC_CLOSE);
                break;
            case 7:
                d.dlg->OnTrayCallback(IDR_TRAY_MENU,
                                      input.PickValueInArray({WM_LBUTTONDBLCLK, WM_RBUTTONUP}));
                break;
            case 8:
                d.dlg->OnTaskbarCreated();
                break;
            case 9:
                if (d.clock.now && *d.clock.now < INT64_MAX / 2) {
                    *d.clock.now += input.ConsumeIntegralInRange(0, 90000);
                }
                d.FireTimers();
                break;
        }
    }
    d.dlg->ClearTimer();
    d.dlg->SaveSettings();

    // The save leaves a profile the next start reads back to the same counts.
    FuzzDialog next;
    next.profile.sections = d.profile.sections;
    next.Open();
    if (next.dlg->m_nDays != d.dlg->m_nDays || next.dlg->m_nSeconds != d.dlg->m_nSeconds)
        std::abort();
    if (next.dlg->m_strMessage != d.dlg->m_strMessage) std::abort();
    return 0;
}
