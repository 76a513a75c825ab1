// When the dialog can be seen, and how the run ends.
#include <utility>

#include "app/command_line.h"
#include "ui/countdown_dlg.h"

void CCountdownDlg::OnWindowPosChanging(unsigned& flags) const {
    // Moves, sizes and hides still take effect while held; only showing waits.
    if (m_bHoldHidden) flags &= ~static_cast<unsigned>(SWP_SHOWWINDOW);
}

void CCountdownDlg::OnStartupTimer() {
    ports_.host.KillTimer(IDT_STARTUP);
    m_bHoldHidden = false;
    const std::string commandLine =
        NormalizeCommandLine(ports_.process.commandLine, ports_.process.lowerCase);
    // Without an icon to restore it from, "/m" would leave the user nothing.
    if (HasSwitch(commandLine, kSwitchMinimized) && TrayIconAvailable()) {
        hiddenToTray_ = true;
    } else {
        ports_.host.ShowWindow(SW_SHOW);
    }
}

bool CCountdownDlg::OnSysCommand(unsigned command) {
    if (command != SC_CLOSE) return false;
    if (TrayIconAvailable()) {
        // The close box only hides: the countdown and the tray icon go on.
        ports_.host.ShowWindow(SW_HIDE);
        hiddenToTray_ = true;
        SaveSettings();
    } else {
        // No icon to come back through: minimised instead, saved first so
        // that the place stored is the window's normal one.
        SaveSettings();
        ports_.host.ShowWindow(SW_SHOWMINIMIZED);
    }
    return true;
}

void CCountdownDlg::OnTrayRestore() {
    hiddenToTray_ = false;
    ports_.host.ShowWindow(SW_RESTORE);
}

void CCountdownDlg::OnNotificationAreaChanged() {
    if (m_pTray) m_pTray->OnNotificationAreaChanged();
    // The icon went while it was the only way back: the dialog returns.
    if (hiddenToTray_ && !TrayIconAvailable()) {
        hiddenToTray_ = false;
        ports_.host.ShowWindow(SW_SHOW);
    }
}

bool CCountdownDlg::TrayIconAvailable() const { return m_pTray && m_pTray->IconAvailable(); }

void CCountdownDlg::OnTrayExit() {
    SaveSettings();
    ports_.host.PostQuitMessage(0);
}

void CCountdownDlg::OnSaveSession() {
    // The same save as "Exit", fields read first; a count that holds no
    // number keeps its last value, as it does after the message.
    const bool wasQuiet = std::exchange(quietExchange_, true);
    SaveSettings();
    quietExchange_ = wasQuiet;
}

void CCountdownDlg::OnEndSession() {
    if (sessionEnded_) return;
    sessionEnded_ = true;
    OnSaveSession();
    ports_.host.PostQuitMessage(0);
}

void CCountdownDlg::OnCancel() { ports_.host.EndDialog(IDCANCEL); }
