// A countdown of DAYS days (default 7) run to its end on a fake clock, one
// tick per simulated second as the timer delivers them: now and then late by
// a few seconds, now and then twice in one second, as on a loaded machine.
// After every tick the dialog must show exactly the time left to the stop
// time (no drift), the countdown must finish at its stop time and alert
// once, and the heap must not grow from the first day to the last.
//   velkin_week_of_counting [DAYS]
// Prints its figures; exits 1 on any fault.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "countdown/countdown_texts.h"
#include "dialog_rig.h"

namespace {

// Bytes the program holds on the heap right now.
long long LiveBytes() { return static_cast<long long>(mallinfo2().uordblks); }

std::string Remaining(long long seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "Time Remaining: (%02lld:%02lld:%02lld) %lld Days",
                  seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60, seconds / 86400);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const long long days = argc > 1 ? std::atoll(argv[1]) : 7;
    if (days < 1 || days > 3650) {
        std::fprintf(stderr, "usage: %s [DAYS]\n", argv[0]);
        return 2;
    }
    DialogRig rig;
    rig.Open();
    rig.host.SetItemText(IDC_DAYS, std::to_string(days));
    rig.dlg->OnStartButton();
    const std::time_t start = *rig.clock.now;
    const std::time_t stop = start + static_cast<std::time_t>(days * 86400);

    std::mt19937 random(1);
    long long ticks = 0, late = 0, doubled = 0, wrong = 0, firstWrong = -1;
    long long heapAfterDayOne = -1, heapPeak = 0;
    while (rig.host.TimerRuns(IDT_TICK)) {
        const unsigned roll = random() % 1000;
        if (roll == 0) {
            rig.clock.Advance(2 + static_cast<std::time_t>(random() % 4));  // delivered late
            ++late;
        } else if (roll == 1) {
            ++doubled;  // a second delivery in the same second
        } else {
            rig.clock.Advance(1);
        }
        rig.dlg->OnTimer(IDT_TICK);
        ++ticks;
        const std::time_t now = *rig.clock.now;
        if (now < stop && rig.host.texts[IDC_STATUS] != Remaining(stop - now)) {
            if (firstWrong < 0) {
                firstWrong = now - start;
                std::printf("at %llds: shows \"%s\", %llds are left\n", firstWrong,
                            rig.host.texts[IDC_STATUS].c_str(), static_cast<long long>(stop - now));
            }
            ++wrong;
        }
        if (now - start >= 86400 && heapAfterDayOne < 0) heapAfterDayOne = LiveBytes();
        if (heapAfterDayOne >= 0 && now < stop && LiveBytes() > heapPeak) heapPeak = LiveBytes();
    }
    const long long finishedLate = *rig.clock.now - stop;
    const long long heapAtEnd = LiveBytes();
    int sounds = 0;
    for (const std::string& e : rig.log) sounds += e.rfind("sound:", 0) == 0;

    std::printf(
        "simulated: %lld days in %lld ticks (%lld delivered late, %lld twice in a second); "
        "ticks showing a wrong time left: %lld; finished %llds after the stop time, status \"%s\", "
        "sounds: %d; heap after day 1: %lld bytes, highest until the finish: %lld, at the end: "
        "%lld\n",
        days, ticks, late, doubled, wrong, finishedLate, rig.host.texts[IDC_STATUS].c_str(), sounds,
        heapAfterDayOne, heapPeak, heapAtEnd);
    // Late by at most the largest late delivery; the heap is measured up to
    // the finish, which records its alerts.
    const bool ok = wrong == 0 && finishedLate >= 0 && finishedLate <= 5 &&
                    rig.host.texts[IDC_STATUS] == countdown_texts::kFinished && sounds == 1 &&
                    heapPeak == heapAfterDayOne;
    std::puts(ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
