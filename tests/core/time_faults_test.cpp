// The countdown against a wall clock that jumps, stops and shifts: it must
// finish exactly when the wall clock reaches the stop time, and alert once.
#include "dialog_fixture.h"

namespace {

constexpr const char* kSound = "sound:/usr/lib/velkin/alarm.wav";

class TimeFaults : public DialogTest {
public:
    void Arm(const char* hours, const char* minutes) {
        Open();
        Check(IDC_ENABLE_SOUND);
        Type(IDC_HOURS, hours);
        Type(IDC_MINUTES, minutes);
        dlg->OnStartButton();
    }
    // Ticks once a second until the countdown finishes; the seconds it took.
    int SecondsUntilFinished(int limit) {
        for (int s = 1; s <= limit; ++s) {
            Wait(1);
            if (Status() == "Finished!") return s;
        }
        return -1;
    }
};

}  // namespace

TEST_F(TimeFaults, ClockJumpingPastTheStopTimeFinishesOnTheNextTick) {
    Arm("0", "10");
    Wait(60);
    clock.Advance(3600);
    dlg->OnTimer(IDT_TICK);
    EXPECT_EQ(Status(), "Finished!");
    Wait(5);
    EXPECT_EQ(Count(kSound), 1);
}

TEST_F(TimeFaults, ClockSetBackAnHourDelaysTheFinishByThatHour) {
    Arm("0", "10");
    Wait(5 * 60);
    clock.Advance(-3600);
    Wait(1);
    EXPECT_EQ(Status(), "Time Remaining: (01:04:59) 0 Days");
    EXPECT_EQ(SecondsUntilFinished(2 * 3600), 3600 + 5 * 60 - 1);
    EXPECT_EQ(Count(kSound), 1);
}

TEST_F(TimeFaults, SuspendWithoutTicksFinishesAtTheFirstTickAfterWaking) {
    Arm("0", "5");
    clock.Advance(8 * 60);  // asleep: no tick arrives
    EXPECT_EQ(Count(kSound), 0);
    Wait(1);
    EXPECT_EQ(Status(), "Finished!");
    EXPECT_EQ(Count(kSound), 1);
}

// Relative countdowns started 30 minutes before a daylight-saving change:
// the stop time is wall-clock time, so the elapsed time shrinks or grows by
// the shift (30 minutes on Lord Howe Island).
TEST_F(TimeFaults, DaylightSavingChangesFinishWhenTheWallClockSays) {
    if (!ScopedTimeZone::kNamedZones) GTEST_SKIP() << "no zone names in this runtime's TZ";
    const struct {
        const char* zone;
        std::time_t change;  // UTC instant of the change
        const char* hours;
        const char* minutes;
        int elapsed;
        const char* stopDate;
    } cases[] = {
        {"Europe/Berlin", 1806195600, "2", "0", 3600, "Stop Date: Sunday 03/28/27  (03:30:00 AM)"},
        {"Europe/Berlin", 1824944400, "2", "0", 3 * 3600,
         "Stop Date: Sunday 10/31/27  (04:30:00 AM)"},
        {"America/New_York", 1805007600, "2", "0", 3600,
         "Stop Date: Sunday 03/14/27  (03:30:00 AM)"},
        {"America/New_York", 1825567200, "2", "0", 3 * 3600,
         "Stop Date: Sunday 11/07/27  (03:30:00 AM)"},
        {"Australia/Lord_Howe", 1822491000, "1", "0", 1800,
         "Stop Date: Sunday 10/03/27  (02:30:00 AM)"},
        {"Australia/Lord_Howe", 1806764400, "1", "0", 5400,
         "Stop Date: Sunday 04/04/27  (02:30:00 AM)"},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        log.clear();
        clock.now = c.change - 1800;
        Arm(c.hours, c.minutes);
        EXPECT_EQ(Text(IDC_STOP_DATE), c.stopDate) << c.zone;
        EXPECT_EQ(SecondsUntilFinished(4 * 3600), c.elapsed) << c.zone << " " << c.change;
        Wait(60);
        EXPECT_EQ(Count(kSound), 1) << c.zone;
    }
}
