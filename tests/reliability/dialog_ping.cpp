// How long a window's program takes to answer, measured from outside: sends
// the window manager's ping (_NET_WM_PING) to WINDOW every 5 ms for SECONDS
// and waits each time for the answer, which the toolkit gives from the
// thread that runs the dialog. Prints the pings and the longest wait.
//   velkin_dialog_ping WINDOW SECONDS
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "test_deadline.h"

namespace {

using Clock = std::chrono::steady_clock;

bool g_windowGone = false;

int OnError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow) g_windowGone = true;
    return 0;
}

// The answer to ping `serial`, or false when `until` passes first.
bool AwaitAnswer(Display* display, Atom ping, long serial, Clock::time_point until) {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == ping &&
                event.xclient.data.l[1] == serial) {
                return true;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0 || g_windowGone) return false;
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WINDOW SECONDS\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    XSetErrorHandler(OnError);
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const auto end = Clock::now() + std::chrono::duration<double>(std::atof(argv[2]));
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const Window root = DefaultRootWindow(display);
    // The answer goes to the root window, to whoever listens there for
    // structure changes (the toolkit's own event mask says which).
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);

    long serial = 0, unanswered = 0;
    double longest = 0;
    while (Clock::now() < end && !g_windowGone) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = ++serial;
        event.xclient.data.l[2] = static_cast<long>(window);
        const auto sent = Clock::now();
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        // A program that does not answer within 10 s (on an idle machine)
        // counts as frozen for that long.
        const bool answered = AwaitAnswer(
            display, ping, serial, sent + std::chrono::milliseconds(velkin_test::ScaledMs(10000)));
        if (g_windowGone) break;
        if (!answered) ++unanswered;
        const double waited =
            std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        if (waited > longest) longest = waited;
        // The pace of the pings, not a wait for anything: one every 5 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("pings %ld unanswered %ld longest_ms %.1f window_gone %d\n", serial, unanswered,
                longest, g_windowGone ? 1 : 0);
    XCloseDisplay(display);
    return 0;
}
