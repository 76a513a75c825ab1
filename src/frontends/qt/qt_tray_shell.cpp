#include "qt_tray_shell.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>
#include <QWindow>

#include "desktop_log.h"
#include "ports/window_system.h"
#include "qt_text.h"
#include "resource.h"
#include "tray/tray_menu.h"

namespace {

// Qt still counts a window it has just hidden as the focus window until it
// knows that none of its windows has the focus (on X11 it waits 100 ms for a
// FocusIn after the FocusOut). Then it deactivates the application, and that
// closes every popup: the menu of a right click just after the close box hid
// the dialog shut as soon as it was mapped.
bool FocusOnHiddenWindow() {
    const QWindow* focus = QGuiApplication::focusWindow();
    return focus && !focus->isVisible();
}

// How long a right click waits at most for Qt to settle the focus; it takes
// 100 ms on X11.
constexpr int kFocusWaitBoundMs = 1000;

}  // namespace

QtTrayShell::QtTrayShell(QWidget& dialog, QIcon icon)
    : dialog_(dialog),
      picture_(std::move(icon)),
      message_(static_cast<unsigned>(QEvent::registerEventType())) {
    focusWaitBound_.setSingleShot(true);
    focusWaitBound_.setInterval(kFocusWaitBoundMs);
    connect(&focusWaitBound_, &QTimer::timeout, this, &QtTrayShell::OpenWaitingMenu);
    // Queued: the menu opens once Qt is done with the change, its closing of
    // popups included.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &QtTrayShell::OpenWaitingMenu,
            Qt::QueuedConnection);
    hadHost_ = watch_.StatusNotifierHost();
    connect(&watch_, &NotificationAreaWatch::changed, this, [this] {
        // xapp-sn-watcher keeps the items while Cinnamon's panel is gone; the
        // panel back after a while showed the kept item with a broken
        // picture. There the item registers anew.
        const bool host = watch_.StatusNotifierHost();
        if (host && !hadHost_ && icon_ && statusNotifier_ && icon_->isVisible() &&
            watch_.WatcherIsXApp()) {
            icon_->hide();
            icon_->show();
        }
        hadHost_ = host;
        if (areaCallback_) areaCallback_();
    });
    // Qt registers the icon again only with a watcher that appears where none
    // was; one that replaced another (a second bar started) has never heard
    // of it.
    connect(&watch_, &NotificationAreaWatch::watcherReplaced, this, &QtTrayShell::RegisterAnew);
    // A bar's host that registered just as the icon did may have missed it;
    // registered anew now, the icon reaches the host as a new item.
    // xapp-sn-watcher's items register anew on the host's return (above).
    connect(&watch_, &NotificationAreaWatch::hostJoinedNewWatcher, this, [this] {
        if (!watch_.WatcherIsXApp()) RegisterAnew();
    });
}

void QtTrayShell::RegisterAnew() {
    if (!icon_ || !statusNotifier_ || !icon_->isVisible()) return;
    icon_->hide();
    icon_->show();
}

QtTrayShell::~QtTrayShell() = default;

bool QtTrayShell::HasNotificationArea() const {
    if (!icon_) return watch_.StatusNotifierHost() || watch_.XEmbedTray();
    // Only the kind Qt chose for the icon can show it.
    return statusNotifier_ ? watch_.StatusNotifierHost() : watch_.XEmbedTray();
}

void QtTrayShell::CreateHiddenWindow() {
    if (icon_) return;
    icon_ = std::make_unique<QSystemTrayIcon>(picture_);
    kindKnown_ = false;
    // Queued: the menu's own event loop runs after the tray's mouse event is done.
    connect(icon_.get(), &QSystemTrayIcon::activated, this, &QtTrayShell::OnActivated,
            Qt::QueuedConnection);
}

namespace {

// The menu's items as actions that carry their command ids.
void AddItems(QMenu& qmenu, const TrayMenu& menu) {
    for (const auto& item : menu.items)
        qmenu.addAction(ToQString(item.text))->setData(item.command);
}

}  // namespace

void QtTrayShell::ExportMenu() {
    exportedMenu_ = std::make_unique<QMenu>();
    AddItems(*exportedMenu_, TrayPopupMenu());
    // Queued: the host's click is answered before the command runs.
    connect(
        exportedMenu_.get(), &QMenu::triggered, this,
        [this](QAction* action) {
            qCDebug(lcDesktop, "the host's menu chose \"%s\"", qUtf8Printable(action->text()));
            if (commandCallback_) commandCallback_(action->data().toInt());
        },
        Qt::QueuedConnection);
    icon_->setContextMenu(exportedMenu_.get());
}

void QtTrayShell::DestroyHiddenWindow() {
    menuWaiting_ = false;
    focusWaitBound_.stop();
    icon_.reset();
    exportedMenu_.reset();
    statusNotifier_ = false;
}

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
    if (!kindKnown_) {
        // Qt chooses the kind by rules of its own: Qt 6.4 wants a registered
        // status-notifier host, Qt 6.8 any watcher, even one that no host
        // shows. It tells only by what it did: an XEmbed icon is a window
        // with a place from the moment it is shown, an item has none.
        kindKnown_ = true;
        statusNotifier_ = !icon_->geometry().isValid();
        // Before a host can ask the new item for its menu: its questions
        // wait for this event loop.
        if (statusNotifier_) ExportMenu();
    }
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
    AddItems(popup, menu);
    // The default item shows in bold.
    const QList<QAction*> actions = popup.actions();
    if (defaultPosition < static_cast<unsigned>(actions.size()))
        popup.setDefaultAction(actions[static_cast<qsizetype>(defaultPosition)]);
    // The menu's top-left corner at the pointer.
    const QAction* chosen = popup.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

void QtTrayShell::OpenWaitingMenu() {
    if (!menuWaiting_ || (FocusOnHiddenWindow() && focusWaitBound_.isActive())) return;
    menuWaiting_ = false;
    focusWaitBound_.stop();
    if (callback_) callback_(iconId_, WM_RBUTTONUP);
}

void QtTrayShell::PostNullMessage() {
    // QMenu closes cleanly by itself; nothing to nudge.
}

namespace {

const char* ReasonName(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Context:
            return "its menu asked for";
        case QSystemTrayIcon::DoubleClick:
            return "a double-click";
        case QSystemTrayIcon::Trigger:
            return "a click";
        case QSystemTrayIcon::MiddleClick:
            return "a middle click";
        default:
            return "an unknown reason";
    }
}

}  // namespace

void QtTrayShell::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    // Tells a click the tray never passed on from one the program ignored.
    qCDebug(lcDesktop, "the icon activated: %s", ReasonName(reason));
    if (!callback_) return;
    switch (reason) {
        case QSystemTrayIcon::Context:
            // A status-notifier host shows the exported menu itself.
            if (exportedMenu_) break;
            if (FocusOnHiddenWindow()) {
                menuWaiting_ = true;
                if (!focusWaitBound_.isActive()) focusWaitBound_.start();
                break;
            }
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
