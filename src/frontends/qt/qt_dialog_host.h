/*
 * Adapts one CountdownWindow to the DialogHost interface, whose calls here use control ids, show
 * commands and standard strings instead of Qt types. The host keeps no dialog state of its own:
 * answers are read from the widgets at each call.
 */
#pragma once

#include "app_info.h"
#include "ports/dialog_host.h"

class CountdownWindow;

// The dialog's rules see their window through this: controls by id, the
// window's timers, its message boxes, chooser, visibility and placement.
class QtDialogHost final : public DialogHost {
public:
    QtDialogHost(CountdownWindow& window, const AppInfo& app);

    std::string GetItemText(int id) const override;
    void SetItemText(int id, const std::string& text) override;
    bool IsDlgButtonChecked(int id) const override;
    void CheckDlgButton(int id, bool checked) override;
    void EnableItem(int id, bool enabled) override;
    COleDateTime GetPickerTime(int id) const override;
    void FocusAndSelectAll(int id) override;

    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override;

    void MessageBox(const std::string& text) override;
    std::optional<std::string> ChooseFile() override;

    void ShowWindow(int showCmd) override;
    WindowPlacement GetWindowPlacement() const override;
    // False where the coordinates from GetWindowPlacement do not tell the window's real place.
    bool KnowsWindowPosition() const override;
    void SetWindowPlacement(const WindowPlacement& placement) override;
    void TrimSystemMenu() override;
    void SetWindowIcons() override;
    void EndDialog(int result) override;
    void PostQuitMessage(int exitCode) override;

private:
    // Not owned, like app_ below: both must outlive the host.
    CountdownWindow& window_;
    // Read at each use, so a changed name shows in the next message box.
    const AppInfo& app_;
};
