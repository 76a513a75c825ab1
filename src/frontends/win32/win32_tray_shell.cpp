/*
 * Shows the notification-area icon and its menu. A hidden window receives the icon's messages, so
 * CreateHiddenWindow must run before NotifyIcon, which names that window as the receiver;
 * WindowProc then hands the registered message to the callback given to Attach. The menu belongs
 * to the dialog instead: LoadPopupMenu copies a resource into plain items, and TrackPopupMenu
 * builds a menu from such items and returns the choice.
 */
#include "win32_tray_shell.h"

#include <cstring>

#include "registered_messages.h"

Win32TrayShell::Win32TrayShell(HINSTANCE instance, const ProgramIcons& icons)
    : instance_(instance), icons_(icons) {}

Win32TrayShell::~Win32TrayShell() { DestroyHiddenWindow(); }

void Win32TrayShell::Attach(HWND dialog, Callback onCallback) {
    dialog_ = dialog;
    onCallback_ = std::move(onCallback);
}

bool Win32TrayShell::HasNotificationArea() const {
    // Windows before 4.0 had no notification area.
    return LOBYTE(LOWORD(GetVersion())) >= 4;
}

unsigned Win32TrayShell::CallbackMessage() const { return g_nTrayNotifyMsg; }

void Win32TrayShell::CreateHiddenWindow() {
    if (hidden_) return;
    WNDCLASSA wc{};
    // The class outlives the window, so a window created again finds it registered already.
    if (!GetClassInfoA(instance_, kWindowClass, &wc)) {
        wc = WNDCLASSA{};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = instance_;
        wc.lpszClassName = kWindowClass;
        RegisterClassA(&wc);
    }
    // The last argument reaches WindowProc in WM_NCCREATE, which ties the window to this object.
    hidden_ = CreateWindowExA(0, kWindowClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              instance_, this);
}

void Win32TrayShell::DestroyHiddenWindow() {
    if (hidden_) DestroyWindow(hidden_);
    // Lets CreateHiddenWindow make a new window, and keeps the destructor from destroying this one
    // twice.
    hidden_ = nullptr;
}

bool Win32TrayShell::NotifyIcon(TrayRequest request, const NotifyIconData& data) {
    NOTIFYICONDATAA nid{};
    nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
    nid.hWnd = hidden_;
    nid.uID = data.uID;
    nid.uFlags = data.uFlags;
    nid.uCallbackMessage = data.uCallbackMessage;
    nid.hIcon = icons_.Tray();
    // Copies at most one character less than the field holds. The record starts zeroed, so a cut
    // tip still ends in a zero.
    std::strncpy(nid.szTip, data.szTip.c_str(), sizeof nid.szTip - 1);
    last_ = nid;

    switch (request) {
        case TrayRequest::Add:
            return Shell_NotifyIconA(NIM_ADD, &nid);
        case TrayRequest::Modify:
            return Shell_NotifyIconA(NIM_MODIFY, &nid);
        case TrayRequest::Delete:
            return Shell_NotifyIconA(NIM_DELETE, &nid);
    }
    return false;
}

std::optional<TrayMenu> Win32TrayShell::LoadPopupMenu(unsigned menuId) {
    HMENU menu = LoadMenuA(instance_, MAKEINTRESOURCEA(menuId));
    if (!menu) return std::nullopt;
    // A menu resource loads as a bar, and the popup is its first entry.
    HMENU popup = GetSubMenu(menu, 0);
    if (!popup) {
        DestroyMenu(menu);
        return std::nullopt;
    }
    TrayMenu result;
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        GetMenuStringA(popup, i, text, sizeof text, MF_BYPOSITION);
        result.items.push_back({static_cast<int>(GetMenuItemID(popup, i)), text});
    }
    // Destroys the popup along with the bar, so the items must be copied by now.
    DestroyMenu(menu);
    return result;
}

// Needed before TrackPopupMenu: a menu whose owner is not in the foreground stays open when the
// user clicks elsewhere.
void Win32TrayShell::SetForegroundWindow() { ::SetForegroundWindow(dialog_); }

int Win32TrayShell::TrackPopupMenu(const TrayMenu& menu, unsigned defaultPosition) {
    HMENU popup = CreatePopupMenu();
    if (!popup) return 0;
    for (const auto& item : menu.items) {
        AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(item.command), item.text.c_str());
    }
    // TRUE makes the number a position counted from 0, not a command id.
    SetMenuDefaultItem(popup, defaultPosition, TRUE);
    POINT at{};
    GetCursorPos(&at);
    // The command comes back to the caller instead of as a message, so it is
    // delivered once, by the tray's own rules.
    const int command = static_cast<int>(
        ::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, dialog_, nullptr));
    DestroyMenu(popup);
    // 0 when the menu was closed without a choice.
    return command;
}

void Win32TrayShell::PostNullMessage() { PostMessageA(dialog_, WM_NULL, 0, 0); }

LRESULT CALLBACK Win32TrayShell::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for messages that arrive before WM_NCCREATE; those take the default handling.
    auto* self = reinterpret_cast<Win32TrayShell*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && message == g_nTrayNotifyMsg && self->onCallback_) {
        return self->onCallback_(static_cast<std::uintptr_t>(wParam),
                                 static_cast<std::uintptr_t>(lParam));
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
