#include "dialog_units.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <cmath>
#include <cstdint>

namespace {
// The average width is measured over the alphabet, not taken from the font's
// own average, which many fonts report too wide or too narrow.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kLetters = 52;
}  // namespace

int MulDiv(int a, int b, int c) {
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = (product >= 0) == (c >= 0) ? c / 2 : -c / 2;
    return static_cast<int>((product + half) / c);
}

DialogUnits::DialogUnits(const QFont& font) {
    baseX_ = QFontMetricsF(font).horizontalAdvance(QLatin1String(kAlphabet)) / kLetters;
    baseY_ = QFontMetrics(font).height();
}

int DialogUnits::X(int units) const { return static_cast<int>(std::lround(units * baseX_ / 4)); }

int DialogUnits::Y(int units) const { return MulDiv(units, baseY_, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}
