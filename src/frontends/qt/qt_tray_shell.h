#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "notification_area_watch.h"
#include "ports/tray_shell.h"

class QMenu;
class QWidget;

// The notification area through QSystemTrayIcon: an XEmbed tray or a
// status-notifier host, whichever kind Qt chose when the icon was first
// shown. Qt docks the icon again by itself when that kind of tray restarts.
// On a status-notifier host the menu is exported over D-Bus and the host
// shows it; an XEmbed tray gets it as a popup at the pointer.
class QtTrayShell final : public QObject, public TrayShell {
    Q_OBJECT
public:
    // The tray's mouse events as the callback's two numbers: icon id and
    // mouse message.
    using Callback = std::function<void(std::uintptr_t, std::uintptr_t)>;

    QtTrayShell(QWidget& dialog, QIcon icon);
    ~QtTrayShell() override;

    void SetCallback(Callback callback) { callback_ = std::move(callback); }
    // A command chosen in the exported menu.
    void SetCommandCallback(std::function<void(int)> callback) {
        commandCallback_ = std::move(callback);
    }
    // The notification area came or went.
    void SetAreaCallback(std::function<void()> callback) { areaCallback_ = std::move(callback); }

    bool HasNotificationArea() const override;
    unsigned CallbackMessage() const override { return message_; }
    void CreateHiddenWindow() override;
    void DestroyHiddenWindow() override;
    bool NotifyIcon(TrayRequest request, const NotifyIconData& data) override;
    std::optional<TrayMenu> LoadPopupMenu(unsigned menuId) override;
    void SetForegroundWindow() override;
    int TrackPopupMenu(const TrayMenu& menu, unsigned defaultPosition) override;
    void PostNullMessage() override;

    QSystemTrayIcon* Icon() const { return icon_.get(); }

private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    void OpenWaitingMenu();
    void ExportMenu();
    // The status-notifier item unregistered and registered again, for a
    // watcher or host that does not know it.
    void RegisterAnew();

    QWidget& dialog_;
    QIcon picture_;
    unsigned message_;
    NotificationAreaWatch watch_;
    std::unique_ptr<QMenu> exportedMenu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    unsigned iconId_ = 0;
    bool statusNotifier_ = false;
    bool kindKnown_ = false;
    // Whether a status-notifier host was there at the last change.
    bool hadHost_ = false;
    // A right click whose menu waits until Qt knows where the focus went.
    bool menuWaiting_ = false;
    QTimer focusWaitBound_;
    Callback callback_;
    std::function<void(int)> commandCallback_;
    std::function<void()> areaCallback_;
};
