#include "dialog_fixture.h"

namespace {

struct AlertCase {
    const char* name;
    bool run, sound, message;  // check boxes
    const char* runText;
    const char* soundText;
    const char* messageText;
    EventLog expected;
};

class AlertActions : public DialogTest, public ::testing::WithParamInterface<AlertCase> {};

}  // namespace

// Open, sound, message, in that order, each only when checked and not empty.
TEST_P(AlertActions, RunInOrderWhenCheckedAndNotEmpty) {
    const AlertCase& c = GetParam();
    Open();
    Check(IDC_ENABLE_RUN, c.run);
    Check(IDC_ENABLE_SOUND, c.sound);
    Check(IDC_ENABLE_MSG, c.message);
    Type(IDC_RUN_PATH, c.runText);
    Type(IDC_SOUND_PATH, c.soundText);
    Type(IDC_MESSAGE, c.messageText);
    log.clear();
    dlg->OnTestNotifications();
    EXPECT_EQ(log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlertActions,
    ::testing::Values(
        AlertCase{"AllThree",
                  true,
                  true,
                  true,
                  "https://example.org/a b",
                  "bell",
                  "Tea!",
                  {"open:https://example.org/a b", "sound:bell", "message:Tea!"}},
        AlertCase{"NoneChecked", false, false, false, "x", "y", "z", {}},
        AlertCase{"CheckedButEmpty", true, true, true, "", "", "", {}},
        AlertCase{"BlanksAreNotEmpty", false, false, true, "", "", " ", {"message: "}},
        AlertCase{
            "OnlySound", false, true, false, "x", "/tmp/ding.wav", "z", {"sound:/tmp/ding.wav"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, AlertsUseTheTextsInTheEditsNow) {
    Open();
    Check(IDC_ENABLE_MSG);
    Type(IDC_MINUTES, "1");
    Type(IDC_MESSAGE, "before");
    dlg->OnStartButton();
    Type(IDC_MESSAGE, "edited while running");
    Wait(61);
    EXPECT_EQ(host.messageBoxes, std::vector<std::string>{"edited while running"});
}

TEST_F(DialogTest, FailedExchangeAtTheFinishShowsItsMessageFirstAndAlertsWithOldTexts) {
    Open();
    Check(IDC_ENABLE_MSG);
    Type(IDC_MESSAGE, "old");
    Type(IDC_SECONDS, "2");
    dlg->OnStartButton();
    Type(IDC_MESSAGE, "new");
    Type(IDC_DAYS, "");
    Wait(2);
    EXPECT_EQ(host.messageBoxes, (std::vector<std::string>{"Please enter an integer.", "old"}));
}

TEST_F(DialogTest, TestButtonWithRepeatAndACountArmsFromTheControls) {
    Open();
    Type(IDC_MINUTES, "5");
    Check(IDC_REPEAT);
    dlg->OnTestNotifications();
    EXPECT_EQ(dlg->m_nButtonMode, ModeRunning);
    EXPECT_EQ(Status(), "Time Remaining: (00:05:00) 0 Days");
}

TEST_F(DialogTest, RepeatCountsTheNextPeriodFromTheCloseOfTheMessageBox) {
    Open();
    Check(IDC_ENABLE_MSG);
    Check(IDC_REPEAT);
    Type(IDC_MESSAGE, "stretch");
    Type(IDC_MINUTES, "10");
    dlg->OnStartButton();
    host.whileMessageBoxOpen = [this](const std::string&) { clock.Advance(90); };
    Wait(600);
    EXPECT_EQ(Text(IDC_STOP_DATE), "Stop Date: Friday 01/15/27  (08:21:30 AM)");
    EXPECT_EQ(Status(), "Time Remaining: (00:10:00) 0 Days");
}

// A re-arm whose stop time is not in the future would finish and re-arm
// without end. It runs the alerts once and stops, idle, with "Finished!".
struct EndlessRearm {
    const char* name;
    const char* minutes;
    const char* seconds;
    bool viaTestButton;
};

class RearmNotInTheFuture : public DialogTest,
                            public ::testing::WithParamInterface<EndlessRearm> {};

TEST_P(RearmNotInTheFuture, AlertsOnceAndArmsNothing) {
    const EndlessRearm& c = GetParam();
    host.pickers[IDC_TIME_PICKER] = COleDateTime(2027, 1, 15, 8, 0, 3);
    Open();
    Check(IDC_ENABLE_SOUND);
    Type(IDC_MINUTES, c.minutes);
    Type(IDC_SECONDS, c.seconds);
    // Checked behind the count rule's back, as a failed exchange or a
    // hand-edited profile can leave it.
    Check(IDC_REPEAT);
    if (c.viaTestButton) {
        clock.Advance(10);  // the pickers' time has passed
        dlg->OnTestNotifications();
    } else {
        dlg->OnStartButton();
        Wait(5);
    }
    EXPECT_EQ(Count("sound:/usr/lib/velkin/alarm.wav"), 1);
    EXPECT_EQ(dlg->m_nButtonMode, ModeIdle);
    EXPECT_EQ(Text(IDC_START), "&Start Timer");
    EXPECT_EQ(Status(), "Finished!");
    EXPECT_FALSE(host.TimerRuns(IDT_TICK));
}

INSTANTIATE_TEST_SUITE_P(Cases, RearmNotInTheFuture,
                         ::testing::Values(
                             // The counts add up to nothing: the first finish is at once.
                             EndlessRearm{"CountsSumToZero", "1", "-60", false},
                             EndlessRearm{"CountsSumBelowZero", "-1", "0", false},
                             // No count: the re-arm takes the pickers' time that has just passed.
                             EndlessRearm{"AbsoluteFinish", "0", "0", false},
                             EndlessRearm{"TestButtonToPassedPickerTime", "0", "0", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, FinishedAbsoluteRearmKeepsTheFinishedStopTimeShown) {
    host.pickers[IDC_TIME_PICKER] = COleDateTime(2027, 1, 15, 8, 0, 2);
    Open();
    Check(IDC_REPEAT);
    dlg->OnStartButton();
    const int writes = profile.writes;
    Wait(2);
    EXPECT_EQ(Text(IDC_STOP_DATE), "Stop Date: Friday 01/15/27  (08:00:02 AM)");
    EXPECT_EQ(profile.writes, writes);
}
