#include "window_attention.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace {
constexpr char kMinimisedProperty[] = "velkinMinimised";
// Found by name: findChild by type needs Q_OBJECT, and without it any child
// matched, so the filter was never installed on a window with children.
constexpr char kForgetMinimisedName[] = "velkinForgetMinimised";

// Long enough for the window manager to have answered the activation.
constexpr int kAttentionDelayMs = 500;

class ActivateWhenShown : public QObject {
public:
    explicit ActivateWhenShown(QWidget& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            window_.removeEventFilter(this);
            QWidget* window = &window_;
            // Once mapped: on Wayland the activation goes through
            // xdg-activation, with the token a tray click left if any; on
            // X11 through _NET_ACTIVE_WINDOW.
            QTimer::singleShot(0, window, [window] {
                window->raise();
                window->activateWindow();
            });
            // Where the window manager refused, the taskbar or the shell
            // says the window wants attention. Ignored for the active window.
            QTimer::singleShot(kAttentionDelayMs, window,
                               [window] { QApplication::alert(window); });
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
};

class ForgetMinimised : public QObject {
public:
    explicit ForgetMinimised(QWidget& window) : QObject(&window) {
        setObjectName(QLatin1String(kForgetMinimisedName));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Not the hide an X11 window manager's minimise sends.
        const bool hidden = event->type() == QEvent::Hide && !event->spontaneous();
        if (event->type() == QEvent::WindowActivate || hidden)
            watched->setProperty(kMinimisedProperty, false);
        return false;
    }
};

bool IsMinimised(const QWidget& window) {
    return window.isMinimized() || window.property(kMinimisedProperty).toBool();
}
}  // namespace

void ShowMinimised(QWidget& window) {
    if (!window.findChild<QObject*>(QLatin1String(kForgetMinimisedName),
                                    Qt::FindDirectChildrenOnly))
        window.installEventFilter(new ForgetMinimised(window));
    window.showMinimized();
    window.setProperty(kMinimisedProperty, true);
}

void ShowToBeNoticed(QWidget& window) {
    // A window kept with a minimised owner stays hidden with it on some
    // desktops (GNOME Shell on Wayland). A Wayland client can neither bring
    // its own window back from minimised nor learn that the desktop
    // minimised it (Super+H): there a window goes on its own unless its
    // owner is the active window.
    const bool onWayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (QWidget* owner = window.parentWidget();
        owner && (IsMinimised(*owner) || (onWayland && !owner->isActiveWindow())))
        window.setParent(nullptr, window.windowFlags());
    window.installEventFilter(new ActivateWhenShown(window));
}
