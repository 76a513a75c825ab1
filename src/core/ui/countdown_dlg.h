#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "countdown/ole_date_time.h"
#include "ports/alerts.h"
#include "ports/clock.h"
#include "ports/dialog_host.h"
#include "ports/process_facts.h"
#include "ports/profile.h"
#include "ports/tray_shell.h"
#include "ports/window_system.h"
#include "resource.h"
#include "tray/system_tray.h"

// The countdown's state, as stored under "ButtonMode". A value other than
// ModeRunning and ModeStopped acts as ModeIdle.
enum ButtonMode { ModeIdle = 1, ModeRunning = 2, ModeStopped = 3 };

// The countdown's tick (IDT_TICK) and the hold that keeps the dialog hidden
// at start (IDT_STARTUP), in milliseconds.
inline constexpr unsigned kTickPeriodMs = 1000;
inline constexpr unsigned kStartupHoldMs = 100;

// The platform parts the dialog works through.
struct DialogPorts {
    DialogHost& host;
    Profile& profile;
    const Clock& clock;
    Shell& shell;
    Sound& sound;
    TrayShell& trayShell;
    const ProcessFacts& process;
};

// The main dialog: every rule of the program. A frontend creates it with its
// ports, forwards its window's events to the On... handlers and asks it
// whether a show request may take effect (OnWindowPosChanging).
class CCountdownDlg : public CommandTarget {
public:
    explicit CCountdownDlg(const DialogPorts& ports);
    ~CCountdownDlg() override;
    CCountdownDlg(const CCountdownDlg&) = delete;
    CCountdownDlg& operator=(const CCountdownDlg&) = delete;

    // --- Window life -----------------------------------------------------
    bool OnInitDialog();
    // Deletes the tray object (removing the icon) before the frontend
    // destroys the window itself.
    void DestroyWindow();
    // Clears SWP_SHOWWINDOW from a pending window change while held hidden.
    void OnWindowPosChanging(unsigned& flags) const;
    bool IsShowAllowed() const { return !m_bHoldHidden; }

    // --- Events ------------------------------------------------------------
    void OnStartButton();
    void ClearTimer();
    void OnTestNotifications();
    void OnBrowseRun();
    void OnBrowseSound();
    void OnCountChanged();
    // Either picker changed its value; the notification's result is 0.
    long OnPickerChanged();
    void OnTimer(unsigned id);
    // True when the command was the close box and is handled here; any other
    // system command gets the frontend's default processing.
    bool OnSysCommand(unsigned command);
    void OnTrayRestore();
    void OnTrayExit();
    // The desktop asks for the data to be kept because the session may end
    // next (the first step of a logout, or a checkpoint of the session):
    // saved as "Exit" saves, and the run goes on.
    void OnSaveSession();
    // The session ends (logout, shutdown, restart): saved as "Exit" saves,
    // then the run ends. Only the first call does anything, however many
    // ways the platform says so.
    void OnEndSession();
    long OnTaskbarCreated();
    // The frontend's word that the desktop's notification area came or went.
    void OnNotificationAreaChanged();
    void OnOK();
    void OnCancel();
    // Tray menu commands 130 and 131.
    void OnCommand(int commandId) override;
    // The tray's callback message, as it reached the frontend.
    long OnTrayCallback(std::uintptr_t wParam, std::uintptr_t lParam);

    // --- Operations called across the program --------------------------------
    void StartTimer();
    void StopTimer();
    void ResumeTimer();
    void UpdateRemaining();
    void FireAlerts();
    void LoadSettings();
    void SaveSettings();
    void LoadWindowPos();
    void SaveWindowPos();
    // Fields to members (true) or members to fields (false). False when a
    // count failed its validation.
    bool UpdateData(bool saveAndValidate = true);

    // --- Members, in the order the dialog declares them ----------------------
    std::unique_ptr<CSystemTray> m_pTray;
    unsigned m_nTrayMessage = 0;
    COleDateTime m_timeStop;
    bool m_bHoldHidden = false;
    std::string m_strSound;
    std::string m_strMessage;
    std::string m_strRun;
    std::int32_t m_nDays = 0;
    int m_nButtonMode = ModeIdle;
    std::int32_t m_nMinutes = 0;
    std::int32_t m_nHours = 0;
    std::int32_t m_nSeconds = 0;

private:
    // Arming in two halves: the stop time the controls ask for, then the
    // countdown to it. The re-arm after the alerts looks between the two.
    void ComputeStopTime();
    void ArmComputedStopTime();
    void RearmAfterAlerts();
    void WriteStopDate();
    // The start button's label says what a press does in that mode.
    void SetStartButton(int mode);
    void OnStartupTimer();
    // Whether the tray icon is there to bring a hidden dialog back.
    bool TrayIconAvailable() const;
    bool ExchangeCountsAndTexts();
    void WriteField(int id, const std::string& text);
    void BrowseInto(std::string& member, int editId);
    bool IsChecked(int id) const;

    DialogPorts ports_;
    bool exchanging_ = false;
    // Set while the session ends: a validation message would find nobody to
    // answer it and hold the logout.
    bool quietExchange_ = false;
    bool sessionEnded_ = false;
    // Hidden with only the tray icon left to reach it ("/m" or the close box).
    bool hiddenToTray_ = false;
};
