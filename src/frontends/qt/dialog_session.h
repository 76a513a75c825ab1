#pragma once

#include "app_info.h"
#include "countdown/system_clock.h"
#include "countdown_window.h"
#include "qt_dialog_host.h"
#include "qt_help_viewer.h"
#include "qt_profile.h"
#include "qt_shell.h"
#include "qt_sound.h"
#include "qt_tray_shell.h"
#include "ui/countdown_dlg.h"

// The main dialog with the real parts it works through, wired together: its
// window, profile, clock, opener, sound and tray.
class DialogSession {
public:
    explicit DialogSession(const AppInfo& app);
    ~DialogSession();
    DialogSession(const DialogSession&) = delete;
    DialogSession& operator=(const DialogSession&) = delete;

    // The dialog's initialisation; the window stays held hidden until its
    // start-up timer lets it show.
    void Open();
    // Runs the event loop until the run ends. The process exits with 0
    // whatever ended it, so no status comes back.
    void Run();
    // The end of the run: hidden, the tray icon gone, ready to be destroyed.
    void Close();

    CountdownWindow& Window() { return window_; }
    CCountdownDlg& Dialog() { return dlg_; }
    QtTrayShell& Tray() { return tray_; }
    QtProfile& Settings() { return profile_; }

private:
    const AppInfo& app_;
    CountdownWindow window_;
    QtDialogHost host_;
    QtProfile profile_;
    SystemClock clock_;
    QtShell shell_;
    QtHelpViewer help_;
    QtSound sound_;
    QtTrayShell tray_;
    CCountdownDlg dlg_;
    bool closed_ = false;
};
