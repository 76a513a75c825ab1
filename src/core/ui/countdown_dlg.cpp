// The dialog's construction, initialisation and destruction, and the routing
// of tray events to the tray component.
#include "ui/countdown_dlg.h"

#include "resource_texts.h"

CCountdownDlg::CCountdownDlg(const DialogPorts& ports)
    : m_nTrayMessage(ports.trayShell.CallbackMessage()), ports_(ports) {}

// The tray object goes in DestroyWindow; a dialog that never had a window
// still releases it here.
CCountdownDlg::~CCountdownDlg() = default;

bool CCountdownDlg::OnInitDialog() {
    // The first exchange writes the members into the fields: 0 in the four
    // count edits, the text edits empty.
    UpdateData(false);

    ports_.host.TrimSystemMenu();
    ports_.host.SetWindowIcons();
    OnCountChanged();

    m_bHoldHidden = true;
    LoadSettings();
    // The profile may hold a check mark for "Repeat Timer" with every count
    // at zero; left so, the next finish would re-arm to a passed stop time.
    OnCountChanged();

    if (!m_pTray) {
        m_pTray = std::make_unique<CSystemTray>(ports_.trayShell, *this);
        m_pTray->AddTrayIcon(m_nTrayMessage, VELKIN_TRAY_TIP, IDR_TRAY_MENU);
    }
    ports_.host.SetTimer(IDT_STARTUP, kStartupHoldMs);
    return true;
}

void CCountdownDlg::DestroyWindow() { m_pTray.reset(); }

void CCountdownDlg::OnCommand(int commandId) {
    if (commandId == ID_TRAY_RESTORE) {
        OnTrayRestore();
    } else if (commandId == ID_TRAY_EXIT) {
        OnTrayExit();
    }
}

long CCountdownDlg::OnTrayCallback(std::uintptr_t wParam, std::uintptr_t lParam) {
    return m_pTray ? m_pTray->OnTrayCallback(wParam, lParam) : 0;
}

long CCountdownDlg::OnTaskbarCreated() {
    if (m_pTray) m_pTray->OnTaskbarCreated();
    return 0;
}

bool CCountdownDlg::IsChecked(int id) const { return ports_.host.IsDlgButtonChecked(id); }
