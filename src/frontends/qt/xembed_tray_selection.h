#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

// Whether an XEmbed tray manager owns the system-tray selection of the
// default X screen, and a call whenever that owner comes, goes or changes.
// On a connection of its own, so that the event masks it needs leave Qt's
// untouched: a new manager announces itself to the root window (MANAGER), a
// manager that goes destroys its window.
class XEmbedTraySelection {
public:
    // Nothing when there is no X display to ask.
    static std::unique_ptr<XEmbedTraySelection> Open(std::function<void(bool)> onChange);
    ~XEmbedTraySelection();
    XEmbedTraySelection(const XEmbedTraySelection&) = delete;
    XEmbedTraySelection& operator=(const XEmbedTraySelection&) = delete;

    bool Owned() const { return owner_ != 0; }

private:
    XEmbedTraySelection(xcb_connection_t* connection, unsigned root, int screen,
                        std::function<void(bool)> onChange);
    void ReadOwner();
    void OnEvents();

    xcb_connection_t* connection_;
    unsigned root_;
    unsigned selection_;
    unsigned manager_;
    unsigned owner_ = 0;
    std::function<void(bool)> onChange_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
