#include "screen_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "panel_struts.h"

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

// Long enough for the window manager to frame, map and place the window.
constexpr int kKeepMs = 1500;
// A window manager that keeps pushing the window back is not fought.
constexpr int kMostCorrections = 3;

}  // namespace

std::optional<QRect> AreaToBringInto(const QRect& frame, const QList<QRect>& areas) {
    if (areas.isEmpty()) return std::nullopt;
    for (const QRect& area : areas) {
        if (area.intersects(frame)) return std::nullopt;
    }
    const QRect* nearest = &areas.front();
    long long best = std::numeric_limits<long long>::max();
    for (const QRect& area : areas) {
        const long long d = DistanceSquared(frame, area);
        if (d < best) {
            best = d;
            nearest = &area;
        }
    }
    return *nearest;
}

QRect KeptInside(const QRect& frame, const QRect& area) {
    QRect placed = frame;
    placed.moveLeft(
        std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    placed.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    return placed;
}

QRect PlaceOnScreens(const QRect& frame, const QList<QRect>& areas) {
    const auto area = AreaToBringInto(frame, areas);
    return area ? KeptInside(frame, *area) : frame;
}

QList<QRect> AvailableAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    // Where the window manager names no work area, Qt's available area is
    // the whole screen: the panels' own struts tell what they cover.
    if (const auto panels = PanelStrutsWithoutWorkArea())
        areas = LessPanelStruts(areas, panels->struts, panels->root);
    return areas;
}

StoredPlace::StoredPlace(QWidget& window) : QObject(&window), window_(window) {
    keepFor_.setSingleShot(true);
    keepFor_.setInterval(kKeepMs);
    connect(&keepFor_, &QTimer::timeout, this, [this] {
        area_.reset();
        window_.removeEventFilter(this);
    });
}

void StoredPlace::Apply(const QRect& storedFrame) {
    // The stored size is the frame some earlier window manager drew; this
    // window's own size and frame are what must fit.
    const QRect frame(storedFrame.topLeft(), window_.frameGeometry().size());
    area_ = AreaToBringInto(frame, AvailableAreas());
    window_.move(area_ ? KeptInside(frame, *area_).topLeft() : frame.topLeft());
    if (!area_) return;
    corrections_ = 0;
    window_.installEventFilter(this);
    if (window_.isVisible()) {
        Keep();
        keepFor_.start();
    }
}

bool StoredPlace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && area_) {
        const auto type = event->type();
        if (type == QEvent::Show) keepFor_.start();
        if (window_.isVisible() &&
            (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
            Keep();
        }
    }
    return QObject::eventFilter(watched, event);
}

void StoredPlace::Keep() {
    // Known once the window manager has framed the window.
    const QRect frame = window_.frameGeometry();
    const QRect inside = KeptInside(frame, *area_);
    if (inside != frame && corrections_ < kMostCorrections) {
        ++corrections_;
        window_.move(inside.topLeft());
    }
}
