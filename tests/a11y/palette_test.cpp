// The dialog under a dark and a high-contrast palette, both given at start
// and switched to while it shows (as a desktop does when its colour scheme
// changes): every label shows the palette's own background, no light patch
// left from the light palette, and every text stands out from what is
// behind it, the disabled "Repeat Timer" included.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <cmath>

#include "countdown_window.h"
#include "qt_test_support.h"
#include "resource.h"

namespace {

double Luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The contrast ratio of the web's accessibility guidelines: 1 to 21.
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette Dark() {
    QPalette p;
    const QColor window(0x2a, 0x2e, 0x32), base(0x1b, 0x1e, 0x20), text(0xfc, 0xfc, 0xfc);
    const QColor disabled(0xa0, 0xa4, 0xa8);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, QColor(0x31, 0x36, 0x3b));
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
        p.setColor(group, QPalette::HighlightedText, text);
        p.setColor(group, QPalette::Light, QColor(0x40, 0x46, 0x4c));
        p.setColor(group, QPalette::Midlight, QColor(0x36, 0x3b, 0x40));
        p.setColor(group, QPalette::Mid, QColor(0x1f, 0x22, 0x25));
        p.setColor(group, QPalette::Dark, QColor(0x14, 0x16, 0x18));
        p.setColor(group, QPalette::Shadow, QColor(0x0a, 0x0b, 0x0c));
    }
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x31, 0x36, 0x3b));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QPalette HighContrast() {
    QPalette p(Qt::white, Qt::black, Qt::white, Qt::white, Qt::white, Qt::white, Qt::white,
               Qt::black, Qt::black);
    p.setColor(QPalette::Highlight, Qt::yellow);
    p.setColor(QPalette::HighlightedText, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0xc0, 0xc0, 0xc0));
    return p;
}

struct Verdict {
    double contrast = 0;
    bool backgroundMatches = false;
    QString seen;
};

// What a control shows: its background is the colour at its top-left
// corner, which must be the colour just outside it; its text is the pixel
// that differs most from that background.
Verdict Look(const QImage& shot, const QWidget& control, qreal ratio) {
    const QRect area(control.geometry().topLeft() * ratio, control.size() * ratio);
    const QRgb background = shot.pixel(area.topLeft());
    const QRgb outside = shot.pixel(area.topLeft() - QPoint(1, 0));
    Verdict v;
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b));
    };
    v.backgroundMatches = distance(background, outside) <= 12;
    v.seen = QStringLiteral("%1 inside, %2 outside")
                 .arg(QColor(background).name(), QColor(outside).name());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            v.contrast = std::max(v.contrast, Contrast(shot.pixel(x, y), background));
    }
    return v;
}

}  // namespace

class PaletteTest : public QObject {
    Q_OBJECT

private:
    void CheckReadable(CountdownWindow& window, const char* what, bool contrast = true) {
        // A palette set while the window is shown reaches its children
        // through posted events: all of them taken in before the look.
        QCoreApplication::sendPostedEvents();
        const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = shot.devicePixelRatio();
        QStringList faults;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            const Verdict v = Look(shot, *label, ratio);
            if (!v.backgroundMatches)
                faults << QStringLiteral("%1 keeps a background of its own (%2)")
                              .arg(label->text(), v.seen);
            // The credit line is disabled on purpose and read as such.
            const double least = label->isEnabled() ? 4.5 : 3.0;
            if (contrast && v.contrast < least)
                faults << QStringLiteral("%1 has contrast %2").arg(label->text()).arg(v.contrast);
        }
        for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
            const Verdict v = Look(shot, *box, ratio);
            const double least = box->isEnabled() ? 4.5 : 3.0;
            if (contrast && v.contrast < least)
                faults << QStringLiteral("%1 has contrast %2").arg(box->text()).arg(v.contrast);
        }
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("%1: ").arg(what) + faults.join(QStringLiteral("; "))));
    }

    void ShowRunning(CountdownWindow& window) {
        // As the count rule leaves it with all counts at 0.
        window.Control(IDC_REPEAT)->setEnabled(false);
        static_cast<QLabel*>(window.Control(IDC_STATUS))
            ->setText(QStringLiteral("Time Remaining: (00:24:59) 0 Days"));
        static_cast<QLabel*>(window.Control(IDC_STOP_DATE))
            ->setText(QStringLiteral("Stop Date: Tuesday 12/22/26  (09:30:00 AM)"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitMs()));
    }

    QPalette startup_;

private slots:
    // What the desktop's colour scheme gave the program, before any test
    // sets a palette of its own.
    void initTestCase() {
        startup_ = qApp->palette();
        // Every colour counts as set: a palette with none set would put the
        // platform's default back.
        startup_.setResolveMask(~QPalette::ResolveMask(0));
    }

    void init() { qApp->setPalette(QApplication::style()->standardPalette()); }
    void cleanupTestCase() { qApp->setPalette(QApplication::style()->standardPalette()); }

    void palettes_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("dark") << Dark();
        QTest::newRow("high contrast") << HighContrast();
        if (qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == QLatin1String("qt6ct"))
            QTest::newRow("the desktop's scheme") << startup_;
    }

    void palettes() {
        QFETCH(QPalette, palette);
        if (palette.color(QPalette::Window).lightness() > 128)
            QSKIP("the desktop's scheme is not dark: is qt6ct installed?");
        {
            qApp->setPalette(palette);
            CountdownWindow window;
            ShowRunning(window);
            CheckReadable(window, "given at start");
        }
        qApp->setPalette(QApplication::style()->standardPalette());
        CountdownWindow window;
        ShowRunning(window);
        // Only the backgrounds: the light palette's faint disabled text is
        // the desktop's choice.
        CheckReadable(window, "light", false);
        qApp->setPalette(palette);
        CheckReadable(window, "switched while shown");
    }
};

QTEST_MAIN(PaletteTest)
#include "palette_test.moc"
