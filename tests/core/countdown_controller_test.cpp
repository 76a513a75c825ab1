#include <functional>

#include "dialog_fixture.h"
#include "settings/profile_layout.h"

namespace names = profile_names;

namespace {

constexpr const char* kRemaining25 = "Time Remaining: (00:25:00) 0 Days";
constexpr const char* kStop0825 = "Stop Date: Friday 01/15/27  (08:25:00 AM)";

struct Transition {
    const char* name;
    std::function<void(DialogTest&, CCountdownDlg&)> from;  // brings the dialog into the state
    std::function<void(CCountdownDlg&)> event;
    int mode;
    bool tickAfter;
    const char* startText;
    const char* status;    // nullptr: unchanged by the event
    const char* stopDate;  // nullptr: unchanged by the event
    int loadDate;          // -1: the event writes nothing to the profile
};

void Arm25Minutes(DialogTest& t, CCountdownDlg& d) {
    t.host.SetItemText(IDC_MINUTES, "25");
    d.OnStartButton();
}

}  // namespace

// Each row of the countdown's state table, from its state through one event.
class CountdownTransitions : public DialogTest, public ::testing::WithParamInterface<Transition> {};

TEST_P(CountdownTransitions, EventLeavesTheDocumentedState) {
    const Transition& row = GetParam();
    Open();
    row.from(*this, *dlg);
    const std::string statusBefore = Status();
    const std::string stopBefore = Text(IDC_STOP_DATE);
    const int writesBefore = profile.writes;

    row.event(*dlg);

    EXPECT_EQ(dlg->m_nButtonMode, row.mode);
    EXPECT_EQ(host.TimerRuns(IDT_TICK), row.tickAfter);
    EXPECT_EQ(Text(IDC_START), row.startText);
    EXPECT_EQ(Status(), row.status ? row.status : statusBefore);
    EXPECT_EQ(Text(IDC_STOP_DATE), row.stopDate ? row.stopDate : stopBefore);
    if (row.loadDate < 0) {
        EXPECT_EQ(profile.writes, writesBefore);
    } else {
        EXPECT_EQ(StoredInt(names::kStopDate, names::kLoadDate), row.loadDate);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CountdownTransitions,
    ::testing::Values(
        Transition{"IdleStartArms",
                   [](DialogTest& t, CCountdownDlg&) { t.host.SetItemText(IDC_MINUTES, "25"); },
                   [](CCountdownDlg& d) { d.OnStartButton(); }, ModeRunning, true, "&Stop Timer",
                   kRemaining25, kStop0825, 1},
        Transition{"UnknownModeStartArms",
                   [](DialogTest& t, CCountdownDlg& d) {
                       t.host.SetItemText(IDC_MINUTES, "25");
                       d.m_nButtonMode = 4;
                   },
                   [](CCountdownDlg& d) { d.OnStartButton(); }, ModeRunning, true, "&Stop Timer",
                   kRemaining25, kStop0825, 1},
        Transition{"RunningStartPauses", Arm25Minutes, [](CCountdownDlg& d) { d.OnStartButton(); },
                   ModeStopped, false, "Res&ume Timer", "Timer Stopped", nullptr, -1},
        Transition{"StoppedStartResumes",
                   [](DialogTest& t, CCountdownDlg& d) {
                       Arm25Minutes(t, d);
                       d.OnStartButton();
                   },
                   [](CCountdownDlg& d) { d.OnStartButton(); }, ModeRunning, true, "&Stop Timer",
                   kRemaining25, nullptr, -1},
        Transition{"ClearWhileRunning", Arm25Minutes, [](CCountdownDlg& d) { d.ClearTimer(); },
                   ModeIdle, false, "&Start Timer", "Timer Cleared", "Stop Date:", 0},
        Transition{"ClearWhenIdleWritesAgain", [](DialogTest&, CCountdownDlg&) {},
                   [](CCountdownDlg& d) { d.ClearTimer(); }, ModeIdle, false, "&Start Timer",
                   "Timer Cleared", "Stop Date:", 0},
        Transition{"TickBeforeStop",
                   [](DialogTest& t, CCountdownDlg& d) {
                       Arm25Minutes(t, d);
                       t.clock.Advance(61);
                   },
                   [](CCountdownDlg& d) { d.OnTimer(IDT_TICK); }, ModeRunning, true, "&Stop Timer",
                   "Time Remaining: (00:23:59) 0 Days", nullptr, -1},
        Transition{"TickAtStopFinishes",
                   [](DialogTest& t, CCountdownDlg& d) {
                       Arm25Minutes(t, d);
                       t.clock.Advance(25 * 60);
                   },
                   [](CCountdownDlg& d) { d.OnTimer(IDT_TICK); }, ModeIdle, false, "&Start Timer",
                   "Finished!", nullptr, -1},
        Transition{"TickWithInvalidStopChangesNothing",
                   [](DialogTest& t, CCountdownDlg& d) {
                       Arm25Minutes(t, d);
                       d.m_timeStop.m_status = COleDateTime::invalid;
                       t.clock.Advance(3600);
                   },
                   [](CCountdownDlg& d) { d.OnTimer(IDT_TICK); }, ModeRunning, true, "&Stop Timer",
                   nullptr, nullptr, -1},
        Transition{"TickWithoutClockChangesNothing",
                   [](DialogTest& t, CCountdownDlg& d) {
                       Arm25Minutes(t, d);
                       t.clock.now.reset();
                   },
                   [](CCountdownDlg& d) { d.OnTimer(IDT_TICK); }, ModeRunning, true, "&Stop Timer",
                   nullptr, nullptr, -1},
        Transition{"TestWhileRunningIdlesButKeepsTicking", Arm25Minutes,
                   [](CCountdownDlg& d) { d.OnTestNotifications(); }, ModeIdle, true,
                   "&Start Timer", nullptr, nullptr, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, ArmingWritesTheStopTimeInOrderThenRestartsTheTick) {
    Open();
    Type(IDC_MINUTES, "25");
    dlg->OnStartButton();
    const EventLog expected{"write:StopDate/LoadDate=1",
                            "write:StopDate/Hour=8",
                            "write:StopDate/Minute=25",
                            "write:StopDate/Second=0",
                            "write:StopDate/Year=2027",
                            "write:StopDate/Month=1",
                            "write:StopDate/Day=15",
                            "timer-10",
                            "timer+10"};
    EXPECT_EQ(log, expected);
}

TEST_F(DialogTest, AbsoluteModeTakesTimeFromOnePickerAndDateFromTheOther) {
    host.pickers[IDC_TIME_PICKER] = COleDateTime(1999, 5, 5, 21, 30, 15);
    host.pickers[IDC_DATE_PICKER] = COleDateTime(2027, 2, 1, 3, 4, 5);
    Open();
    dlg->OnStartButton();
    EXPECT_EQ(Text(IDC_STOP_DATE), "Stop Date: Monday 02/01/27  (09:30:15 PM)");
    EXPECT_EQ(Status(), "Time Remaining: (13:30:15) 17 Days");
}

TEST_F(DialogTest, StopTimeInThePastFinishesAtOnceAndIsStillStored) {
    host.pickers[IDC_TIME_PICKER] = COleDateTime(2027, 1, 15, 7, 0, 0);
    Open();
    Check(IDC_ENABLE_SOUND);
    dlg->OnStartButton();
    EXPECT_EQ(Status(), "Finished!");
    EXPECT_EQ(dlg->m_nButtonMode, ModeIdle);
    EXPECT_EQ(Text(IDC_START), "&Start Timer");
    EXPECT_EQ(Text(IDC_STOP_DATE), "Stop Date: Friday 01/15/27  (07:00:00 AM)");
    EXPECT_EQ(StoredInt(names::kStopDate, names::kLoadDate), 1);
    EXPECT_FALSE(host.TimerRuns(IDT_TICK));
    EXPECT_EQ(Count("sound:/usr/lib/velkin/alarm.wav"), 1);
}

TEST_F(DialogTest, CountsAreSummedWithTheirSigns) {
    Open();
    Type(IDC_HOURS, "1");
    Type(IDC_MINUTES, "-30");
    dlg->OnStartButton();
    EXPECT_EQ(Status(), "Time Remaining: (00:30:00) 0 Days");
}

// The finishing tick goes from the last remaining time straight to
// "Finished!". A tick that falls short of the stop time by a rounding
// difference shows 00:00:00 and leaves the finish to the next one.
TEST_F(DialogTest, FinishingTickShowsNoLastRemainingTime) {
    Open();
    Type(IDC_SECONDS, "1");
    dlg->OnStartButton();
    EXPECT_EQ(Status(), "Time Remaining: (00:00:01) 0 Days");
    std::vector<std::string> written;
    host.onTextChanged = [&](int id) {
        if (id == IDC_STATUS) written.push_back(Status());
    };
    for (int tick = 0; tick < 2 && host.TimerRuns(IDT_TICK); ++tick) {
        written.clear();
        Wait(1);
        if (written.back() != "Finished!") {
            EXPECT_EQ(written, std::vector<std::string>{"Time Remaining: (00:00:00) 0 Days"});
        }
    }
    EXPECT_EQ(written, std::vector<std::string>{"Finished!"});
}

TEST_F(DialogTest, PauseDoesNotExtendTheCountdown) {
    Open();
    Type(IDC_MINUTES, "10");
    dlg->OnStartButton();
    Wait(60);
    dlg->OnStartButton();  // pause
    clock.Advance(120);
    dlg->OnStartButton();  // resume
    EXPECT_EQ(Status(), "Time Remaining: (00:07:00) 0 Days");
    EXPECT_EQ(Text(IDC_STOP_DATE), "Stop Date: Friday 01/15/27  (08:10:00 AM)");
}

TEST_F(DialogTest, PauseOutlastingTheStopTimeFinishesOnResume) {
    Open();
    Check(IDC_ENABLE_SOUND);
    Type(IDC_MINUTES, "1");
    dlg->OnStartButton();
    dlg->OnStartButton();
    clock.Advance(3600);
    dlg->OnStartButton();
    EXPECT_EQ(Status(), "Finished!");
    EXPECT_EQ(dlg->m_nButtonMode, ModeIdle);
    EXPECT_EQ(Count("sound:/usr/lib/velkin/alarm.wav"), 1);
}

TEST_F(DialogTest, TestDuringARunningCountdownLetsItFinishAndAlertAgain) {
    Open();
    Check(IDC_ENABLE_SOUND);
    Type(IDC_SECONDS, "5");
    dlg->OnStartButton();
    dlg->OnTestNotifications();
    EXPECT_EQ(Text(IDC_START), "&Start Timer");
    Wait(2);
    EXPECT_EQ(Status(), "Time Remaining: (00:00:03) 0 Days");
    Wait(3);
    EXPECT_EQ(Status(), "Finished!");
    EXPECT_EQ(Count("sound:/usr/lib/velkin/alarm.wav"), 2);
}

TEST_F(DialogTest, TestDuringAPauseLosesTheResume) {
    Open();
    Type(IDC_MINUTES, "5");
    dlg->OnStartButton();
    dlg->OnStartButton();
    dlg->OnTestNotifications();
    EXPECT_EQ(Status(), "Timer Stopped");
    EXPECT_FALSE(host.TimerRuns(IDT_TICK));
    dlg->OnStartButton();  // arms anew instead of resuming
    EXPECT_EQ(Text(IDC_START), "&Stop Timer");
    EXPECT_EQ(Status(), "Time Remaining: (00:05:00) 0 Days");
}

TEST_F(DialogTest, RepeatArmsAgainFromTheFinish) {
    Open();
    Type(IDC_MINUTES, "2");
    Check(IDC_REPEAT);
    dlg->OnStartButton();
    Wait(120);
    EXPECT_EQ(dlg->m_nButtonMode, ModeRunning);
    EXPECT_TRUE(host.TimerRuns(IDT_TICK));
    EXPECT_EQ(Status(), "Time Remaining: (00:02:00) 0 Days");
    EXPECT_EQ(Text(IDC_STOP_DATE), "Stop Date: Friday 01/15/27  (08:04:00 AM)");
}

TEST_F(DialogTest, ValidationFailureAtStartStillArmsWithTheCountsItLeft) {
    Open();
    Type(IDC_MINUTES, "3");
    dlg->UpdateData(true);
    Type(IDC_MINUTES, "abc");
    dlg->OnStartButton();
    EXPECT_EQ(host.messageBoxes, std::vector<std::string>{"Please enter an integer."});
    EXPECT_EQ(dlg->m_nButtonMode, ModeRunning);
    EXPECT_EQ(Status(), "Time Remaining: (00:03:00) 0 Days");
}

TEST_F(DialogTest, RelativeStopBeyondTheCalendarStoresNoFieldsAndNeverFinishes) {
    Open();
    Type(IDC_DAYS, "3000000");
    dlg->OnStartButton();
    EXPECT_EQ(Text(IDC_STOP_DATE), "Invalid DateTime");
    for (auto entry :
         {names::kHour, names::kMinute, names::kSecond, names::kYear, names::kMonth, names::kDay}) {
        EXPECT_EQ(StoredInt(names::kStopDate, entry), -1) << entry;
    }
    EXPECT_EQ(Status(), "Time Remaining: (00:00:00) 3000000 Days");
    Wait(1);
    EXPECT_EQ(Status(), "Time Remaining: (23:59:59) 2999999 Days");
}
