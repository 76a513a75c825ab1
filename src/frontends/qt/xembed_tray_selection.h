#pragma once

#include <functional>
#include <memory>
#include <set>

class QSocketNotifier;
struct xcb_connection_t;

// Whether an XEmbed tray manager owns the system-tray selection of the
// default X screen, and a call whenever that owner comes, goes or changes.
// On a connection of its own, so that the event masks it needs leave Qt's
// untouched: a new manager announces itself to the root window (MANAGER), a
// manager that goes destroys its window.
//
// It also tells the root window's structure listeners, Qt's connection among
// them, of each manager window that is gone, in a DestroyNotify of its own.
// Qt's tray icon keeps the manager's window it last found and learns of its
// end only by the window's DestroyNotify, asked for after finding it: a
// manager gone in between never tells, and Qt goes on asking that window to
// dock the icon in every new tray. Budgie's panel makes its tray three times
// within milliseconds when it starts, and a loaded machine lost the icon so.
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
    // Watches a manager's window for its end; one already gone is told now.
    void WatchManager(unsigned window);
    void TellGone(unsigned window);

    xcb_connection_t* connection_;
    unsigned root_;
    unsigned selection_;
    unsigned manager_;
    unsigned owner_ = 0;
    // The managers' windows watched and not yet gone.
    std::set<unsigned> managers_;
    std::function<void(bool)> onChange_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
