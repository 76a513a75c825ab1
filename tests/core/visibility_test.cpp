/*
 * Drives the dialog through its handlers, with recorded host, tray and profile ports in place of a
 * real window, to pin down when it may show and what each way of leaving it saves. A test opens
 * the dialog, runs the startup timer where showing matters, then reads the outcome back from those
 * ports.
 */
#include "dialog_fixture.h"
#include "settings/profile_layout.h"

namespace names = profile_names;

TEST_F(DialogTest, ShowRequestsAreSuppressedUntilTheStartupStep) {
    Open();
    EXPECT_TRUE(host.TimerRuns(IDT_STARTUP));
    EXPECT_EQ(host.timers[IDT_STARTUP], 100u);
    // The handler edits the flags in place. The second bit is there to prove that only the show
    // request is taken out.
    unsigned flags = SWP_SHOWWINDOW | 0x0002;
    dlg->OnWindowPosChanging(flags);
    EXPECT_EQ(flags, 0x0002u);  // the move stays, the show goes
    EXPECT_FALSE(dlg->IsShowAllowed());

    dlg->OnTimer(IDT_STARTUP);
    EXPECT_FALSE(host.TimerRuns(IDT_STARTUP));
    EXPECT_TRUE(dlg->IsShowAllowed());
    EXPECT_EQ(host.showCommands, std::vector<int>{SW_SHOW});
    flags = SWP_SHOWWINDOW;
    dlg->OnWindowPosChanging(flags);
    EXPECT_EQ(flags, static_cast<unsigned>(SWP_SHOWWINDOW));
}

TEST_F(DialogTest, MinimisedSwitchKeepsTheDialogHiddenUntilRestore) {
    for (const char* line : {"/usr/bin/Velkin /m", "/usr/bin/Velkin -M", "Velkin /minimize"}) {
        process.commandLine = line;
        // The host outlives each turn of the loop, so the SW_RESTORE of the turn before would
        // otherwise fail the check for no show at all.
        host.showCommands.clear();
        Open();
        dlg->OnTimer(IDT_STARTUP);
        EXPECT_TRUE(host.showCommands.empty()) << line;
        dlg->OnCommand(ID_TRAY_RESTORE);
        EXPECT_EQ(host.showCommands, std::vector<int>{SW_RESTORE}) << line;
    }
}

TEST_F(DialogTest, CloseBoxHidesThenSavesAndTheCountdownGoesOn) {
    Open();
    dlg->OnTimer(IDT_STARTUP);
    Type(IDC_SECONDS, "3");
    dlg->OnStartButton();
    host.onTextChanged = nullptr;
    EXPECT_TRUE(dlg->OnSysCommand(SC_CLOSE));
    EXPECT_FALSE(host.visible);
    EXPECT_EQ(StoredInt(names::kStopDate, names::kButtonMode), ModeRunning);
    EXPECT_FALSE(host.endResult);
    // The three seconds typed above run out while the window is hidden, so hiding must leave the
    // tick timer alone.
    Wait(3);
    EXPECT_EQ(Status(), "Finished!");
    EXPECT_FALSE(dlg->OnSysCommand(0xF020));  // minimise: the platform's own
}

TEST_F(DialogTest, ExitSavesThenEndsWithStatusZero) {
    Open();
    Type(IDC_MESSAGE, "bye");
    dlg->OnCommand(ID_TRAY_EXIT);
    EXPECT_EQ(profile.Str(names::kSettings, names::kMsg), "bye");
    EXPECT_EQ(host.quitCode, 0);
    // Exit only asks for the quit. The tray icon is still there at this point and goes with
    // DestroyWindow.
    ASSERT_TRUE(tray.iconShown);
    dlg->DestroyWindow();
    EXPECT_FALSE(tray.iconShown);
    EXPECT_EQ(tray.hiddenWindows, 0);
}

TEST_F(DialogTest, EnterEndsOnlyWithValidCountsAndSavesNothing) {
    Open();
    // A count that is no integer stops OnOK before it ends the dialog; after the correction the 2
    // reaches m_nHours, yet nothing is written.
    Type(IDC_HOURS, "x");
    dlg->OnOK();
    EXPECT_FALSE(host.endResult);
    EXPECT_EQ(host.messageBoxes, std::vector<std::string>{"Please enter an integer."});
    Type(IDC_HOURS, "2");
    dlg->OnOK();
    EXPECT_EQ(host.endResult, IDOK);
    EXPECT_EQ(dlg->m_nHours, 2);
    EXPECT_EQ(profile.writes, 0);
}

TEST_F(DialogTest, EscapeEndsWithoutExchangeOrSave) {
    Open();
    // The same bad count that holds Enter back draws no message here, which shows that cancelling
    // does not validate the fields.
    Type(IDC_HOURS, "x");
    dlg->OnCancel();
    EXPECT_EQ(host.endResult, IDCANCEL);
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_EQ(profile.writes, 0);
}

TEST_F(DialogTest, InitialisationOrder) {
    profile.Set(names::kSettings, names::kVersion, std::string("1.1"));
    const auto bytes = WindowPlacement{}.ToBytes();
    profile.Set(names::kSettings, names::kWindowPos,
                std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    bool heldWhenPlaced = false;
    // Built step by step, so that the tray accepts requests before OnInitDialog asks for its icon.
    dlg = std::make_unique<CCountdownDlg>(
        DialogPorts{host, profile, clock, shell, sound, tray, process});
    tray.acceptRequests = true;
    dlg->OnInitDialog();
    // Read before any startup tick: the stored placement has to be applied while the window is
    // still held back.
    heldWhenPlaced = host.appliedPlacement && !dlg->IsShowAllowed();
    EXPECT_TRUE(heldWhenPlaced);
    EXPECT_EQ(host.systemMenuTrims, 1);
    EXPECT_TRUE(tray.iconShown);
    EXPECT_EQ(tray.lastData.szTip, "Velkin");
    EXPECT_EQ(tray.lastData.uID, static_cast<unsigned>(IDR_TRAY_MENU));
    EXPECT_EQ(tray.lastData.uCallbackMessage, tray.CallbackMessage());
}
