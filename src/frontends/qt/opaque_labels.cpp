#include "opaque_labels.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <cmath>
#include <optional>

namespace {

// What the window and the widgets beneath the label draw where it stands.
QImage Behind(const QLabel& label) {
    QWidget& window = *label.parentWidget();
    const qreal ratio = window.devicePixelRatioF();
    QImage image(label.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    const QRect area = label.geometry();
    window.render(&image, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    // Children are listed bottom to top; the ones after the label cover it.
    for (QObject* child : window.children()) {
        if (child == &label) break;
        auto* below = qobject_cast<QWidget*>(child);
        if (!below || below->isWindow() || below->isHidden()) continue;
        const QRect shared = below->geometry() & area;
        if (shared.isEmpty()) continue;
        // render() puts the region's top-left corner at the offset.
        below->render(&image, shared.topLeft() - area.topLeft(),
                      QRegion(shared.translated(-below->pos())), QWidget::RenderFlags());
    }
    return image;
}

// The picture without its alpha channel, if nothing of it shows through.
std::optional<QPixmap> Opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255) return std::nullopt;
        }
    }
    return QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
}

}  // namespace

void FillWithWhatIsBehind(QLabel& label) {
    // Back to the inherited look first, so that a changed theme is sampled
    // afresh.
    label.setAutoFillBackground(false);
    label.setPalette(QPalette());
    if (!label.parentWidget()) return;
    // At a fractional scale the texture and the window round to pixels
    // differently: the frame behind a label showed a pixel off. Such labels
    // stay transparent.
    const qreal ratio = label.devicePixelRatioF();
    if (ratio != std::floor(ratio)) return;
    const std::optional<QPixmap> behind = Opaque(Behind(label));
    if (!behind || behind->isNull()) return;
    // A texture laid from the label's corner: the very pixels beneath it.
    QPalette palette = label.palette();
    palette.setBrush(label.backgroundRole(), QBrush(*behind));
    label.setPalette(palette);
    label.setAutoFillBackground(true);
}

void DrawWithoutShaping(QLabel& label) {
    QFont font = label.font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    // Only the strategy is set: family and size still follow the window's.
    label.setFont(font);
}
