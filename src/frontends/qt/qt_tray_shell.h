#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <memory>

#include "ports/tray_shell.h"

class QWidget;

// The notification area through QSystemTrayIcon: an XEmbed tray or a
// status-notifier host, whichever Qt found at start. Qt docks the icon again
// by itself when the tray restarts, and docks it when a tray appears later.
class QtTrayShell final : public QObject, public TrayShell {
    Q_OBJECT
public:
    // The tray's mouse events as the callback's two numbers: icon id and
    // mouse message.
    using Callback = std::function<void(std::uintptr_t, std::uintptr_t)>;

    QtTrayShell(QWidget& dialog, QIcon icon);
    ~QtTrayShell() override;

    void SetCallback(Callback callback) { callback_ = std::move(callback); }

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

    QWidget& dialog_;
    QIcon picture_;
    unsigned message_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    unsigned iconId_ = 0;
    bool statusNotifier_ = false;
    Callback callback_;
};
