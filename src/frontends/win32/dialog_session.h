#pragma once

#include <string>

#include "countdown/system_clock.h"
#include "dpi_scaling.h"
#include "ports/process_facts.h"
#include "ui/countdown_dlg.h"
#include "win32_accessibility.h"
#include "win32_alerts.h"
#include "win32_dialog_host.h"
#include "win32_help.h"
#include "win32_profile.h"
#include "win32_tray_shell.h"
#include "windows_api.h"

// The main dialog: template 102 from the resources, its window messages
// forwarded to the core's CCountdownDlg, and the Win32 parts the core works
// through. The program runs it modally; tests may create it modeless.
class DialogSession {
public:
    DialogSession(HINSTANCE instance, const std::string& registryRoot, ProcessFacts process);
    DialogSession(const DialogSession&) = delete;
    DialogSession& operator=(const DialogSession&) = delete;

    // Returns when the dialog has ended and its window is destroyed.
    INT_PTR RunModal();
    HWND CreateModeless();

    HWND Window() const { return host_.Window(); }
    const ProgramIcons& Icons() const { return icons_; }
    CCountdownDlg& Dialog() { return dialog_; }
    Win32TrayShell& Tray() { return tray_; }
    Win32Profile& Profile() { return profile_; }

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnCommand(int id, int code);
    INT_PTR Result(LRESULT result);
    void CentreIfUnplaced(const RECT& before);
    bool PaintMinimised();

    ControlAccessibility accessibility_;  // first in, last out: COM for the screen reader
    HINSTANCE instance_;
    ProcessFacts process_;
    ProgramIcons icons_;
    DpiLayout layout_;
    Win32DialogHost host_;
    Win32Profile profile_;
    SystemClock clock_;
    Win32Shell shell_;
    Win32HelpViewer help_;
    Win32Sound sound_;
    Win32TrayShell tray_;
    CCountdownDlg dialog_;
};
