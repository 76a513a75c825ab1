#pragma once

#include <QFont>
#include <QRect>

// Dialog units to pixels: x units are a quarter of the font's average
// character width, y units an eighth of its height. The template's home
// platform rounds that average down to whole pixels, which with the fonts
// here leaves texts up to a twentieth short of the room they need ("Minutes:"
// ran into its field); here the average keeps its fraction.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    qreal BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }

    int X(int units) const;
    int Y(int units) const;
    // Each of the four numbers converted on its own, as controls are placed.
    QRect Rect(int x, int y, int width, int height) const;

private:
    qreal baseX_;
    int baseY_;
};

// a * b / c rounded half away from zero, the dialog manager's arithmetic.
int MulDiv(int a, int b, int c);
