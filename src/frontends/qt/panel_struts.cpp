#include "panel_struts.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum : std::size_t {
    kLeft,
    kRight,
    kTop,
    kBottom,
    kLeftStart,
    kLeftEnd,
    kRightStart,
    kRightEnd,
    kTopStart,
    kTopEnd,
    kBottomStart,
    kBottomEnd
};

bool Overlaps(int start, int end, int low, int high) { return start <= high && end >= low; }

xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
    const auto cookie =
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply) atom = reply->atom;
    std::free(reply);
    return atom;
}

// The window's CARDINAL property, as many values as it holds.
std::vector<uint32_t> Cardinals(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t property) {
    std::vector<uint32_t> values;
    if (property == XCB_ATOM_NONE) return values;
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 16);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        values.assign(data, data + count);
    }
    std::free(reply);
    return values;
}

std::vector<xcb_window_t> Children(xcb_connection_t* connection, xcb_window_t window) {
    std::vector<xcb_window_t> children;
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (reply) {
        const xcb_window_t* data = xcb_query_tree_children(reply);
        children.assign(data, data + xcb_query_tree_children_length(reply));
    }
    std::free(reply);
    return children;
}

bool Viewable(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

// The window's strut: the partial form, else the old one, which spans the
// whole of each edge.
std::optional<PanelStrut> StrutOf(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_atom_t partial, xcb_atom_t whole, const QSize& root) {
    PanelStrut strut{};
    const auto values = Cardinals(connection, window, partial);
    if (values.size() >= 12) {
        std::copy_n(values.begin(), 12, strut.begin());
        return strut;
    }
    const auto old = Cardinals(connection, window, whole);
    if (old.size() < 4) return std::nullopt;
    std::copy_n(old.begin(), 4, strut.begin());
    strut[kLeftEnd] = strut[kRightEnd] = root.height() - 1;
    strut[kTopEnd] = strut[kBottomEnd] = root.width() - 1;
    return strut;
}

}  // namespace

QList<QRect> LessPanelStruts(const QList<QRect>& monitors, const QList<PanelStrut>& struts,
                             const QSize& root) {
    QList<QRect> areas;
    for (const QRect& monitor : monitors) {
        QRect area = monitor;
        for (const PanelStrut& s : struts) {
            if (s[kLeft] > monitor.left() &&
                Overlaps(s[kLeftStart], s[kLeftEnd], monitor.top(), monitor.bottom()))
                area.setLeft(std::max(area.left(), s[kLeft]));
            if (root.width() - s[kRight] <= monitor.right() && s[kRight] > 0 &&
                Overlaps(s[kRightStart], s[kRightEnd], monitor.top(), monitor.bottom()))
                area.setRight(std::min(area.right(), root.width() - s[kRight] - 1));
            if (s[kTop] > monitor.top() &&
                Overlaps(s[kTopStart], s[kTopEnd], monitor.left(), monitor.right()))
                area.setTop(std::max(area.top(), s[kTop]));
            if (root.height() - s[kBottom] <= monitor.bottom() && s[kBottom] > 0 &&
                Overlaps(s[kBottomStart], s[kBottomEnd], monitor.left(), monitor.right()))
                area.setBottom(std::min(area.bottom(), root.height() - s[kBottom] - 1));
        }
        // A strut that would leave nothing is a panel's mistake, not a wall.
        areas.append(area.isValid() ? area : monitor);
    }
    return areas;
}

std::optional<PanelStruts> PanelStrutsWithoutWorkArea() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return std::nullopt;
    if (!Cardinals(connection, screen->root, Atom(connection, "_NET_WORKAREA")).empty())
        return std::nullopt;
    const QSize native(screen->width_in_pixels, screen->height_in_pixels);
    const xcb_atom_t partial = Atom(connection, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t whole = Atom(connection, "_NET_WM_STRUT");
    PanelStruts found;
    const auto collect = [&](xcb_window_t window) {
        const auto strut = StrutOf(connection, window, partial, whole, native);
        if (strut) found.struts.append(*strut);
        return strut.has_value();
    };
    // A window manager may have put the panel into a frame of its own.
    for (const xcb_window_t top : Children(connection, screen->root)) {
        if (!Viewable(connection, top) || collect(top)) continue;
        for (const xcb_window_t child : Children(connection, top)) collect(child);
    }
    // Struts count the screen's own pixels; the program's places are
    // scaled by the screen's ratio.
    const qreal ratio = qGuiApp->primaryScreen() ? qGuiApp->primaryScreen()->devicePixelRatio() : 1;
    for (PanelStrut& strut : found.struts)
        for (int& value : strut) value = static_cast<int>(std::lround(value / ratio));
    found.root = QSize(static_cast<int>(std::lround(native.width() / ratio)),
                       static_cast<int>(std::lround(native.height() / ratio)));
    return found;
}
