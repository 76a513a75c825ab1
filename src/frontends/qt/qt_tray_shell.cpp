#include "qt_tray_shell.h"

#include <QAction>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QEvent>
#include <QMenu>
#include <QWidget>

#include "ports/window_system.h"
#include "qt_text.h"
#include "resource.h"
#include "tray/tray_menu.h"

namespace {

// Qt puts the icon on a status-notifier host when one is registered at start
// and on an XEmbed tray otherwise; it asks the same question.
bool StatusNotifierHostRegistered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (!bus.interface()->isServiceRegistered(watcher)) return false;
    QDBusInterface props(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    return props.property("IsStatusNotifierHostRegistered").toBool();
}

}  // namespace

QtTrayShell::QtTrayShell(QWidget& dialog, QIcon icon)
    : dialog_(dialog),
      picture_(std::move(icon)),
      message_(static_cast<unsigned>(QEvent::registerEventType())) {}

QtTrayShell::~QtTrayShell() = default;

bool QtTrayShell::HasNotificationArea() const {
    // Qt keeps the icon and docks it whenever a tray turns up, so there is
    // always somewhere to add it.
    return true;
}

void QtTrayShell::CreateHiddenWindow() {
    if (icon_) return;
    statusNotifier_ = StatusNotifierHostRegistered();
    icon_ = std::make_unique<QSystemTrayIcon>(picture_);
    // Queued: the menu's own event loop runs after the tray's mouse event is done.
    connect(icon_.get(), &QSystemTrayIcon::activated, this, &QtTrayShell::OnActivated,
            Qt::QueuedConnection);
}

void QtTrayShell::DestroyHiddenWindow() { icon_.reset(); }

bool QtTrayShell::NotifyIcon(TrayRequest request, const NotifyIconData& data) {
    if (!icon_) return false;
    iconId_ = data.uID;
    if (request == TrayRequest::Delete) {
        icon_->hide();
        return true;
    }
    if (data.uFlags & NotifyIconData::kIcon) icon_->setIcon(picture_);
    if (data.uFlags & NotifyIconData::kTip) icon_->setToolTip(ToQString(data.szTip));
    icon_->show();
    return true;
}

std::optional<TrayMenu> QtTrayShell::LoadPopupMenu(unsigned menuId) {
    if (menuId != IDR_TRAY_MENU) return std::nullopt;
    return TrayPopupMenu();
}

void QtTrayShell::SetForegroundWindow() {
    if (!dialog_.isVisible()) return;
    dialog_.raise();
    dialog_.activateWindow();
}

int QtTrayShell::TrackPopupMenu(const TrayMenu& menu, unsigned defaultPosition) {
    QMenu popup(&dialog_);
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        QAction* action = popup.addAction(ToQString(menu.items[i].text));
        action->setData(menu.items[i].command);
        // The default item shows in bold.
        if (i == defaultPosition) popup.setDefaultAction(action);
    }
    // The menu's top-left corner at the pointer.
    const QAction* chosen = popup.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

void QtTrayShell::PostNullMessage() {
    // QMenu closes cleanly by itself; nothing to nudge.
}

void QtTrayShell::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    if (!callback_) return;
    switch (reason) {
        case QSystemTrayIcon::Context:
            callback_(iconId_, WM_RBUTTONUP);
            break;
        case QSystemTrayIcon::DoubleClick:
            callback_(iconId_, WM_LBUTTONDBLCLK);
            break;
        case QSystemTrayIcon::Trigger:
            // A status-notifier host has no double-click: its activation is
            // the icon's default action. On XEmbed it is a single click.
            if (statusNotifier_) callback_(iconId_, WM_LBUTTONDBLCLK);
            break;
        default:
            break;
    }
}
