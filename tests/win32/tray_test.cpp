// The notification icon of the real dialog: the record handed to the shell,
// the hidden window, the callback, and the icon's return after the shell
// restarts.
#include "dialog_harness.h"
#include "registered_messages.h"
#include "resource.h"

using namespace std::chrono_literals;

namespace {
// The shell still knows an icon exactly when it accepts a change to it.
bool ShellKnowsIcon(NOTIFYICONDATAA record) {
    return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
}
}  // namespace

using Tray = DialogFixture;

TEST_F(Tray, RecordAndHiddenWindow) {
    Open();
    const NOTIFYICONDATAA& nid = Window().Tray().LastRecord();
    EXPECT_EQ(nid.cbSize, static_cast<DWORD>(NOTIFYICONDATAA_V1_SIZE));
    EXPECT_EQ(nid.hWnd, Window().Tray().HiddenWindow());
    EXPECT_EQ(nid.uID, static_cast<UINT>(IDR_TRAY_MENU));
    EXPECT_EQ(nid.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(nid.uCallbackMessage, RegisterWindowMessageA("Mervok tray notification"));
    EXPECT_EQ(nid.hIcon, Window().Icons().Tray());
    EXPECT_STREQ(nid.szTip, "Velkin");
    EXPECT_TRUE(ShellKnowsIcon(nid));

    HWND hidden = nid.hWnd;
    EXPECT_EQ(ClassOf(hidden), Win32TrayShell::kWindowClass);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hidden, GWL_STYLE)) & ~WS_CLIPSIBLINGS,
              static_cast<DWORD>(WS_POPUP));
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(GetParent(hidden), nullptr);

    const NOTIFYICONDATAA kept = nid;
    Close();
    EXPECT_FALSE(ShellKnowsIcon(kept));  // the icon goes with the dialog
    EXPECT_FALSE(IsWindow(hidden));
}

TEST_F(Tray, TaskbarCreatedAddsTheIconAgain) {
    Open();
    const NOTIFYICONDATAA before = Window().Tray().LastRecord();
    EXPECT_EQ(SendMessageA(Dlg(), RegisterWindowMessageA("TaskbarCreated"), 0, 0), 0);
    const NOTIFYICONDATAA& after = Window().Tray().LastRecord();
    EXPECT_EQ(after.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(after.hWnd, before.hWnd);
    EXPECT_STREQ(after.szTip, "Velkin");
    EXPECT_TRUE(ShellKnowsIcon(after));
    // The broadcast reaches the hidden window too, which leaves it alone.
    EXPECT_EQ(SendMessageA(after.hWnd, RegisterWindowMessageA("TaskbarCreated"), 0, 0), 0);
    EXPECT_TRUE(ShellKnowsIcon(after));
}

TEST_F(Tray, DoubleClickRestoresOtherIconsAndMessagesDoNothing) {
    Open();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Dlg()) != FALSE; }));
    SendMessageA(Dlg(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_FALSE(IsWindowVisible(Dlg()));
    HWND hidden = Window().Tray().HiddenWindow();

    EXPECT_EQ(SendMessageA(hidden, g_nTrayNotifyMsg, IDR_TRAY_MENU + 1, WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(SendMessageA(hidden, g_nTrayNotifyMsg, IDR_TRAY_MENU, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(SendMessageA(hidden, g_nTrayNotifyMsg, IDR_TRAY_MENU, WM_MOUSEMOVE), 1);
    EXPECT_FALSE(IsWindowVisible(Dlg()));

    EXPECT_EQ(SendMessageA(hidden, g_nTrayNotifyMsg, IDR_TRAY_MENU, WM_LBUTTONDBLCLK), 1);
    EXPECT_TRUE(IsWindowVisible(Dlg()));
}
