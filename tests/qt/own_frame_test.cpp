// The frame a window of fixed size draws for itself where Qt would draw one
// with a maximise button and a cut caption: its buttons, its whole caption,
// the room it takes, and what its buttons do.
#include "own_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "countdown_window.h"
#include "message_box.h"
#include "qt_test_support.h"

namespace {

using Button = OwnTitleBar::Button;

// The finish's box, made as the program makes it.
std::unique_ptr<QMessageBox> WarningBox(QWidget* owner, const QString& caption) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Warning, caption, QStringLiteral("Tea is ready"), QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    return box;
}

OwnTitleBar* TitleBar(QWidget& window) {
    return window.findChild<OwnTitleBar*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

class OwnFrameTest : public QObject {
    Q_OBJECT

private slots:
    void aWindowOfFixedSizeShowsItsWholeCaptionAndNoMaximiseButton_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QList<Button>>("buttons");
        QTest::newRow("the dialog") << "dialog" << QList{Button::Minimise, Button::Close};
        QTest::newRow("the finish's box") << "Velkin" << QList{Button::Close};
        QTest::newRow("a box whose caption is longer than its text")
            << "Velkin, a caption longer than the text below it" << QList{Button::Close};
    }
    void aWindowOfFixedSizeShowsItsWholeCaptionAndNoMaximiseButton() {
        QFETCH(QString, window);
        QFETCH(QList<Button>, buttons);
        CountdownWindow dialog;
        std::unique_ptr<QMessageBox> box;
        QWidget* shown = &dialog;
        if (window != QLatin1String("dialog")) {
            box = WarningBox(&dialog, window);
            shown = box.get();
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown, WaitMs()));
        const QSize before = shown->size();
        auto* label = shown->findChild<QLabel*>();
        const QPoint labelBefore = label->pos();

        UseOwnFrame(*shown);
        QCoreApplication::processEvents();
        OwnTitleBar* bar = TitleBar(*shown);
        QVERIFY(bar);
        QVERIFY(shown->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(bar->Buttons(), buttons);

        // Still of fixed size, grown by the frame, with everything inside moved
        // down by the title.
        QCOMPARE(shown->minimumSize(), shown->maximumSize());
        QVERIFY(shown->height() >= before.height() + bar->height());
        QCOMPARE(bar->geometry(), QRect(1, 1, shown->width() - 2, bar->height()));
        if (!box) {
            QCOMPARE(shown->width(), before.width() + 2);
            QCOMPARE(label->pos(), labelBefore + QPoint(1, bar->height() + 1));
        }
        QVERIFY(label->geometry().top() > bar->geometry().bottom());

        // The caption in full, clear of the buttons.
        const QRect caption = bar->CaptionRect();
        QFont bold = bar->font();
        bold.setBold(true);
        QVERIFY(caption.width() >= QFontMetrics(bold).horizontalAdvance(shown->windowTitle()));
        QVERIFY(caption.left() >= 0);
        QVERIFY2(caption.right() < bar->ButtonRect(buttons.first()).left(),
                 qPrintable(QStringLiteral("caption %1-%2, buttons from %3, window %4 wide")
                                .arg(caption.left())
                                .arg(caption.right())
                                .arg(bar->ButtonRect(buttons.first()).left())
                                .arg(shown->width())));
        // The window itself showed again: the frame changed nothing else of it.
        QVERIFY(shown->isVisible());
    }

    void theButtonsCloseAndMinimise_data() {
        QTest::addColumn<Button>("button");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("minimised");
        QTest::newRow("close") << Button::Close << true << false;
        QTest::newRow("minimise") << Button::Minimise << false << true;
    }
    void theButtonsCloseAndMinimise() {
        QFETCH(Button, button);
        QFETCH(bool, closed);
        QFETCH(bool, minimised);
        QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        window.setWindowTitle(QStringLiteral("Varez Velkin"));
        window.setFixedSize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitMs()));
        UseOwnFrame(window);
        OwnTitleBar* bar = TitleBar(window);
        QVERIFY(bar);

        // A press on the caption or a double-click on it leaves the window as
        // it was.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->CaptionRect().center());
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowState(), Qt::WindowNoState);

        // A press that leaves the button before its release does nothing.
        const QPoint on = bar->ButtonRect(button).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, on);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->CaptionRect().center());
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());

        QTest::mouseClick(bar, Qt::LeftButton, {}, on);
        QTRY_COMPARE_WITH_TIMEOUT(!window.isVisible(), closed, WaitMs());
        QTRY_COMPARE_WITH_TIMEOUT(window.isMinimized(), minimised, WaitMs());
    }

    // A window manager's title cut "Velkin" to "..." on a box 145 px wide.
    void theFinishsBoxLeavesRoomForItsCaptionBesideAWindowManagersButtons() {
        CountdownWindow dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, WaitMs()));
        int width = 0;
        int need = 0;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            width = box->frameGeometry().width();
            QFont bold = box->font();
            bold.setBold(true);
            const QFontMetrics caption(bold);
            // A menu or icon on the left; minimise, maximise and close on the
            // right, each about a line and a half wide; the caption centred
            // between them.
            need = caption.horizontalAdvance(box->windowTitle()) + 6 * caption.height() * 3 / 2;
            box->button(QMessageBox::Ok)->click();
        });
        closer.start(10);
        ShowWarningBox(&dialog, QStringLiteral("Velkin"), QStringLiteral("Tea is ready"));
        QVERIFY(need > 0);
        QVERIFY2(width >= need,
                 qPrintable(QStringLiteral("%1 px wide, %2 needed").arg(width).arg(need)));
    }

    void elsewhereTheWindowKeepsTheFrameItHas() {
        // Not on Wayland here (the tests run offscreen, as on X11 nothing of
        // the window's frame is Qt's to draw).
        CountdownWindow dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, WaitMs()));
        const QSize size = dialog.size();
        UseOwnFrameWhereQtDrawsIt(dialog);
        QVERIFY(!TitleBar(dialog));
        QVERIFY(!(dialog.windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(dialog.size(), size);
    }
};

QTEST_MAIN(OwnFrameTest)
#include "own_frame_test.moc"
