/*
 * Checks what the dialog takes from the profile when it opens and what SaveSettings writes back. A
 * test fills the in-memory profile, calls Open, and then looks at texts, check marks, button mode
 * and timer; the save tests read the profile or the log of writes. The profile has to be filled
 * before Open, because the stored values are taken over there. A setting of the wrong kind falls
 * back to its default, and a placement of the wrong size is not applied. The last test covers the
 * placement record by itself.
 */
#include "dialog_fixture.h"
#include "settings/profile_layout.h"

namespace names = profile_names;

namespace {

// Writes a complete stop time and the two values that decide its use. With loadDate 1 the dialog
// takes up date and mode; the table below also tries 0 and 7, and both make it drop them. kStored
// is the text for this date, so the two change together.
void StoreStopTime(MemoryProfile& p, int loadDate, int mode) {
    p.Set(names::kStopDate, names::kLoadDate, loadDate);
    p.Set(names::kStopDate, names::kButtonMode, mode);
    p.Set(names::kStopDate, names::kYear, 2027);
    p.Set(names::kStopDate, names::kMonth, 1);
    p.Set(names::kStopDate, names::kDay, 15);
    p.Set(names::kStopDate, names::kHour, 9);
    p.Set(names::kStopDate, names::kMinute, 30);
    p.Set(names::kStopDate, names::kSecond, 0);
}

// storedMode is what the profile holds, mode what the dialog must have after opening. They differ
// where loadDate keeps the stored state from being used.
struct Restore {
    const char* name;
    int loadDate;
    int storedMode;
    int mode;
    const char* stopDate;
    const char* start;
    const char* status;
    bool tick;
};

class RestoredCountdown : public DialogTest, public ::testing::WithParamInterface<Restore> {};

constexpr const char* kStored = "Stop Date: Friday 01/15/27  (09:30:00 AM)";

}  // namespace

TEST_P(RestoredCountdown, StartsInTheStoredState) {
    const Restore& r = GetParam();
    StoreStopTime(profile, r.loadDate, r.storedMode);
    Open();
    EXPECT_EQ(dlg->m_nButtonMode, r.mode);
    EXPECT_EQ(Text(IDC_STOP_DATE), r.stopDate);
    EXPECT_EQ(Text(IDC_START), r.start);
    EXPECT_EQ(Status(), r.status);
    EXPECT_EQ(host.TimerRuns(IDT_TICK), r.tick);
}

// Cleared stores ModeRunning and still opens idle, without a date or a tick. Modes 0 and 4 are
// kept as stored, not corrected to ModeIdle, yet they look the same on screen: start button,
// normal status, no tick. A stopped countdown keeps its date and offers to resume.
INSTANTIATE_TEST_SUITE_P(
    Table, RestoredCountdown,
    ::testing::Values(
        Restore{"Cleared", 0, ModeRunning, ModeIdle, "Stop Date:", "&Start Timer",
                "Time Remaining:", false},
        Restore{"LoadDateNotOne", 7, ModeStopped, ModeIdle, "Stop Date:", "&Start Timer",
                "Time Remaining:", false},
        Restore{"Running", 1, ModeRunning, ModeRunning, kStored, "&Stop Timer",
                "Time Remaining:", true},
        Restore{"Stopped", 1, ModeStopped, ModeStopped, kStored, "Res&ume Timer", "Timer Stopped",
                false},
        Restore{"FinishedIdle", 1, ModeIdle, ModeIdle, kStored, "&Start Timer",
                "Time Remaining:", false},
        Restore{"ModeZero", 1, 0, 0, kStored, "&Start Timer", "Time Remaining:", false},
        Restore{"ModeFour", 1, 4, 4, kStored, "&Start Timer", "Time Remaining:", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, FirstStartWithoutProfileUsesDefaultsAndWritesNothing) {
    Open();
    EXPECT_EQ(dlg->m_nButtonMode, ModeIdle);
    EXPECT_EQ(Text(IDC_STOP_DATE), "Stop Date:");
    for (int id : {IDC_DAYS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS}) EXPECT_EQ(Text(id), "0");
    EXPECT_EQ(Text(IDC_RUN_PATH), "");
    EXPECT_EQ(Text(IDC_MESSAGE), "");
    EXPECT_EQ(Text(IDC_SOUND_PATH), "/usr/lib/velkin/alarm.wav");
    EXPECT_TRUE(host.IsDlgButtonChecked(IDC_ENABLE_SOUND));
    EXPECT_FALSE(host.IsDlgButtonChecked(IDC_ENABLE_MSG));
    EXPECT_FALSE(host.IsDlgButtonChecked(IDC_ENABLE_RUN));
    EXPECT_FALSE(host.IsDlgButtonChecked(IDC_REPEAT));
    EXPECT_FALSE(host.IsEnabled(IDC_REPEAT));
    EXPECT_FALSE(host.appliedPlacement);
    EXPECT_EQ(profile.writes, 0);
    // Opening leaves both sections behind without entries, so the map has two keys although
    // nothing was written.
    ASSERT_EQ(profile.sections.size(), 2u);
    EXPECT_TRUE(profile.sections.at("StopDate").empty());
    EXPECT_TRUE(profile.sections.at("Settings").empty());
}

TEST_F(DialogTest, SaveThenLoadGivesEveryFieldBack) {
    Open();
    host.placement = WindowPlacement{44, 0, SW_SHOWNORMAL, -1, -1, -1, -1, 100, 120, 478, 571};
    Type(IDC_DAYS, "1");
    Type(IDC_HOURS, "-2");
    // A negative count has to come back as typed. Together the four counts still make 86400 - 7200
    // + 180 + 4 = 79384 seconds, so there is time left to count down.
    Type(IDC_MINUTES, "3");
    Type(IDC_SECONDS, "4");
    Type(IDC_RUN_PATH, "https://example.org/?q=a b");
    Type(IDC_SOUND_PATH, "");
    Type(IDC_MESSAGE, "Time for tea");
    Check(IDC_ENABLE_SOUND, false);
    Check(IDC_ENABLE_MSG);
    Check(IDC_ENABLE_RUN);
    Check(IDC_REPEAT);
    dlg->OnStartButton();
    dlg->SaveSettings();
    EXPECT_EQ(profile.Str(names::kSettings, names::kVersion), "1.1");

    FakeDialogHost fresh(log);
    // A host of its own makes sure that what the second dialog shows beyond these template texts
    // came through the profile. IDC_STATIC is left out because labels share that id, and the map
    // has one place for it.
    for (const auto& c : dialog_template::kControls) {
        if (c.id != IDC_STATIC) fresh.texts[c.id] = std::string(c.text);
    }
    CCountdownDlg reopened(DialogPorts{fresh, profile, clock, shell, sound, tray, process});
    reopened.OnInitDialog();

    EXPECT_EQ(fresh.appliedPlacement, host.placement);
    EXPECT_EQ(fresh.texts[IDC_DAYS], "1");
    EXPECT_EQ(fresh.texts[IDC_HOURS], "-2");
    EXPECT_EQ(fresh.texts[IDC_MINUTES], "3");
    EXPECT_EQ(fresh.texts[IDC_SECONDS], "4");
    EXPECT_EQ(fresh.texts[IDC_RUN_PATH], "https://example.org/?q=a b");
    EXPECT_EQ(fresh.texts[IDC_SOUND_PATH], "");  // an empty sound stays empty
    EXPECT_EQ(fresh.texts[IDC_MESSAGE], "Time for tea");
    EXPECT_FALSE(fresh.IsDlgButtonChecked(IDC_ENABLE_SOUND));
    EXPECT_TRUE(fresh.IsDlgButtonChecked(IDC_ENABLE_MSG));
    EXPECT_TRUE(fresh.IsDlgButtonChecked(IDC_ENABLE_RUN));
    EXPECT_TRUE(fresh.IsDlgButtonChecked(IDC_REPEAT));
    EXPECT_TRUE(fresh.IsEnabled(IDC_REPEAT));
    EXPECT_EQ(reopened.m_nButtonMode, ModeRunning);
    EXPECT_EQ(fresh.texts[IDC_STOP_DATE], Text(IDC_STOP_DATE));
    EXPECT_TRUE(fresh.TimerRuns(IDT_TICK));
}

// The log is compared as a whole, so an extra, missing or moved write fails. ButtonMode is the one
// StopDate entry allowed here: saving an idle dialog must not touch the stored date fields.
TEST_F(DialogTest, SaveWritesItsValuesInOrderAndNoStopTime) {
    Open();
    dlg->SaveSettings();
    const EventLog expected{
        "write:Settings/WindowPos=44 bytes",
        "write:StopDate/ButtonMode=1",
        "write:Settings/Edit Days=0",
        "write:Settings/Edit Hours=0",
        "write:Settings/Edit Minutes=0",
        "write:Settings/Edit Seconds=0",
        "write:Settings/Run=",
        "write:Settings/Sound=/usr/lib/velkin/alarm.wav",
        "write:Settings/Msg=",
        "write:Settings/EnableSound=1",
        "write:Settings/EnableMsg=0",
        "write:Settings/EnableLink=0",
        "write:Settings/EnableRepeat=0",
        "write:Settings/Version=1.1",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(DialogTest, PlacementIsStoredOnlyWhenItsPlaceIsKnownAndNormal) {
    // These bytes have the right size for a record but cannot equal one saved with SW_SHOWNORMAL,
    // because their showCmd would read as 0x07070707. A difference therefore proves that the save
    // replaced them.
    const std::vector<std::uint8_t> before(44, 7);
    const struct {
        const char* name;
        int showCmd;
        bool knowsPosition;
        bool replaced;
    } cases[] = {
        {"normal", SW_SHOWNORMAL, true, true},
        {"minimised", SW_SHOWMINIMIZED, true, false},
        // A window system that keeps windows' places from them (Wayland): a
        // profile written elsewhere keeps its place.
        {"place unknown", SW_SHOWNORMAL, false, false},
    };
    for (const auto& c : cases) {
        // Filled again in each pass, because the first case overwrites the old bytes and the later
        // ones must find them.
        profile.Set(names::kSettings, names::kWindowPos, before);
        Open();
        host.placement.showCmd = c.showCmd;
        host.knowsPosition = c.knowsPosition;
        dlg->SaveSettings();
        const auto stored = profile.Get(names::kSettings, names::kWindowPos);
        EXPECT_EQ(std::get<std::vector<std::uint8_t>>(*stored) != before, c.replaced) << c.name;
    }
}

// Each bad value would show if it were accepted: the text "12" as minutes, the text "0" as a
// cleared sound box, whose default is checked. The version mark is right, so the placement can
// only be refused for its 43 bytes.
TEST_F(DialogTest, HandEditedProfileGivesDefaultsWhereValuesMakeNoSense) {
    profile.Set(names::kStopDate, names::kLoadDate, 1);  // and no fields
    profile.Set(names::kStopDate, names::kButtonMode, ModeRunning);
    profile.Set(names::kSettings, names::kVersion, std::string("1.1"));
    profile.Set(names::kSettings, names::kWindowPos, std::vector<std::uint8_t>(43, 1));
    profile.Set(names::kSettings, names::kEditMinutes, std::string("12"));  // wrong kind
    profile.Set(names::kSettings, names::kMsg, 5);                          // wrong kind
    profile.Set(names::kSettings, names::kEnableSound, std::string("0"));   // wrong kind
    Open();
    EXPECT_EQ(Text(IDC_STOP_DATE), "Invalid DateTime");
    EXPECT_EQ(Text(IDC_START), "&Stop Timer");
    EXPECT_FALSE(host.appliedPlacement);
    EXPECT_EQ(Text(IDC_MINUTES), "0");
    EXPECT_EQ(Text(IDC_MESSAGE), "");
    EXPECT_TRUE(host.IsDlgButtonChecked(IDC_ENABLE_SOUND));
    // The tick runs and never finishes against a stop time that is no date.
    Wait(5);
    EXPECT_EQ(Status(), "Time Remaining:");
    EXPECT_TRUE(host.TimerRuns(IDT_TICK));
}

TEST_F(DialogTest, PlacementNeedsTheVersionMark) {
    const WindowPlacement stored{44, 0, SW_SHOWNORMAL, 0, 0, 0, 0, 10, 20, 30, 40};
    const auto bytes = stored.ToBytes();
    // The record itself is complete and normal, so the mark 1.0 below is what keeps it from being
    // applied.
    profile.Set(names::kSettings, names::kWindowPos,
                std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    profile.Set(names::kSettings, names::kVersion, std::string("1.0"));
    Open();
    EXPECT_FALSE(host.appliedPlacement);
}

TEST_F(DialogTest, StoredRepeatWithoutCountsLosesItsCheckMark) {
    profile.Set(names::kSettings, names::kEnableRepeat, 1);
    Open();
    EXPECT_FALSE(host.IsDlgButtonChecked(IDC_REPEAT));
    // EnableRepeat is not stored again: the first Open cleared the box on screen only, and the
    // stored 1 takes effect once a count is not zero.
    profile.Set(names::kSettings, names::kEditSeconds, 30);
    Open();
    EXPECT_TRUE(host.IsDlgButtonChecked(IDC_REPEAT));
    EXPECT_TRUE(host.IsEnabled(IDC_REPEAT));
}

TEST_F(DialogTest, CountdownWhoseStopPassedWhileNotRunningFinishesOnTheFirstTick) {
    StoreStopTime(profile, 1, ModeRunning);
    // Moved before Open, so that the stop time is already past when the dialog loads it. Opening
    // alone must not finish the countdown; that is left to the first tick.
    clock.now = *clock.now + 86400;  // a day later
    Open();
    Check(IDC_ENABLE_SOUND);
    EXPECT_EQ(Status(), "Time Remaining:");
    Wait(1);
    EXPECT_EQ(Status(), "Finished!");
    EXPECT_EQ(Count("sound:/usr/lib/velkin/alarm.wav"), 1);
}

TEST(WindowPlacementRecord, KeepsEveryByteAndRejectsOtherSizes) {
    std::vector<std::uint8_t> bytes(44);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(7 * i + 1);
    // Seven 4-byte fields come before normalLeft, so it fills bytes 28 to 31 with the lowest byte
    // first. 0xFF in the last one sets the sign bit, and the value must read as negative.
    bytes[31] = 0xFF;  // the top byte of the normal position's left edge
    const auto record = WindowPlacement::FromBytes(bytes);
    ASSERT_TRUE(record);
    const auto back = record->ToBytes();
    EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin()));
    EXPECT_LT(record->normalLeft, 0);  // fields are signed

    EXPECT_FALSE(WindowPlacement::FromBytes(std::vector<std::uint8_t>(43)));
    EXPECT_FALSE(WindowPlacement::FromBytes(std::vector<std::uint8_t>(45)));
}
