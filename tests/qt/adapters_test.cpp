// The Linux program's parts beside the dialog's rules: the file chooser, the
// placement of a window stored off every screen (and the panels' struts
// where the window manager names no work area), the opener's lookup of a
// bare program name on PATH, and the text conversion at the Qt edge.
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "caret_blink.h"
#include "countdown_window.h"
#include "file_chooser.h"
#include "message_box.h"
#include "opened_urls.h"
#include "panel_struts.h"
#include "qt_shell.h"
#include "qt_test_support.h"
#include "qt_text.h"
#include "screen_placement.h"

class AdaptersTest : public QObject {
    Q_OBJECT

private slots:
    void messageBoxShowsTheWholeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("a reminder") << QStringLiteral("Tea is ready <b>now</b> & hot") << true;
        QString longText;
        while (longText.size() < 65536)
            longText += QStringLiteral("Tea is ready, \"quoted\" \u00fcmlaut. ");
        longText.truncate(65536);
        QTest::newRow("64 KB") << longText << false;
    }
    void messageBoxShowsTheWholeText() {
        QFETCH(QString, text);
        QFETCH(bool, selectable);
        QString shown;
        Qt::TextInteractionFlags flags;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shown = label->text();
                flags = label->textInteractionFlags();
            }
            box->accept();
        });
        ShowWarningBox(nullptr, QStringLiteral("Velkin"), text);
        QCOMPARE(shown, text);
        QCOMPARE(bool(flags & Qt::TextSelectableByMouse), selectable);
    }
    void textKeepsEveryByteAcrossTheQtEdge_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ascii") << QByteArray("Velkin");
        QTest::newRow("multi-byte") << QByteArray("Wecker \xC3\xBC \xE2\x8F\xB0");
        QTest::newRow("embedded NUL") << QByteArray("before\0after", 12);
        QTest::newRow("NUL at the end") << QByteArray("tip\0", 4);
    }
    void textKeepsEveryByteAcrossTheQtEdge() {
        QFETCH(QByteArray, bytes);
        const std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const QString shown = ToQString(text);
        QCOMPARE(shown.toUtf8(), bytes);
        QCOMPARE(ToStdString(shown), text);
    }
    void caretStopsBlinkingWhenIdleAndBlinksAgainOnAKey() {
        QStyleHints* hints = QGuiApplication::styleHints();
        const int flashTime = hints->cursorFlashTime();
        QVERIFY(flashTime > 0);
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowActive(&edit, WaitMs()));
        {
            const CaretBlinkLimit limit(std::chrono::milliseconds(100));
            QTRY_COMPARE_WITH_TIMEOUT(hints->cursorFlashTime(), 0, WaitMs());
            QTest::keyClick(&edit, Qt::Key_A);
            QCOMPARE(hints->cursorFlashTime(), flashTime);
            QTRY_COMPARE_WITH_TIMEOUT(hints->cursorFlashTime(), 0, WaitMs());
        }
        QCOMPARE(hints->cursorFlashTime(), flashTime);
    }
    void caretSpellIsTimedOnlyWhileAWindowIsActive() {
        // A program left in the tray must not wake to stop a blinking no one sees.
        QVERIFY(!QGuiApplication::focusWindow());
        const CaretBlinkLimit limit(std::chrono::seconds(10));
        QVERIFY(!limit.Timing());
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowActive(&edit, WaitMs()));
        QVERIFY(limit.Timing());
        edit.hide();
        QTRY_VERIFY_WITH_TIMEOUT(!limit.Timing(), WaitMs());
        QVERIFY(limit.Blinking());
    }

    void chooserShowsEveryFileUnderItsOneLabel() {
        QTemporaryDir dir;
        for (const char* name : {"README", "notes.txt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        FileChooser chooser(nullptr);
        chooser.setDirectory(dir.path());
        auto* types = chooser.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QCOMPARE(types->count(), 1);
        QCOMPARE(types->itemText(0), QStringLiteral("All Files (*.*)"));
        auto* model = chooser.findChild<QFileSystemModel*>();
        QVERIFY(model);
        for (const char* name : {"README", "notes.txt"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            QTRY_VERIFY_WITH_TIMEOUT(model->index(path).isValid(), WaitMs());
            QVERIFY(model->flags(model->index(path)) & Qt::ItemIsEnabled);
        }
    }

    void chooserRefusesAMissingFolderButTakesANewFile() {
        QTemporaryDir dir;
        {
            FileChooser chooser(nullptr);
            chooser.show();
            chooser.selectFile(dir.filePath(QStringLiteral("no such folder/alarm.wav")));
            MessageBoxCloser closer;
            QMetaObject::invokeMethod(&chooser, &FileChooser::accept, Qt::QueuedConnection);
            QTRY_COMPARE_WITH_TIMEOUT(closer.Seen().size(), 1, WaitMs());
            QVERIFY(closer.Seen().front().text.contains(QStringLiteral("no such folder")));
            QVERIFY(chooser.isVisible());
            QCOMPARE(chooser.result(), int(QDialog::Rejected));
        }
        FileChooser chooser(nullptr);
        chooser.show();
        chooser.selectFile(dir.filePath(QStringLiteral("new.wav")));
        chooser.accept();
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.selectedFiles().value(0), dir.filePath(QStringLiteral("new.wav")));
    }

    void placementOffEveryScreenMovesOntoTheNearest_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        const QRect size(0, 0, 300, 200);
        QTest::newRow("on a screen") << size.translated(100, 100) << size.translated(100, 100);
        QTest::newRow("partly on a screen")
            << size.translated(1800, -50) << size.translated(1800, -50);
        QTest::newRow("right of both") << size.translated(5000, 300) << size.translated(2620, 300);
        QTest::newRow("left of both") << size.translated(-900, 900) << size.translated(0, 880);
        QTest::newRow("below the second")
            << size.translated(2000, 3000) << size.translated(2000, 880);
    }
    void placementOffEveryScreenMovesOntoTheNearest() {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        // Two screens side by side, the second one shorter.
        const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1000, 1080)};
        QCOMPARE(PlaceOnScreens(frame, screens), expected);
    }

    void panelStrutsComeOffTheMonitorsTheyReach_data() {
        QTest::addColumn<QList<PanelStrut>>("struts");
        QTest::addColumn<QList<QRect>>("expected");
        // A tall monitor and a shorter one right of it, tops aligned: the
        // X screen is 2920x1080, and a strut counts from its edges.
        const QRect left(0, 0, 1920, 1080), right(1920, 0, 1000, 768);
        QTest::newRow("none") << QList<PanelStrut>{} << QList<QRect>{left, right};
        QTest::newRow("a bar along the bottom of the tall one")
            << QList<PanelStrut>{{0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 1919}}
            << QList<QRect>{QRect(0, 0, 1920, 1060), right};
        QTest::newRow("a bar along the bottom of the short one")
            << QList<PanelStrut>{{0, 0, 0, 336, 0, 0, 0, 0, 0, 0, 1920, 2919}}
            << QList<QRect>{left, QRect(1920, 0, 1000, 744)};
        QTest::newRow("a top panel across both, a dock on the left edge")
            << QList<PanelStrut>{{0, 0, 30, 0, 0, 0, 0, 0, 0, 2919, 0, 0},
                                 {48, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}}
            << QList<QRect>{QRect(48, 30, 1872, 1050), QRect(1920, 30, 1000, 738)};
        QTest::newRow("a panel on the right edge of the short one")
            << QList<PanelStrut>{{0, 40, 0, 0, 0, 0, 0, 767, 0, 0, 0, 0}}
            << QList<QRect>{left, QRect(1920, 0, 960, 768)};
        QTest::newRow("a strut that would leave nothing")
            << QList<PanelStrut>{{0, 0, 0, 1080, 0, 0, 0, 0, 0, 0, 0, 2919}}
            << QList<QRect>{left, right};
    }
    void panelStrutsComeOffTheMonitorsTheyReach() {
        QFETCH(QList<PanelStrut>, struts);
        QFETCH(QList<QRect>, expected);
        QCOMPARE(LessPanelStruts({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1000, 768)}, struts,
                                 QSize(2920, 1080)),
                 expected);
    }

    void theWindowStoredOffScreenComesBackWhollyOntoIt_data() {
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("below and right") << QPoint(5000, 4000);
        QTest::newRow("above and left") << QPoint(-4000, -3000);
    }
    void theWindowStoredOffScreenComesBackWhollyOntoIt() {
        QFETCH(QPoint, stored);
        CountdownWindow window;
        // Stored by a run whose window manager drew a thinner frame: the
        // size that has to fit is this window's own.
        window.PlaceFrame(QRect(stored, window.frameGeometry().size() - QSize(40, 40)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitMs()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("frame at %1,%2")
                                .arg(window.frameGeometry().left())
                                .arg(window.frameGeometry().top())));
    }

    void aBareProgramNameIsFoundOnPath() {
        QTemporaryDir dir;
        const QString mark = dir.filePath(QStringLiteral("ran"));
        const QString program = dir.filePath(QStringLiteral("velkin-test-program"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
        OpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &opened, "open");
        QtShell shell;
        shell.Open("velkin-test-program");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), WaitMs());
        // A name found nowhere is no program: it goes to the opener.
        shell.Open("velkin-no-such-program");
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        qputenv("PATH", path);
        QCOMPARE(opened.urls.size(), 1);
        QVERIFY(opened.urls.front().toString().contains(QStringLiteral("velkin-no-such-program")));
    }
};

QTEST_MAIN(AdaptersTest)
#include "adapters_test.moc"
