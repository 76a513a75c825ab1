#pragma once

#include <string>

#include "dialog_window_host.h"
#include "notify_tray.h"
#include "ports/clock.h"
#include "registry_profile.h"
#include "shell_alerts.h"
#include "ui/countdown_dlg.h"
#include "windows_api.h"

// The main dialog: template 102 from the resources, its window messages
// forwarded to the core's CCountdownDlg, and the Win32 parts the core works
// through. The program runs it modally; tests may create it modeless.
class CountdownWindow {
public:
    CountdownWindow(HINSTANCE instance, const std::string& registryRoot);
    CountdownWindow(const CountdownWindow&) = delete;
    CountdownWindow& operator=(const CountdownWindow&) = delete;

    // Returns when the dialog has ended and its window is destroyed.
    INT_PTR RunModal();
    HWND CreateModeless();

    HWND Window() const { return host_.Window(); }
    HICON Icon() const { return icon_; }
    CCountdownDlg& Dialog() { return dialog_; }
    NotifyTray& Tray() { return tray_; }
    RegistryProfile& Profile() { return profile_; }

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnCommand(int id, int code);
    INT_PTR Result(LRESULT result);
    void CentreIfUnplaced(const RECT& before);
    bool PaintMinimised();

    HINSTANCE instance_;
    HICON icon_;
    DialogWindowHost host_;
    RegistryProfile profile_;
    SystemClock clock_;
    ShellOpener shell_;
    AsyncSound sound_;
    NotifyTray tray_;
    CCountdownDlg dialog_;
};
