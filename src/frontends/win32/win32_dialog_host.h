/*
 * Turns the core's requests by control id into Win32 calls on one dialog window. Attach must come
 * before them, because controls are looked up below the window it stores. The icons are held by
 * reference and must outlive this object.
 */
#pragma once

#include <utility>
#include <vector>

#include "dpi_scaling.h"
#include "ports/dialog_host.h"
#include "windows_api.h"

// The dialog's window as the core sees it: controls by id, timers, boxes,
// placement, all through the window's own handle.
class Win32DialogHost final : public DialogHost {
public:
    Win32DialogHost(std::string applicationName, const ProgramIcons& icons)
        : applicationName_(std::move(applicationName)), icons_(icons) {}

    void Attach(HWND dialog) {
        dialog_ = dialog;
        // Handles found for the former dialog must go, or an id would still lead to one of its
        // controls.
        items_.clear();
    }
    HWND Window() const { return dialog_; }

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
    void SetWindowPlacement(const WindowPlacement& placement) override;
    void TrimSystemMenu() override;
    void SetWindowIcons() override;
    void EndDialog(int result) override;
    void PostQuitMessage(int exitCode) override;

private:
    // Gives null for an id the dialog lacks. A failed lookup is not stored, so a later call tries
    // again.
    HWND Item(int id) const;

    std::string applicationName_;
    const ProgramIcons& icons_;
    HWND dialog_ = nullptr;
    // Each control's handle by id, looked up once per dialog.
    mutable std::vector<std::pair<int, HWND>> items_;
};
