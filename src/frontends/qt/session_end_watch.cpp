#include "session_end_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

// The self-pipe: the handler only writes a byte, which is all a signal
// handler may safely do here; the event loop reads it.
int g_signalPipe[2] = {-1, -1};
struct sigaction g_previousTerm = {};

extern "C" void OnTermSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost by a failed write.
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

SessionEndWatch::SessionEndWatch(std::function<void()> save, std::function<void()> end)
    : save_(std::move(save)), end_(std::move(end)) {
    // The save of a logout, or of a checkpoint of the session: the run goes on.
    connect(
        qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { save_(); },
        Qt::DirectConnection);
    // The session manager's order to end arrives as a quit request. Left to
    // Qt, it would first close each window: the dialog would take that for
    // its close box, and a dialog minimised for want of a tray would refuse,
    // holding the logout until the session manager gives up on the program.
    qGuiApp->installEventFilter(this);

    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { OnSignalled(); });
    struct sigaction action = {};
    action.sa_handler = OnTermSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &g_previousTerm);
}

SessionEndWatch::~SessionEndWatch() {
    qGuiApp->removeEventFilter(this);
    if (!notifier_) return;
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    delete notifier_;
    close(g_signalPipe[0]);
    close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

void SessionEndWatch::OnSignalled() {
    char bytes[16];
    while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    end_();
}

bool SessionEndWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qGuiApp && event->type() == QEvent::Quit) {
        end_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
