#include "caret_blink.h"

#include <QApplication>
#include <QEvent>
#include <QStyleHints>
#include <QWidget>

namespace {

// The caret blinks only in the active window, and only while it is shown.
bool AWindowIsActive() {
    const QWidget* active = QApplication::activeWindow();
    return active && active->isVisible();
}

}  // namespace

CaretBlinkLimit::CaretBlinkLimit(std::chrono::milliseconds idle)
    : flashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {
    idle_.setSingleShot(true);
    // To the second is close enough, and joins the wakeups of other timers.
    idle_.setTimerType(Qt::VeryCoarseTimer);
    idle_.setInterval(idle);
    connect(&idle_, &QTimer::timeout, this, &CaretBlinkLimit::Stop);
    QCoreApplication::instance()->installEventFilter(this);
    if (AWindowIsActive()) idle_.start();
}

CaretBlinkLimit::~CaretBlinkLimit() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    Resume();
}

bool CaretBlinkLimit::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::FocusIn:
        case QEvent::WindowActivate:
            Resume();
            idle_.start();
            break;
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
        case QEvent::ApplicationDeactivate:
            // Activating another of our windows starts the spell again.
            if (!AWindowIsActive()) idle_.stop();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretBlinkLimit::Stop() {
    // A flash time of zero keeps the caret drawn without a timer; the line
    // edits follow the change at once.
    stopped_ = true;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void CaretBlinkLimit::Resume() {
    if (!stopped_) return;
    stopped_ = false;
    QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
}
