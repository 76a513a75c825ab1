#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

// Stops the text caret's blinking after a spell without user input, as
// desktops do by default: the caret stays shown, only the blinking stops,
// and the next key, click or focus change starts it again. A dialog left open
// on a countdown then wakes once a second for its tick instead of five times.
// The spell is timed only while a window of the program is active: no caret
// blinks in a hidden or inactive one, and a program left in the tray is not
// woken to stop a blinking nobody sees.
class CaretBlinkLimit : public QObject {
public:
    explicit CaretBlinkLimit(std::chrono::milliseconds idle);
    ~CaretBlinkLimit() override;
    CaretBlinkLimit(const CaretBlinkLimit&) = delete;
    CaretBlinkLimit& operator=(const CaretBlinkLimit&) = delete;

    bool Blinking() const { return !stopped_; }
    bool Timing() const { return idle_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Stop();
    void Resume();

    QTimer idle_;
    int flashTime_;
    bool stopped_ = false;
};
