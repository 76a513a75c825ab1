#pragma once

#include <QFont>
#include <QRect>

#include "ui/dialog_units.h"

// The core's dialog units measured with a Qt font. The template's home
// platform rounds the average width to whole pixels, which with the fonts
// here leaves texts up to a twentieth short of the room they need ("Minutes:"
// ran into its field); here the average keeps its fraction.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    qreal BaseX() const { return base_.x; }
    int BaseY() const { return base_.y; }

    int X(int units) const { return dialog_units::ToPixelsX(units, base_); }
    int Y(int units) const { return dialog_units::ToPixelsY(units, base_); }
    QRect Rect(int x, int y, int width, int height) const;

private:
    dialog_units::BaseUnits base_;
};
