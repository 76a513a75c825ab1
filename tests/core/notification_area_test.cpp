// The dialog on a desktop whose notification area is missing, late, or goes
// away: the user always keeps a way back to the dialog.
#include <algorithm>

#include "dialog_fixture.h"
#include "settings/profile_layout.h"

namespace names = profile_names;

namespace {

class NoTrayTest : public DialogTest {
public:
    void Start(const std::string& commandLine, bool area) {
        process.commandLine = commandLine;
        tray.notificationArea = area;
        Open();
        dlg->OnTimer(IDT_STARTUP);
    }
    void AreaChanges(bool area) {
        tray.notificationArea = area;
        dlg->OnNotificationAreaChanged();
    }
};

}  // namespace

TEST_F(NoTrayTest, StartupShowsTheDialogWhenNoIconCouldBeShown) {
    const struct {
        const char* line;
        bool area;
        bool acceptsAdd;
        std::vector<int> shown;
    } cases[] = {
        {"Velkin /m", true, true, {}},         {"Velkin /m", false, true, {SW_SHOW}},
        {"Velkin /m", true, false, {SW_SHOW}},  // the area refused the icon
        {"Velkin", false, true, {SW_SHOW}},    {"Velkin", true, true, {SW_SHOW}},
    };
    for (const auto& c : cases) {
        host.showCommands.clear();
        tray.iconShown = false;
        tray.acceptRequests = c.acceptsAdd;
        Start(c.line, c.area);
        EXPECT_EQ(host.showCommands, c.shown) << c.line << " area " << c.area;
    }
}

TEST_F(NoTrayTest, CloseMinimisesWithoutAnIconAndHidesWithOne) {
    for (const bool area : {false, true}) {
        host.showCommands.clear();
        profile.sections.clear();
        host.placement.showCmd = SW_SHOWNORMAL;
        host.placement.normalLeft = 70;
        Start("Velkin", area);
        Type(IDC_MESSAGE, "kept");
        EXPECT_TRUE(dlg->OnSysCommand(SC_CLOSE));
        EXPECT_EQ(host.showCommands.back(), area ? SW_HIDE : SW_SHOWMINIMIZED) << area;
        // Saved as on every close, the place before the minimise included.
        EXPECT_EQ(profile.Str(names::kSettings, names::kMsg), "kept") << area;
        EXPECT_TRUE(profile.Get(names::kSettings, names::kWindowPos)) << area;
    }
}

TEST_F(NoTrayTest, LateAreaDocksTheIconAndCloseHidesAgain) {
    Start("Velkin /m", false);
    EXPECT_EQ(tray.hiddenWindows, 0);
    AreaChanges(true);
    EXPECT_TRUE(tray.iconShown);
    EXPECT_EQ(tray.lastData.szTip, "Velkin");
    EXPECT_EQ(tray.hiddenWindows, 1);
    // A second report of the same area adds nothing.
    AreaChanges(true);
    EXPECT_EQ(std::count(tray.requests.begin(), tray.requests.end(), TrayRequest::Add), 1);
    dlg->OnSysCommand(SC_CLOSE);
    EXPECT_EQ(host.showCommands.back(), SW_HIDE);
}

TEST_F(NoTrayTest, AreaGoingAwayBringsBackOnlyAHiddenDialog) {
    const struct {
        const char* name;
        std::function<void(NoTrayTest&)> before;
        std::vector<int> shownWhenAreaGoes;
    } cases[] = {
        {"hidden by /m", [](NoTrayTest& t) { t.Start("Velkin /m", true); }, {SW_SHOW}},
        {"hidden by the close box",
         [](NoTrayTest& t) {
             t.Start("Velkin", true);
             t.dlg->OnSysCommand(SC_CLOSE);
         },
         {SW_SHOW}},
        {"restored after /m",
         [](NoTrayTest& t) {
             t.Start("Velkin /m", true);
             t.dlg->OnCommand(ID_TRAY_RESTORE);
         },
         {}},
        {"visible", [](NoTrayTest& t) { t.Start("Velkin", true); }, {}},
    };
    for (const auto& c : cases) {
        tray.iconShown = false;
        c.before(*this);
        host.showCommands.clear();
        AreaChanges(false);
        EXPECT_EQ(host.showCommands, c.shownWhenAreaGoes) << c.name;
        // Back again: the icon is still the program's, no second add.
        host.showCommands.clear();
        tray.requests.clear();
        AreaChanges(true);
        EXPECT_TRUE(host.showCommands.empty()) << c.name;
        EXPECT_TRUE(tray.requests.empty()) << c.name;
    }
}

TEST_F(NoTrayTest, AreaChangesDuringTheHoldLeaveTheDecisionToTheStartupStep) {
    process.commandLine = "Velkin /m";
    tray.notificationArea = true;
    Open();
    AreaChanges(false);
    EXPECT_TRUE(host.showCommands.empty());
    dlg->OnTimer(IDT_STARTUP);
    EXPECT_EQ(host.showCommands, std::vector<int>{SW_SHOW});
}

TEST_F(NoTrayTest, IconAddedAfterARefusalAtStartLetsCloseHide) {
    tray.acceptRequests = false;
    Start("Velkin /m", true);
    dlg->OnSysCommand(SC_CLOSE);
    EXPECT_EQ(host.showCommands.back(), SW_SHOWMINIMIZED);
    tray.acceptRequests = true;
    dlg->OnTaskbarCreated();
    EXPECT_TRUE(tray.iconShown);
    dlg->OnSysCommand(SC_CLOSE);
    EXPECT_EQ(host.showCommands.back(), SW_HIDE);
}
