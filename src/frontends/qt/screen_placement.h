#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <optional>

class QWidget;

// The available area (the screen less its panels) a frame at this place
// has to be brought into: none when it overlaps one of the areas, otherwise
// the nearest (a monitor may have been unplugged since the place was
// stored). No areas: none.
std::optional<QRect> AreaToBringInto(const QRect& frame, const QList<QRect>& areas);

// The frame moved the least that puts it inside the area, its top-left
// corner first when it is larger.
QRect KeptInside(const QRect& frame, const QRect& area);

// Where a window with this frame ends up: unchanged when it overlaps an
// area, otherwise wholly inside the nearest one.
QRect PlaceOnScreens(const QRect& frame, const QList<QRect>& areas);

// The screens' available areas, in the desktop's coordinates.
QList<QRect> AvailableAreas();

// Puts a top-level window at a stored place. Before its first show the
// window manager has not framed it yet, and it may still place the window
// its own way when it maps it; so when the place had to be brought onto a
// screen, the frame as the window manager really drew and put it is kept
// inside that screen's area for a moment after the show.
class StoredPlace final : public QObject {
public:
    explicit StoredPlace(QWidget& window);

    void Apply(const QRect& storedFrame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Keep();

    QWidget& window_;
    std::optional<QRect> area_;
    int corrections_ = 0;
    QTimer keepFor_;
};
