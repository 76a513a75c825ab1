#include "screen_placement.h"

#include <algorithm>
#include <limits>

namespace {

long long DistanceSquared(const QRect& a, const QRect& b) {
    const auto gap = [](int lowA, int highA, int lowB, int highB) -> long long {
        if (highA < lowB) return lowB - highA;
        if (highB < lowA) return lowA - highB;
        return 0;
    };
    const long long dx = gap(a.left(), a.right(), b.left(), b.right());
    const long long dy = gap(a.top(), a.bottom(), b.top(), b.bottom());
    return dx * dx + dy * dy;
}

}  // namespace

QRect PlaceOnScreens(const QRect& frame, const QList<QRect>& screens) {
    if (screens.isEmpty()) return frame;
    for (const QRect& screen : screens) {
        if (screen.intersects(frame)) return frame;
    }
    const QRect* nearest = &screens.front();
    long long best = std::numeric_limits<long long>::max();
    for (const QRect& screen : screens) {
        const long long d = DistanceSquared(frame, screen);
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    // Inside the screen as far as it fits, its top-left corner first.
    QRect placed = frame;
    placed.moveLeft(
        std::max(nearest->left(), std::min(frame.left(), nearest->right() + 1 - frame.width())));
    placed.moveTop(
        std::max(nearest->top(), std::min(frame.top(), nearest->bottom() + 1 - frame.height())));
    return placed;
}
