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
        WatchStructure(connection_, owner_);
        if (SelectionOwner(connection_, selection_) == owner_) break;
    }
    xcb_flush(connection_);
}

void XEmbedTraySelection::OnEvents() {
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const auto type = event->response_type & 0x7F;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            changed |= message->type == manager_ && message->data.data32[1] == selection_;
        } else if (type == XCB_DESTROY_NOTIFY) {
            changed |= reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == owner_;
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
    if (!changed) return;
    ReadOwner();
    onChange_(Owned());
}
