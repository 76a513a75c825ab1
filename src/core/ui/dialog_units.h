#pragma once

#include <string_view>

// Dialog units to pixels, for any frontend that places the template's
// controls: a horizontal unit is a quarter of the dialog font's average
// character width, a vertical unit an eighth of its height.
namespace dialog_units {

// The average width is measured over this alphabet, not taken from the
// font's own average, which many fonts report too wide or too narrow.
inline constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct BaseUnits {
    double x;  // average character width in pixels
    int y;     // font height in pixels
};

struct PixelRect {
    int x, y, width, height;
};

// The Windows dialog manager's average: the alphabet's width over its 52
// letters, rounded to whole pixels.
int RoundedAverageWidth(int alphabetWidth);

// a * b / c rounded half away from zero, the dialog manager's arithmetic.
int MulDiv(int a, int b, int c);

int ToPixelsX(int units, const BaseUnits& base);
int ToPixelsY(int units, const BaseUnits& base);
// Each of the four numbers converted on its own, as controls are placed.
PixelRect ToPixels(int x, int y, int width, int height, const BaseUnits& base);

}  // namespace dialog_units
