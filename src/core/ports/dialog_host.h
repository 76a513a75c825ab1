#pragma once

#include <optional>
#include <string>

#include "countdown/ole_date_time.h"
#include "ports/window_system.h"
#include "settings/window_placement.h"

// What the dialog's rules need of the window they run in. Controls are named
// by their resource ids (resource.h); timers and show commands by the
// window system's numbers. Every call happens on the user-interface thread.
class DialogHost {
public:
    virtual ~DialogHost() = default;

    // Controls.
    virtual std::string GetItemText(int id) const = 0;
    virtual void SetItemText(int id, const std::string& text) = 0;
    virtual bool IsDlgButtonChecked(int id) const = 0;  // also for a disabled box
    virtual void CheckDlgButton(int id, bool checked) = 0;
    virtual void EnableItem(int id, bool enabled) = 0;
    // A picker's date and time (IDC_TIME_PICKER, IDC_DATE_PICKER).
    virtual COleDateTime GetPickerTime(int id) const = 0;
    // Moves the focus to an edit and selects its whole text.
    virtual void FocusAndSelectAll(int id) = 0;

    // Window timers; SetTimer replaces a running timer of the same id.
    virtual void SetTimer(unsigned id, unsigned periodMs) = 0;
    virtual void KillTimer(unsigned id) = 0;

    // A modal box owned by the dialog: the application name as caption, the
    // exclamation icon, one OK button. Returns when it is closed.
    virtual void MessageBox(const std::string& text) = 0;
    // The file-open chooser: "All Files (*.*)", an existing folder required.
    // The full path on OK, nothing on cancel.
    virtual std::optional<std::string> ChooseFile() = 0;

    // The window.
    virtual void ShowWindow(int showCmd) = 0;  // SW_HIDE, SW_SHOW, SW_RESTORE
    virtual WindowPlacement GetWindowPlacement() const = 0;
    // False where the window system keeps a window's place from it (Wayland):
    // the placement read then holds no real position.
    virtual bool KnowsWindowPosition() const { return true; }
    virtual void SetWindowPlacement(const WindowPlacement& placement) = 0;
    virtual void TrimSystemMenu() = 0;  // no Size, no Maximize
    virtual void SetWindowIcons() = 0;
    // Ends the modal run with a result (Enter, Escape).
    virtual void EndDialog(int result) = 0;
    // Asks the run to end with an exit status ("Exit" in the tray menu).
    virtual void PostQuitMessage(int exitCode) = 0;
};
