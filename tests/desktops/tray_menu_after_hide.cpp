// The icon's menu opened by a right click just after the close box hid the
// dialog. Qt still counts the hidden dialog as its focus window then, and
// on X11 waits 100 ms for a FocusIn of another of its windows before it
// deactivates the application, which closes every popup. On a loaded
// machine the menu's own FocusIn came after that, and the menu shut as soon
// as it was mapped.
//
// The test holds back the FocusIn events Qt would get while a hidden window
// is its focus window, which is what a busy machine does to the menu's; the
// menu must then still stay open until an item is chosen. Run on an X
// display of its own with no window manager and no session bus
// (xembed_tray_remade.py): the dialog takes the focus as Qt sets it.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdio>

#include "ports/window_system.h"
#include "qt_tray_shell.h"
#include "tray/tray_menu.h"
#include "xembed_test_tray.h"

namespace {

bool FocusOnHiddenWindow() {
    const QWindow* focus = QGuiApplication::focusWindow();
    return focus && !focus->isVisible();
}

// A FocusIn that reaches Qt only after Qt has given up waiting for it.
class LateFocusIn final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        return (event->response_type & 0x7F) == XCB_FOCUS_IN && FocusOnHiddenWindow();
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!app.nativeInterface<QNativeInterface::QX11Application>()) {
        std::printf("FAILED: not on X11 (%s)\n", qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    velkin_test::Tray tray;
    tray.Start();
    QWidget dialog;
    dialog.resize(200, 100);
    QPixmap picture(22, 22);
    picture.fill(Qt::darkCyan);
    QtTrayShell shell(dialog, QIcon(picture));
    shell.CreateHiddenWindow();
    NotifyIconData data;
    data.uFlags = NotifyIconData::kIcon;
    shell.NotifyIcon(TrayRequest::Add, data);
    if (!velkin_test::WaitFor("the icon in the tray", 5000,
                              [&] { return tray.Docked() != XCB_NONE; }))
        return 1;

    const TrayMenu menu = TrayPopupMenu();
    int opened = 0;
    bool answered = false;
    bool unfocused = false;
    int chosen = 0;
    shell.SetCallback([&](std::uintptr_t, std::uintptr_t mouse) {
        if (mouse != WM_RBUTTONUP) return;
        ++opened;
        // "Exit" chosen from the keyboard once the menu has the focus, which
        // it only gets if it outlived Qt's deactivation.
        QTimer choose;
        choose.setInterval(20);
        QObject::connect(&choose, &QTimer::timeout, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup || QGuiApplication::focusWindow() != popup->windowHandle()) return;
            choose.stop();
            popup->setActiveAction(popup->actions().at(1));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(popup, &enter);
        });
        // A menu that never takes the focus is closed at the deadline.
        QTimer::singleShot(velkin_test::ScaledMs(5000), &choose, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                unfocused = true;
                popup->close();
            }
        });
        choose.start();
        chosen = shell.TrackPopupMenu(menu, 0);
        answered = true;
    });

    dialog.show();
    dialog.activateWindow();
    if (!velkin_test::WaitFor("the dialog to take the focus", 5000, [&] {
            return QGuiApplication::focusWindow() == dialog.windowHandle();
        }))
        return 1;
    LateFocusIn late;
    app.installNativeEventFilter(&late);

    dialog.hide();
    emit shell.Icon()->activated(QSystemTrayIcon::Context);
    if (!velkin_test::WaitFor("the menu to close", 10000, [&] { return answered; })) return 1;
    if (opened != 1) {
        std::printf("FAILED: the right click opened the menu %d times\n", opened);
        return 1;
    }
    if (unfocused) {
        std::printf("FAILED: timed out waiting for the menu to take the focus\n");
        return 1;
    }
    if (chosen == 0) {
        std::printf("FAILED: the menu closed by itself before an item was chosen\n");
        return 1;
    }
    if (chosen != menu.items[1].command) {
        std::printf("FAILED: the menu answered %d, not Exit's %d\n", chosen, menu.items[1].command);
        return 1;
    }
    std::printf("ok: the menu opened after the dialog hid stayed open until Exit was chosen\n");
    return 0;
}
