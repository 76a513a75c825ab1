// When the dialog can be seen, and how the run ends.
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
    if (!HasSwitch(commandLine, kSwitchMinimized)) ports_.host.ShowWindow(SW_SHOW);
}

bool CCountdownDlg::OnSysCommand(unsigned command) {
    if (command != SC_CLOSE) return false;
    // The close box only hides: the countdown and the tray icon go on.
    ports_.host.ShowWindow(SW_HIDE);
    SaveSettings();
    return true;
}

void CCountdownDlg::OnTrayRestore() { ports_.host.ShowWindow(SW_RESTORE); }

void CCountdownDlg::OnTrayExit() {
    SaveSettings();
    ports_.host.PostQuitMessage(0);
}

void CCountdownDlg::OnCancel() { ports_.host.EndDialog(IDCANCEL); }
