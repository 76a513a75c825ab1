#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// The desktop's word that the session may end or ends, in each form it takes
// on Linux: the X11 session manager's request to save, its order to end
// (which reaches the program as a quit request), and SIGTERM, which ends the
// applications of a Wayland session. Each is passed on from the event loop,
// never from the signal handler. One watch at a time.
class SessionEndWatch : public QObject {
public:
    SessionEndWatch(std::function<void()> save, std::function<void()> end);
    ~SessionEndWatch() override;
    SessionEndWatch(const SessionEndWatch&) = delete;
    SessionEndWatch& operator=(const SessionEndWatch&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSignalled();

    std::function<void()> save_;
    std::function<void()> end_;
    QSocketNotifier* notifier_ = nullptr;
};
