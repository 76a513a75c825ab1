#pragma once

#include <optional>
#include <string>
#include <vector>

// What the tray component hands to the notification area on every call.
struct NotifyIconData {
    static constexpr unsigned kMessage = 1;          // uCallbackMessage is valid
    static constexpr unsigned kIcon = 2;             // the icon is valid
    static constexpr unsigned kTip = 4;              // szTip is valid
    static constexpr std::size_t kTipCapacity = 64;  // 63 characters and the NUL

    unsigned uID = 0;
    unsigned uFlags = 0;
    unsigned uCallbackMessage = 0;
    std::string szTip;
};

enum class TrayRequest { Add, Modify, Delete };

// A popup menu: its items' command ids and texts, in order.
struct TrayMenu {
    struct Item {
        int command;
        std::string text;
    };
    std::vector<Item> items;
};

// Receives the commands of the tray menu (the dialog).
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual void OnCommand(int commandId) = 0;
};

// What the tray component needs of the desktop's notification area.
class TrayShell {
public:
    virtual ~TrayShell() = default;

    // False on a system without a notification area.
    virtual bool HasNotificationArea() const = 0;
    // The id of the registered callback message "Mervok tray notification".
    virtual unsigned CallbackMessage() const = 0;

    virtual void CreateHiddenWindow() = 0;
    virtual void DestroyHiddenWindow() = 0;
    // True when the notification area accepted the request.
    virtual bool NotifyIcon(TrayRequest request, const NotifyIconData& data) = 0;

    // The first popup of a menu resource; nothing when it cannot be loaded.
    virtual std::optional<TrayMenu> LoadPopupMenu(unsigned menuId) = 0;
    virtual void SetForegroundWindow() = 0;  // brings the dialog forward
    // Shows the popup at the pointer with the item at defaultPosition marked
    // as default; the chosen command, or 0 when the menu closed without one.
    virtual int TrackPopupMenu(const TrayMenu& menu, unsigned defaultPosition) = 0;
    // Lets the menu close properly the next time (an empty message to the dialog).
    virtual void PostNullMessage() = 0;
};
