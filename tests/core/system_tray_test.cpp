/*
 * Drives CSystemTray against a fake shell that can refuse requests, lack a notification area or
 * fail to load the menu, and checks the state flags, the requests sent and the commands passed on.
 * After AddTrayIcon, OnTaskbarCreated and OnNotificationAreaChanged tell the tray that its
 * surroundings changed, and OnTrayCallback turns mouse messages into commands for the target. An
 * icon that could not be added at first is remembered and added on one of those two notices.
 */
#include "tray/system_tray.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace {

class RecordingTarget final : public CommandTarget {
public:
    std::vector<int> commands;
    void OnCommand(int id) override { commands.push_back(id); }
};

class TrayTest : public ::testing::Test {
protected:
    // The order of these members matters: the shell is built on the log, and the tray on shell and
    // target, so the tray comes last and is destroyed first.
    EventLog log;
    FakeTrayShell shell{log};
    RecordingTarget target;
    CSystemTray tray{shell, target};

    bool Add() { return tray.AddTrayIcon(0xC123, "Velkin", IDR_TRAY_MENU); }
    std::pair<bool, bool> State() const { return {tray.m_bIconActive, tray.m_bIconWithdrawn}; }
};

}  // namespace

TEST_F(TrayTest, StatesFollowAddHideShowRemove) {
    EXPECT_EQ(State(), std::make_pair(false, false));
    tray.HideTrayIcon();  // nothing while inactive
    EXPECT_TRUE(shell.requests.empty());

    ASSERT_TRUE(Add());
    EXPECT_EQ(State(), std::make_pair(true, false));
    // Adding sends the three lowest flag bits together, 1 + 2 + 4 = 7, while the hide below sends
    // the icon flag alone.
    EXPECT_EQ(shell.lastData.uFlags, 7u);
    EXPECT_EQ(shell.hiddenWindows, 1);

    tray.HideTrayIcon();
    EXPECT_EQ(State(), std::make_pair(true, true));
    EXPECT_EQ(shell.lastData.uFlags, static_cast<unsigned>(NotifyIconData::kIcon));
    EXPECT_FALSE(shell.iconShown);

    tray.ShowTrayIcon();
    EXPECT_EQ(State(), std::make_pair(true, false));
    EXPECT_TRUE(shell.iconShown);

    tray.RemoveTrayIcon();
    EXPECT_EQ(State(), std::make_pair(false, false));
    EXPECT_FALSE(shell.iconShown);
}

TEST_F(TrayTest, NoNotificationAreaMeansNoWindowAndNoIcon) {
    shell.notificationArea = false;
    EXPECT_FALSE(Add());
    EXPECT_EQ(shell.hiddenWindows, 0);
    EXPECT_TRUE(shell.requests.empty());
}

TEST_F(TrayTest, IconWithoutAnAreaIsAddedWhenOneAppearsAndWaitsOutItsAbsence) {
    shell.notificationArea = false;
    // The failed call still leaves the icon's data with the tray, so the later notice can add it,
    // tip included, without a second AddTrayIcon.
    EXPECT_FALSE(Add());
    tray.OnNotificationAreaChanged();  // still none
    EXPECT_TRUE(shell.requests.empty());
    EXPECT_FALSE(tray.IconAvailable());

    shell.notificationArea = true;
    tray.OnNotificationAreaChanged();
    EXPECT_EQ(State(), std::make_pair(true, false));
    EXPECT_EQ(shell.hiddenWindows, 1);
    EXPECT_EQ(shell.lastData.szTip, "Velkin");
    EXPECT_TRUE(tray.IconAvailable());

    // The area goes and comes back: the icon is kept for it, never re-added.
    shell.notificationArea = false;
    tray.OnNotificationAreaChanged();
    EXPECT_FALSE(tray.IconAvailable());
    shell.notificationArea = true;
    tray.OnNotificationAreaChanged();
    EXPECT_TRUE(tray.IconAvailable());
    EXPECT_EQ(shell.requests, std::vector<TrayRequest>{TrayRequest::Add});
}

TEST_F(TrayTest, TipIsCutToWhatTheRecordHolds) {
    tray.AddTrayIcon(1, std::string(80, 'x'), IDR_TRAY_MENU);
    EXPECT_EQ(shell.lastData.szTip.size(), 63u);
}

TEST_F(TrayTest, RestartedTrayGetsTheIconBack) {
    Add();
    shell.iconShown = false;  // the new tray has never seen the icon
    tray.OnTaskbarCreated();
    EXPECT_TRUE(shell.iconShown);
    EXPECT_EQ(State(), std::make_pair(true, false));
}

TEST_F(TrayTest, ReaddRefusedBecauseTheIconStillExistsFallsBackToModify) {
    Add();
    shell.refuseDeletes = true;  // the tray kept the icon through its restart
    tray.OnTaskbarCreated();
    EXPECT_EQ(shell.requests.back(), TrayRequest::Modify);
    EXPECT_TRUE(shell.iconShown);
    EXPECT_EQ(State(), std::make_pair(true, false));
}

TEST_F(TrayTest, IconRefusedAtStartIsAddedWhenTheTrayAppears) {
    shell.acceptRequests = false;
    EXPECT_FALSE(Add());
    EXPECT_FALSE(tray.m_bIconActive);
    shell.acceptRequests = true;
    tray.OnTaskbarCreated();
    EXPECT_TRUE(tray.m_bIconActive);
    EXPECT_TRUE(shell.iconShown);
    EXPECT_EQ(shell.lastData.szTip, "Velkin");
    // Still one window after a refused and a successful attempt: the retry must not leave a second
    // one behind.
    EXPECT_EQ(shell.hiddenWindows, 1);
}

// The result is 1 for this icon's id and 0 for another. chosen is the answer of the fake menu,
// where 0 means dismissed and sends no command. The order of effects matters on Windows: the
// window comes to the foreground before the popup and a null message follows it, or the menu may
// stay open when the user clicks elsewhere. Only the low 16 bits of mouse count.
TEST_F(TrayTest, CallbackTurnsMouseMessagesIntoCommands) {
    Add();
    const struct {
        const char* name;
        std::uintptr_t id;
        std::uintptr_t mouse;
        int chosen;
        long result;
        std::vector<int> commands;
        EventLog effects;
    } cases[] = {
        {"right release, Exit chosen",
         IDR_TRAY_MENU,
         WM_RBUTTONUP,
         ID_TRAY_EXIT,
         1,
         {ID_TRAY_EXIT},
         {"foreground", "popup", "null"}},
        {"right release, menu dismissed",
         IDR_TRAY_MENU,
         WM_RBUTTONUP,
         0,
         1,
         {},
         {"foreground", "popup", "null"}},
        {"high bits ignored",
         IDR_TRAY_MENU,
         0xABCD0000u | WM_RBUTTONUP,
         0,
         1,
         {},
         {"foreground", "popup", "null"}},
        {"left double-click",
         IDR_TRAY_MENU,
         WM_LBUTTONDBLCLK,
         0,
         1,
         {ID_TRAY_RESTORE},
         {"foreground"}},
        {"single left click", IDR_TRAY_MENU, 0x0202, 0, 1, {}, {}},
        {"mouse move", IDR_TRAY_MENU, 0x0200, 0, 1, {}, {}},
        {"another icon", 128, WM_RBUTTONUP, ID_TRAY_EXIT, 0, {}, {}},
    };
    for (const auto& c : cases) {
        log.clear();
        target.commands.clear();
        shell.chosenCommand = c.chosen;
        EXPECT_EQ(tray.OnTrayCallback(c.id, c.mouse), c.result) << c.name;
        EXPECT_EQ(target.commands, c.commands) << c.name;
        EXPECT_EQ(log, c.effects) << c.name;
    }
    EXPECT_EQ(shell.trackedDefault, 0u);  // "Restore", by position
}

// The double-click opens no popup, yet it depends on the menu too: when loading fails it answers 0
// and ID_TRAY_RESTORE is not sent.
TEST_F(TrayTest, MenuThatCannotBeLoadedAnswersZeroAndSendsNothing) {
    Add();
    shell.menuLoads = false;
    shell.chosenCommand = ID_TRAY_EXIT;
    EXPECT_EQ(tray.OnTrayCallback(IDR_TRAY_MENU, WM_RBUTTONUP), 0);
    EXPECT_EQ(tray.OnTrayCallback(IDR_TRAY_MENU, WM_LBUTTONDBLCLK), 0);
    EXPECT_TRUE(target.commands.empty());
}
