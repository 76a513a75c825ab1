// The finish's box and the owner it is shown with: separated from an owner
// that is minimised, kept with one that was minimised and is back in use.
#include "window_attention.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTest>

#include "countdown_window.h"
#include "qt_test_support.h"

class WindowAttentionTest : public QObject {
    Q_OBJECT

private slots:
    void theBoxLeavesItsOwnerOnlyWhileTheOwnerIsMinimised_data() {
        QTest::addColumn<bool>("restored");
        QTest::newRow("still minimised") << false;
        QTest::newRow("restored and active again") << true;
    }
    void theBoxLeavesItsOwnerOnlyWhileTheOwnerIsMinimised() {
        QFETCH(bool, restored);
        // The dialog, with its many children, as the program minimises it.
        CountdownWindow dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, WaitMs()));
        ShowMinimised(dialog);
        if (restored) {
            dialog.showNormal();
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(&dialog, &activate);
        }
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Velkin"),
                        QStringLiteral("Tea is ready"), QMessageBox::Ok, &dialog);
        ShowToBeNoticed(box);
        QCOMPARE(box.parentWidget(), restored ? &dialog : nullptr);
    }
};

QTEST_MAIN(WindowAttentionTest)
#include "window_attention_test.moc"
