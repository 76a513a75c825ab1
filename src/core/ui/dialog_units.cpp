#include "ui/dialog_units.h"

#include <cmath>
#include <cstdint>

namespace dialog_units {

int RoundedAverageWidth(int alphabetWidth) {
    // Twice the average, truncated, then halved with rounding.
    return (alphabetWidth / (static_cast<int>(kAlphabet.size()) / 2) + 1) / 2;
}

int MulDiv(int a, int b, int c) {
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = (product >= 0) == (c >= 0) ? c / 2 : -c / 2;
    return static_cast<int>((product + half) / c);
}

int ToPixelsX(int units, const BaseUnits& base) {
    return static_cast<int>(std::lround(units * base.x / 4));
}

int ToPixelsY(int units, const BaseUnits& base) { return MulDiv(units, base.y, 8); }

PixelRect ToPixels(int x, int y, int width, int height, const BaseUnits& base) {
    return {ToPixelsX(x, base), ToPixelsY(y, base), ToPixelsX(width, base),
            ToPixelsY(height, base)};
}

}  // namespace dialog_units
