// The end of the desktop session saves what "Exit" saves, in the same order,
// and never waits for the user.
#include <functional>

#include "dialog_fixture.h"
#include "settings/profile_layout.h"

namespace names = profile_names;

namespace {

// A countdown armed with the dialog shown, then fields typed after the arming
// (and so never saved), as a user leaves it before logging out.
void ArmThenTypeMore(DialogRig& rig) {
    rig.Open();
    rig.dlg->OnTimer(IDT_STARTUP);
    rig.host.SetItemText(IDC_MINUTES, "25");
    rig.dlg->OnStartButton();
    rig.host.SetItemText(IDC_HOURS, "2");
    rig.host.SetItemText(IDC_MESSAGE, "Tea");
    rig.host.CheckDlgButton(IDC_REPEAT, true);
}

// The profile writes of a run, in their order.
EventLog Writes(const EventLog& log) {
    EventLog writes;
    for (const auto& event : log) {
        if (event.starts_with("write:")) writes.push_back(event);
    }
    return writes;
}

}  // namespace

TEST_F(DialogTest, EndOfSessionSavesWhatExitSavesInItsOrderThenEndsTheRun) {
    struct Case {
        const char* name;
        std::function<void(CCountdownDlg&)> end;
    };
    const Case cases[] = {
        {"exit", [](CCountdownDlg& dlg) { dlg.OnCommand(ID_TRAY_EXIT); }},
        {"end of session", [](CCountdownDlg& dlg) { dlg.OnEndSession(); }},
        {"said twice",
         [](CCountdownDlg& dlg) {
             dlg.OnEndSession();
             dlg.OnEndSession();
         }},
    };
    std::optional<EventLog> exitWrites;
    for (const auto& c : cases) {
        DialogRig run;
        ArmThenTypeMore(run);
        c.end(*run.dlg);
        const EventLog writes = Writes(run.log);
        const MemoryProfile& p = run.profile;
        EXPECT_EQ(run.host.quitCode, 0) << c.name;
        EXPECT_EQ(p.Int(names::kStopDate, names::kButtonMode), ModeRunning) << c.name;
        EXPECT_EQ(p.Int(names::kSettings, names::kEditMinutes), 25) << c.name;
        EXPECT_EQ(p.Int(names::kSettings, names::kEditHours), 2) << c.name;
        EXPECT_EQ(p.Str(names::kSettings, names::kMsg), "Tea") << c.name;
        EXPECT_EQ(p.Int(names::kSettings, names::kEnableRepeat), 1) << c.name;
        if (!exitWrites) {
            exitWrites = writes;
        } else {
            EXPECT_EQ(writes, *exitWrites) << c.name;
        }
    }
}

TEST_F(DialogTest, EndOfSessionAsksNothingOfACountThatHoldsNoNumber) {
    ArmThenTypeMore(*this);
    // The first count fails: every count and text keeps its last value, as
    // after the message "Exit" would show.
    Type(IDC_DAYS, "x");
    dlg->OnEndSession();
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_FALSE(host.focused);
    EXPECT_EQ(StoredInt(names::kSettings, names::kEditDays), 0);
    EXPECT_EQ(StoredInt(names::kSettings, names::kEditMinutes), 25);
    EXPECT_EQ(StoredInt(names::kSettings, names::kEditHours), 0);
    EXPECT_EQ(StoredInt(names::kStopDate, names::kButtonMode), ModeRunning);
    EXPECT_EQ(host.quitCode, 0);
}

TEST_F(DialogTest, SessionSaveRequestKeepsTheRunGoingAndTheEndStillSaves) {
    ArmThenTypeMore(*this);
    dlg->OnSaveSession();
    EXPECT_EQ(profile.Str(names::kSettings, names::kMsg), "Tea");
    EXPECT_FALSE(host.quitCode);
    EXPECT_TRUE(host.TimerRuns(IDT_TICK));

    // The logout was called off; the user goes on typing, and the next end
    // of the session keeps that too.
    Type(IDC_DAYS, "1");
    Type(IDC_MESSAGE, "Later");
    dlg->OnEndSession();
    EXPECT_EQ(StoredInt(names::kSettings, names::kEditDays), 1);
    EXPECT_EQ(profile.Str(names::kSettings, names::kMsg), "Later");
    EXPECT_EQ(host.quitCode, 0);

    // The quiet reading was for the session's end only.
    Type(IDC_DAYS, "x");
    dlg->SaveSettings();
    EXPECT_EQ(host.messageBoxes, std::vector<std::string>{"Please enter an integer."});
}
