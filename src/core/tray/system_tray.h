#pragma once

#include <cstdint>
#include <string>

#include "ports/tray_shell.h"

// The program's icon in the notification area: added once, withdrawn and
// shown again when the desktop's tray restarts, removed when destroyed. An
// icon that found no notification area, or was refused, is added when one
// appears. Mouse events on the icon become the menu commands 130 and 131 for
// the dialog.
class CSystemTray {
public:
    CSystemTray(TrayShell& shell, CommandTarget& target);
    ~CSystemTray();
    CSystemTray(const CSystemTray&) = delete;
    CSystemTray& operator=(const CSystemTray&) = delete;

    bool AddTrayIcon(unsigned message, const std::string& tip, unsigned id);
    void RemoveTrayIcon();
    void HideTrayIcon();
    void ShowTrayIcon();
    void ReshowTrayIcon();
    // The tray has started again: show the icon anew; when the first add was
    // refused (no tray yet at start-up), add it now.
    void OnTaskbarCreated();
    // The desktop's notification area came or went: an icon still waiting
    // for one is added once there is one.
    void OnNotificationAreaChanged();
    // True while the user can see the icon and reach the dialog through it.
    bool IconAvailable() const;
    // The callback message: wParam is the icon id, the low 16 bits of lParam
    // the mouse message. 1 when handled, 0 otherwise.
    long OnTrayCallback(std::uintptr_t wParam, std::uintptr_t lParam);

    bool m_bIconActive = false;
    bool m_bIconWithdrawn = false;
    NotifyIconData m_nid;
    unsigned m_nMenuDefaultItem = 0;
    bool m_bMenuDefaultByPosition = true;

private:
    TrayShell& shell_;
    CommandTarget& target_;
    // Adds the icon from m_nid; false when refused.
    bool AddWaitingIcon();

    bool addWaiting_ = false;
    bool hiddenWindowCreated_ = false;
};
