#pragma once

#include <cstdint>
#include <functional>

#include "dpi_scaling.h"
#include "ports/tray_shell.h"
#include "windows_api.h"

// The notification area through Shell_NotifyIconA, with the first (V1) form
// of the icon record, and a hidden popup window that receives the icon's
// callback message.
class Win32TrayShell final : public TrayShell {
public:
    using Callback = std::function<long(std::uintptr_t wParam, std::uintptr_t lParam)>;

    Win32TrayShell(HINSTANCE instance, const ProgramIcons& icons);
    ~Win32TrayShell() override;
    Win32TrayShell(const Win32TrayShell&) = delete;
    Win32TrayShell& operator=(const Win32TrayShell&) = delete;

    // The dialog: owner of the popup menu, brought forward, and where the
    // callback message goes.
    void Attach(HWND dialog, Callback onCallback);

    bool HasNotificationArea() const override;
    unsigned CallbackMessage() const override;
    void CreateHiddenWindow() override;
    void DestroyHiddenWindow() override;
    bool NotifyIcon(TrayRequest request, const NotifyIconData& data) override;
    std::optional<TrayMenu> LoadPopupMenu(unsigned menuId) override;
    void SetForegroundWindow() override;
    int TrackPopupMenu(const TrayMenu& menu, unsigned defaultPosition) override;
    void PostNullMessage() override;

    HWND HiddenWindow() const { return hidden_; }
    // The record handed to the shell last, as it was handed.
    const NOTIFYICONDATAA& LastRecord() const { return last_; }

    static constexpr const char* kWindowClass = "VelkinTrayWindow";

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_;
    const ProgramIcons& icons_;
    HWND dialog_ = nullptr;
    HWND hidden_ = nullptr;
    Callback onCallback_;
    NOTIFYICONDATAA last_{};
};
