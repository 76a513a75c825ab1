// The icon back in an XEmbed tray whose manager window went while Qt was
// not watching it: Budgie's panel makes its tray three times within
// milliseconds, and Qt's tray icon, which keeps the manager window it last
// found and asks for its DestroyNotify only after finding it, missed one's
// end on a loaded machine and asked the dead window to dock the icon in
// every tray after it.
//
// A tray of the test's own, on a connection of its own, takes the icon; the
// test then takes back Qt's watch on the manager window (the state Qt is
// left in when the window went before the watch), and the tray ends and
// comes back with another window. The icon must dock in the new one.
// Run on an X display of its own with no session bus (xembed_tray_remade.py).
#include <xcb/xcb.h>

#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <cstdio>
#include <cstdlib>

#include "notification_area_watch.h"
#include "xembed_test_tray.h"

using velkin_test::Tray;
using velkin_test::WaitFor;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::printf("FAILED: not on X11 (%s)\n", qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    Tray tray;
    tray.Start();
    // What the program watches the trays with, as it runs.
    NotificationAreaWatch watch;
    QPixmap picture(22, 22);
    picture.fill(Qt::darkCyan);
    QSystemTrayIcon icon{QIcon(picture)};
    icon.show();
    if (!WaitFor("the icon in the tray", 5000, [&] { return tray.Docked() != XCB_NONE; })) return 1;

    // Qt's watch on the manager window taken back, on Qt's own connection.
    xcb_connection_t* qt = x11->connection();
    const uint32_t nothing = 0;
    xcb_change_window_attributes(qt, tray.Manager(), XCB_CW_EVENT_MASK, &nothing);
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));

    tray.Stop();
    tray.Start();
    if (!WaitFor("the icon in the tray started again", 5000,
                 [&] { return tray.Docked() != XCB_NONE; }))
        return 1;
    std::printf("ok: the icon docked in the tray started again\n");
    return 0;
}
