#pragma once

#include <QList>
#include <QRect>

// Where a window with this frame ends up: unchanged when it overlaps a
// screen, otherwise moved into the nearest screen (a monitor may have been
// unplugged since the place was stored). No screens: unchanged.
QRect PlaceOnScreens(const QRect& frame, const QList<QRect>& screens);
