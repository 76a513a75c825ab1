#include "program_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <array>

// The pictures are compiled into the static frontend library, whose resource
// registration no one references: without this the linker drops it and the
// window and tray icons come out blank. Must stand outside any namespace.
static void RegisterProgramResources() { Q_INIT_RESOURCE(velkin); }

namespace {

constexpr std::array kSizes{16, 20, 24, 32, 40, 48, 64, 128, 256};

// The smallest picture that covers the size, else the largest.
int PictureFor(const QSize& size) {
    const int wanted = qMax(size.width(), size.height());
    for (const int side : kSizes) {
        if (side >= wanted) return side;
    }
    return kSizes.back();
}

// Read as PNG by name: left to guess, the reader would load every image
// plugin there is (SVG, GIF, JPEG, ICO) to ask each whether it reads PNG.
QImage Picture(int side) {
    QImageReader reader(QStringLiteral(":/velkin/velkin-%1.png").arg(side), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

class ProgramIconEngine final : public QIconEngine {
public:
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = qMin(PictureFor(size), qMin(size.width(), size.height()));
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize shown = actualSize(size, mode, state);
        if (shown.isEmpty()) return {};
        QImage picture = Picture(PictureFor(size));
        if (picture.size() != shown)
            picture = picture.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmap result = QPixmap::fromImage(std::move(picture));
        if (mode == QIcon::Normal || mode == QIcon::Active) return result;
        // Greyed as Qt greys any icon, where a style can say how.
        if (QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance())
                                ? QApplication::style()
                                : nullptr) {
            QStyleOption option;
            return style->generatedIconPixmap(mode, result, &option);
        }
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        // Centred in the rectangle, at its own size.
        const QSize shown = picture.size() / ratio;
        const QPoint corner = rect.topLeft() + QPoint((rect.width() - shown.width()) / 2,
                                                      (rect.height() - shown.height()) / 2);
        painter->drawPixmap(corner, picture);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : kSizes) sizes.append(QSize(side, side));
        return sizes;
    }

    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("velkin"); }
    QIconEngine* clone() const override { return new ProgramIconEngine; }
};

}  // namespace

QIcon ProgramIcon() {
    RegisterProgramResources();
    return QIcon(new ProgramIconEngine);
}
