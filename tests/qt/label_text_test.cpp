// A label rewritten in place repaints only the characters that changed, and
// what it shows then is exactly what a label given the new text outright
// shows: no stale pixel beside the change, no repaint asked for elsewhere lost.
#include "label_text.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QtMath>

#include "opaque_labels.h"

namespace {

// A window holding one label drawn the way the dialog draws its status line.
struct LabelWindow {
    explicit LabelWindow(Qt::Alignment alignment, bool italic = false) {
        window.resize(320, 48);
        label = new QLabel(&window);
        label->setGeometry(8, 8, 280, 32);
        label->setAlignment(alignment | Qt::AlignVCenter);
        if (italic) {
            // Large and slanted: the ink of a letter reaches well past its advance.
            QFont font = label->font();
            font.setItalic(true);
            font.setPixelSize(26);
            label->setFont(font);
        }
        DrawWithoutShaping(*label);
        window.show();
    }
    QImage Shown() {
        const QImage all = window.screen()->grabWindow(window.winId()).toImage();
        // The picture is in device pixels; the label's place in logical ones.
        const qreal ratio = window.devicePixelRatioF();
        const QRect place = label->geometry();
        const QRect pixels(QPoint(qFloor(place.left() * ratio), qFloor(place.top() * ratio)),
                           QPoint(qCeil((place.right() + 1) * ratio) - 1,
                                  qCeil((place.bottom() + 1) * ratio) - 1));
        return all.copy(pixels).convertToFormat(QImage::Format_RGB32);
    }
    QWidget window;
    QLabel* label;
};

// The parts of the label each paint event since the last look covered.
class PaintedParts : public QObject {
public:
    explicit PaintedParts(QWidget& widget) { widget.installEventFilter(this); }
    QRegion Take() { return std::exchange(painted_, QRegion()); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted_ += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion painted_;
};

// Rides along with the alignment in the table: the label's font is slanted.
constexpr int kItalic = 0x100000;

void Settle(LabelWindow& shown) {
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

}  // namespace

class LabelTextTest : public QObject {
    Q_OBJECT

private slots:
    void rewrittenLabelShowsTheNewTextExactly_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("onlyTheChange");
        const int left = Qt::AlignLeft;
        const int italic = Qt::AlignLeft | kItalic;
        QTest::newRow("the last digit") << left << "Time Remaining: (00:59:59) 0 Days"
                                        << "Time Remaining: (00:59:58) 0 Days" << true;
        QTest::newRow("a carry through every digit") << left << "Time Remaining: (01:00:00) 0 Days"
                                                     << "Time Remaining: (00:59:59) 0 Days" << true;
        QTest::newRow("the days lose a digit") << left << "Time Remaining: (00:00:00) 10 Days"
                                               << "Time Remaining: (23:59:59) 9 Days" << true;
        QTest::newRow("narrow to wide letters") << left << "Stop Date: iiii, 1 July"
                                                << "Stop Date: WWWW, 1 July" << true;
        QTest::newRow("ink past the end") << italic << "Stop: off"
                                          << "Stop: of" << true;
        QTest::newRow("ink past the start") << italic << "Stop: jag"
                                            << "Stop: rag" << true;
        QTest::newRow("finished") << left << "Time Remaining: (00:00:01) 0 Days"
                                  << "Finished!" << false;
        QTest::newRow("from nothing") << left << ""
                                      << "Time Remaining: (00:00:01) 0 Days" << false;
        QTest::newRow("to nothing") << left << "Stopped"
                                    << "" << false;
        QTest::newRow("another script")
            << left << QString::fromUtf8("שעון 12") << QString::fromUtf8("שעון 13") << false;
        QTest::newRow("centred") << int(Qt::AlignHCenter) << "Time Remaining: (00:59:59) 0 Days"
                                 << "Time Remaining: (00:59:58) 0 Days" << false;
        QTest::newRow("right-aligned") << int(Qt::AlignRight) << "Time Remaining: (00:59:59) 0 Days"
                                       << "Time Remaining: (00:59:58) 0 Days" << false;
    }
    void rewrittenLabelShowsTheNewTextExactly() {
        QFETCH(int, alignment);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, onlyTheChange);
        const auto align = Qt::Alignment(alignment & ~kItalic);
        LabelWindow rewritten{align, bool(alignment & kItalic)};
        rewritten.label->setText(before);
        Settle(rewritten);
        PaintedParts painted(*rewritten.label);
        SetLabelText(*rewritten.label, after);
        QCoreApplication::processEvents();
        QCOMPARE(rewritten.label->text(), after);

        LabelWindow outright{align, bool(alignment & kItalic)};
        outright.label->setText(after);
        Settle(outright);
        QCOMPARE(rewritten.Shown(), outright.Shown());

        const QRegion part = painted.Take();
        QVERIFY(!part.isEmpty());
        if (onlyTheChange)
            QVERIFY2(part.boundingRect().width() < rewritten.label->width() / 2,
                     qPrintable(QStringLiteral("repainted %1 px of %2")
                                    .arg(part.boundingRect().width())
                                    .arg(rewritten.label->width())));
    }

    void aSecondOfChangesStaysExact() {
        LabelWindow rewritten(Qt::AlignLeft);
        rewritten.label->setText(QStringLiteral("Time Remaining: (01:00:05) 0 Days"));
        Settle(rewritten);
        LabelWindow outright(Qt::AlignLeft);
        Settle(outright);
        for (int left = 3605; left >= 3590; --left) {
            const QString text = QStringLiteral("Time Remaining: (%1:%2:%3) 0 Days")
                                     .arg(left / 3600, 2, 10, QChar('0'))
                                     .arg(left / 60 % 60, 2, 10, QChar('0'))
                                     .arg(left % 60, 2, 10, QChar('0'));
            SetLabelText(*rewritten.label, text);
            QCoreApplication::processEvents();
            outright.label->setText(text);
            QCoreApplication::processEvents();
            QCOMPARE(rewritten.Shown(), outright.Shown());
        }
    }

    void aRepaintAskedForElsewhereStillCoversTheWholeLabel() {
        LabelWindow rewritten(Qt::AlignLeft);
        rewritten.label->setText(QStringLiteral("Time Remaining: (00:59:59) 0 Days"));
        Settle(rewritten);
        PaintedParts painted(*rewritten.label);
        rewritten.label->update();
        SetLabelText(*rewritten.label, QStringLiteral("Time Remaining: (00:59:58) 0 Days"));
        QCoreApplication::processEvents();
        QCOMPARE(painted.Take().boundingRect(), rewritten.label->rect());
    }

    void aHiddenLabelTakesItsTextForItsNextShow() {
        LabelWindow rewritten(Qt::AlignLeft);
        rewritten.label->setText(QStringLiteral("Time Remaining: (00:59:59) 0 Days"));
        Settle(rewritten);
        rewritten.window.hide();
        SetLabelText(*rewritten.label, QStringLiteral("Time Remaining: (00:59:58) 0 Days"));
        rewritten.window.show();
        Settle(rewritten);
        LabelWindow outright(Qt::AlignLeft);
        outright.label->setText(QStringLiteral("Time Remaining: (00:59:58) 0 Days"));
        Settle(outright);
        QCOMPARE(rewritten.Shown(), outright.Shown());
    }
};

QTEST_MAIN(LabelTextTest)
#include "label_text_test.moc"
