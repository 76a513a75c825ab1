#pragma once

#include <QFont>
#include <QRect>

// Dialog units to pixels, the way the dialog manager of the template's home
// platform does it: x units are a quarter of the font's average character
// width, y units an eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }

    int X(int units) const;
    int Y(int units) const;
    // Each of the four numbers converted on its own, as controls are placed.
    QRect Rect(int x, int y, int width, int height) const;

private:
    int baseX_;
    int baseY_;
};

// a * b / c rounded half away from zero, the dialog manager's arithmetic.
int MulDiv(int a, int b, int c);
