#include "xembed_tray_selection.h"

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <cstdlib>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply) atom = reply->atom;
    std::free(reply);
    return atom;
}

xcb_window_t SelectionOwner(xcb_connection_t* connection, xcb_atom_t selection) {
    const auto cookie = xcb_get_selection_owner(connection, selection);
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, cookie, nullptr);
    xcb_window_t owner = XCB_NONE;
    if (reply) owner = reply->owner;
    std::free(reply);
    return owner;
}

void WatchStructure(xcb_connection_t* connection, xcb_window_t window) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

bool Exists(xcb_connection_t* connection, xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), &error);
    std::free(error);
    std::free(reply);
    return reply != nullptr;
}

}  // namespace

std::unique_ptr<XEmbedTraySelection> XEmbedTraySelection::Open(std::function<void(bool)> onChange) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && roots.rem; ++i) xcb_screen_next(&roots);
    if (!roots.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XEmbedTraySelection>(
        new XEmbedTraySelection(connection, roots.data->root, screenNumber, std::move(onChange)));
}

XEmbedTraySelection::XEmbedTraySelection(xcb_connection_t* connection, unsigned root, int screen,
                                         std::function<void(bool)> onChange)
    : connection_(connection),
      root_(root),
      selection_(Atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screen))),
      manager_(Atom(connection, "MANAGER")),
      onChange_(std::move(onChange)) {
    WatchStructure(connection_, root_);
    ReadOwner();
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnEvents(); });
}

XEmbedTraySelection::~XEmbedTraySelection() {
    notifier_.reset();
    xcb_disconnect(connection_);
}

void XEmbedTraySelection::ReadOwner() {
    // Asked again after watching the owner's window: one that went in between
    // would never tell.
    for (;;) {
        owner_ = SelectionOwner(connection_, selection_);
        if (owner_ == XCB_NONE) break;
        WatchManager(owner_);
        if (SelectionOwner(connection_, selection_) == owner_) break;
    }
    xcb_flush(connection_);
}

void XEmbedTraySelection::WatchManager(unsigned window) {
    if (managers_.count(window)) return;
    WatchStructure(connection_, window);
    // Asked after watching it: a window that went in between never tells.
    if (Exists(connection_, window)) {
        managers_.insert(window);
    } else {
        TellGone(window);
    }
}

void XEmbedTraySelection::TellGone(unsigned window) {
    // To the root's structure listeners, as a manager's MANAGER goes: Qt's
    // tray icon among them. One that saw the window's real end has forgotten
    // it by now and passes this by. Never for a window of that number made
    // since: it would be taken for gone.
    if (Exists(connection_, window)) return;
    xcb_destroy_notify_event_t gone{};
    gone.response_type = XCB_DESTROY_NOTIFY;
    gone.event = window;
    gone.window = window;
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&gone));
}

void XEmbedTraySelection::OnEvents() {
    // The round trips below read what came meanwhile into xcb's queue, of
    // which the socket tells no more: read on until that is empty too.
    for (bool first = true;; first = false) {
        bool any = false;
        bool changed = false;
        std::set<unsigned> announced;
        std::set<unsigned> gone;
        while (xcb_generic_event_t* event = first ? xcb_poll_for_event(connection_)
                                                  : xcb_poll_for_queued_event(connection_)) {
            any = true;
            const auto type = event->response_type & 0x7F;
            // What this connection told others comes back to it too.
            const bool told = event->response_type & 0x80;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == manager_ && message->data.data32[1] == selection_) {
                    changed = true;
                    announced.insert(message->data.data32[2]);
                }
            } else if (type == XCB_DESTROY_NOTIFY && !told) {
                const auto window = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
                changed |= window == owner_;
                if (managers_.erase(window)) gone.insert(window);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection_)) {
            // The display went away: no tray there any more, and nothing to watch.
            notifier_->setEnabled(false);
            owner_ = XCB_NONE;
            onChange_(false);
            return;
        }
        if (!any && !first) return;
        for (unsigned window : announced) WatchManager(window);
        for (unsigned window : gone) TellGone(window);
        xcb_flush(connection_);
        if (!changed) continue;
        ReadOwner();
        onChange_(Owned());
    }
}
