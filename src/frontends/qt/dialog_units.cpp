/*
 * Measures the font once, at construction, and converts template rectangles with that stored
 * measure, so another font needs another object.
 */
#include "dialog_units.h"

#include <QFontMetrics>
#include <QFontMetricsF>

DialogUnits::DialogUnits(const QFont& font) {
    const auto alphabet = QLatin1String(dialog_units::kAlphabet.data(),
                                        static_cast<int>(dialog_units::kAlphabet.size()));
    base_.x = QFontMetricsF(font).horizontalAdvance(alphabet) /
              static_cast<qreal>(dialog_units::kAlphabet.size());
    // Unlike the average width, the height is a whole number of pixels, from the integer metrics.
    base_.y = QFontMetrics(font).height();
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    const auto r = dialog_units::ToPixels(x, y, width, height, base_);
    return QRect(r.x, r.y, r.width, r.height);
}
