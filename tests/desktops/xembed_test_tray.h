// A tray of a test's own for Qt's XEmbed icon, on an X connection of its
// own: the icon docks in it as in a panel's tray. And the wait of the test
// programs that use it, which runs Qt's events while it polls.
#pragma once

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "test_deadline.h"

namespace velkin_test {

inline xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

inline xcb_window_t Parent(xcb_connection_t* connection, xcb_window_t window) {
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

// Whether `done` came true within MS milliseconds on an idle machine; says
// what it timed out waiting for otherwise.
inline bool WaitFor(const char* what, long ms, const std::function<bool()>& done) {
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

}  // namespace velkin_test
