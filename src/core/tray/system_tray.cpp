#include "tray/system_tray.h"

#include "ports/window_system.h"
#include "resource.h"

namespace {
constexpr unsigned kAllFields =
    NotifyIconData::kMessage | NotifyIconData::kIcon | NotifyIconData::kTip;
}

CSystemTray::CSystemTray(TrayShell& shell, CommandTarget& target)
    : shell_(shell), target_(target) {}

CSystemTray::~CSystemTray() {
    RemoveTrayIcon();
    if (hiddenWindowCreated_) shell_.DestroyHiddenWindow();
}

bool CSystemTray::AddTrayIcon(unsigned message, const std::string& tip, unsigned id) {
    m_nid.uID = id;
    m_nid.uCallbackMessage = message;
    m_nid.uFlags = kAllFields;
    m_nid.szTip = tip.substr(0, NotifyIconData::kTipCapacity - 1);
    addWaiting_ = true;
    if (!shell_.HasNotificationArea()) {
        m_bIconActive = false;
        return false;
    }
    return AddWaitingIcon();
}

bool CSystemTray::AddWaitingIcon() {
    if (!hiddenWindowCreated_) {
        shell_.CreateHiddenWindow();
        hiddenWindowCreated_ = true;
    }
    m_nid.uFlags = kAllFields;
    m_bIconActive = shell_.NotifyIcon(TrayRequest::Add, m_nid);
    addWaiting_ = !m_bIconActive;
    return m_bIconActive;
}

void CSystemTray::RemoveTrayIcon() {
    if (!m_bIconActive) return;
    m_nid.uFlags = 0;
    shell_.NotifyIcon(TrayRequest::Delete, m_nid);
    m_bIconActive = false;
}

void CSystemTray::HideTrayIcon() {
    if (!m_bIconActive || m_bIconWithdrawn) return;
    m_nid.uFlags = NotifyIconData::kIcon;
    shell_.NotifyIcon(TrayRequest::Delete, m_nid);
    m_bIconWithdrawn = true;
}

void CSystemTray::ShowTrayIcon() {
    if (!m_bIconActive || !m_bIconWithdrawn) return;
    m_nid.uFlags = kAllFields;
    // An add is refused when the icon still exists; bring that one up to date.
    if (!shell_.NotifyIcon(TrayRequest::Add, m_nid)) {
        shell_.NotifyIcon(TrayRequest::Modify, m_nid);
    }
    m_bIconWithdrawn = false;
}

void CSystemTray::ReshowTrayIcon() {
    HideTrayIcon();
    ShowTrayIcon();
}

void CSystemTray::OnTaskbarCreated() {
    // Without this a program started before the tray existed would never get
    // its icon, and one started with "/m" could then never be reached.
    if (addWaiting_ && !m_bIconActive) {
        AddWaitingIcon();
        return;
    }
    ReshowTrayIcon();
}

void CSystemTray::OnNotificationAreaChanged() {
    // An icon already added stays: the notification area takes it back by
    // itself when it returns.
    if (addWaiting_ && !m_bIconActive && shell_.HasNotificationArea()) AddWaitingIcon();
}

bool CSystemTray::IconAvailable() const { return m_bIconActive && shell_.HasNotificationArea(); }

long CSystemTray::OnTrayCallback(std::uintptr_t wParam, std::uintptr_t lParam) {
    if (wParam != m_nid.uID) return 0;
    const unsigned mouseMessage = static_cast<unsigned>(lParam & 0xFFFF);

    if (mouseMessage == WM_RBUTTONUP) {
        const auto menu = shell_.LoadPopupMenu(m_nid.uID);
        if (!menu) return 0;
        shell_.SetForegroundWindow();
        const int command = shell_.TrackPopupMenu(*menu, m_nMenuDefaultItem);
        shell_.PostNullMessage();
        if (command != 0) target_.OnCommand(command);
        return 1;
    }
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        shell_.SetForegroundWindow();
        // The double-click does what the menu's default item does: "Restore".
        const auto menu = shell_.LoadPopupMenu(m_nid.uID);
        if (!menu || m_nMenuDefaultItem >= menu->items.size()) return 0;
        target_.OnCommand(menu->items[m_nMenuDefaultItem].command);
        return 1;
    }
    return 1;
}
