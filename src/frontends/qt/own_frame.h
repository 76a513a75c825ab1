#pragma once

#include <QWidget>
#include <optional>

// Where the window system leaves the frames to the program (a Wayland
// compositor without server-side decorations, GNOME's for one), Qt draws
// them itself, and its frame heeds neither the window's flags nor its fixed
// size: Qt 6.4's always has minimise, maximise and close; the one Qt 6.8
// draws on GNOME has the buttons the desktop's layout names (read through
// the desktop portal; none at all without one), maximise included where the
// user asked for it. Either cuts the title to the room its buttons leave
// (the message box's "Velkin" went altogether). A window of fixed size
// shown there gets a frame of its own instead: its whole caption, a close
// button, a minimise button when its flags ask for one, no maximise button,
// and a title that only moves the window (a double-click on it does
// nothing). Anywhere else the window keeps the frame it has.
//
// Call right after each show: only a shown window knows who draws its frame,
// and the switch is made before its first picture reaches the screen.
void UseOwnFrameWhereQtDrawsIt(QWidget& window);

// A window manager centres a caption between its buttons and cuts what does
// not fit ("Velkin" came out as "..." on a box 145 px wide): a window with a
// layout is made wide enough for its whole caption and three buttons on
// either side of it. Call before the window is shown.
void LeaveRoomForCaption(QWidget& window);

// Gives the window the frame of its own now, wherever it is shown (the
// widget tests use this directly).
void UseOwnFrame(QWidget& window);

// The title bar of a window's own frame, a direct child of the window.
class OwnTitleBar : public QWidget {
    Q_OBJECT
public:
    enum class Button { Minimise, Close };
    Q_ENUM(Button)

    explicit OwnTitleBar(QWidget& window);

    // The buttons it shows, left to right.
    const QList<Button>& Buttons() const { return buttons_; }
    QRect ButtonRect(Button button) const;
    // Where the caption is drawn: never narrower than the caption itself.
    QRect CaptionRect() const;
    // The room the caption and buttons need.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

    // The frame's line around the window, inside its edge.
    static constexpr int kBorder = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int ButtonSize() const;
    QFont CaptionFont() const;
    void PaintBorder();

    QWidget& window_;
    QList<Button> buttons_;
    std::optional<Button> pressed_;
};
