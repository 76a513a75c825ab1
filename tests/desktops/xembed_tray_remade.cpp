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
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "notification_area_watch.h"
#include "test_deadline.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_window_t Parent(xcb_connection_t* connection, xcb_window_t window) {
    auto* reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t parent = reply ? reply->parent : XCB_NONE;
    std::free(reply);
    return parent;
}

// An XEmbed tray manager as the freedesktop system-tray rules have it, at
// its simplest: a manager window owning the selection, announced on the
// root, and a shown window the icons are reparented into.
class Tray {
public:
    Tray() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        selection_ = Atom(connection_, "_NET_SYSTEM_TRAY_S0");
        opcode_ = Atom(connection_, "_NET_SYSTEM_TRAY_OPCODE");
        managerAtom_ = Atom(connection_, "MANAGER");
    }
    ~Tray() { xcb_disconnect(connection_); }

    void Start() {
        manager_ = Window(1, 1);
        holder_ = Window(200, 32);
        xcb_map_window(connection_, holder_);
        xcb_set_selection_owner(connection_, manager_, selection_, XCB_CURRENT_TIME);
        xcb_client_message_event_t announce{};
        announce.response_type = XCB_CLIENT_MESSAGE;
        announce.format = 32;
        announce.window = root_;
        announce.type = managerAtom_;
        announce.data.data32[0] = XCB_CURRENT_TIME;
        announce.data.data32[1] = selection_;
        announce.data.data32[2] = manager_;
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&announce));
        xcb_flush(connection_);
    }

    // As a tray that ends: its icons back on the root, its windows gone.
    void Stop() {
        if (icon_ && Parent(connection_, icon_) == holder_)
            xcb_reparent_window(connection_, icon_, root_, 0, 0);
        xcb_destroy_window(connection_, holder_);
        xcb_destroy_window(connection_, manager_);
        icon_ = XCB_NONE;
        Sync();
    }

    // Docks what asks to be docked; the icon's window once it is in there.
    xcb_window_t Docked() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->type == opcode_ &&
                message->window == manager_ && message->data.data32[1] == 0) {
                icon_ = message->data.data32[2];
                xcb_reparent_window(connection_, icon_, holder_, 0, 0);
                xcb_map_window(connection_, icon_);
            }
            std::free(event);
        }
        xcb_flush(connection_);
        return icon_ && Parent(connection_, icon_) == holder_ ? icon_ : XCB_NONE;
    }

    xcb_window_t Manager() const { return manager_; }

private:
    xcb_window_t Window(uint16_t width, uint16_t height) {
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }

    void Sync() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t selection_, opcode_, managerAtom_;
    xcb_window_t manager_ = XCB_NONE, holder_ = XCB_NONE, icon_ = XCB_NONE;
};

bool WaitFor(const char* what, long ms, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > velkin_test::ScaledMs(ms)) {
            std::printf("FAILED: timed out waiting for %s\n", what);
            return false;
        }
        // Qt's events meanwhile, then the tray's again.
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return true;
}

}  // namespace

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
