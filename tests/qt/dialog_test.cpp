// The real dialog, driven through its widgets as a user drives it: key
// clicks and mouse clicks in, the widgets' own texts, check marks and enabled
// states out.
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <memory>

#include "dialog_session.h"
#include "dialog_units.h"
#include "opened_urls.h"
#include "qt_test_support.h"
#include "resource.h"
#include "ui/dialog_template.h"

class DialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppInfo> app_;
    std::unique_ptr<DialogSession> session_;

    // A dialog as the program starts it, waited for until it shows.
    CountdownWindow& Start(const std::string& arguments = {}, bool waitShown = true) {
        session_.reset();
        app_ = std::make_unique<AppInfo>(TestAppInfo(arguments));
        session_ = std::make_unique<DialogSession>(*app_);
        session_->Open();
        if (waitShown) {
            [&] { QTRY_VERIFY_WITH_TIMEOUT(session_->Window().isVisible(), WaitMs(2000)); }();
            [&] { QVERIFY(QTest::qWaitForWindowActive(&session_->Window(), WaitMs())); }();
        }
        return session_->Window();
    }
    template <typename T>
    T* Get(int id) {
        return qobject_cast<T*>(session_->Window().Control(id));
    }
    QString Text(int id) {
        if (auto* label = Get<QLabel>(id)) return label->text();
        if (auto* edit = Get<QLineEdit>(id)) return edit->text();
        return Get<QAbstractButton>(id)->text();
    }
    // Replaces an edit's text by typing, as a user would.
    void Type(int id, const QString& text) {
        QLineEdit* edit = Get<QLineEdit>(id);
        edit->setFocus();
        // The first key replaces the whole text, as typing over a selection does.
        edit->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(edit, text);
        }
    }
    void Click(int id) { QTest::mouseClick(Get<QAbstractButton>(id), Qt::LeftButton); }

private slots:
    void init() { RemoveProfile(); }
    void cleanup() {
        session_.reset();
        app_.reset();
    }

    void firstStartIsHeldThenShowsWithTheDefaults() {
        CountdownWindow& window = Start({}, false);
        // Show requests of any origin wait for the hold.
        window.show();
        window.setVisible(true);
        QVERIFY(!window.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), WaitMs(2000));

        QCOMPARE(window.windowTitle(), QStringLiteral("Varez Velkin"));
        for (const int id : {IDC_DAYS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS})
            QCOMPARE(Text(id), "0");
        QCOMPARE(Text(IDC_SOUND_PATH), QCoreApplication::applicationDirPath() + "/alarm.wav");
        QVERIFY(Get<QCheckBox>(IDC_ENABLE_SOUND)->isChecked());
        QVERIFY(!Get<QCheckBox>(IDC_ENABLE_MSG)->isChecked());
        QVERIFY(!Get<QCheckBox>(IDC_REPEAT)->isEnabled());
        QCOMPARE(Text(IDC_START), "&Start Timer");
        QCOMPARE(Text(IDC_STATUS), "Time Remaining:");
        QCOMPARE(Text(IDC_STOP_DATE), "Stop Date:");
        const auto labels = window.findChildren<QLabel*>();
        const auto credit = std::find_if(labels.begin(), labels.end(), [](QLabel* l) {
            return l->text() == QString::fromUtf8(dialog_template::kCredit.data());
        });
        QVERIFY(credit != labels.end() && !(*credit)->isEnabled());
        QCOMPARE(window.focusWidget(), window.Control(IDC_TIME_PICKER));
        // Nothing stored yet placed it: centred on the screen.
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 2);
    }

    void minimisedStartShowsOnlyOnRestore() {
        CountdownWindow& window = Start("/m", false);
        // Once the start-up hold is over the dialog would have shown.
        QTRY_VERIFY_WITH_TIMEOUT(session_->Dialog().IsShowAllowed(), WaitMs());
        QVERIFY(!window.isVisible());
        session_->Dialog().OnTrayCallback(IDR_TRAY_MENU, WM_LBUTTONDBLCLK);
        QVERIFY(window.isVisible());
    }

    void relativeCountdownRunsPausesResumesAndFinishes() {
        Start();
        Type(IDC_SECONDS, "3");
        QVERIFY(Get<QCheckBox>(IDC_REPEAT)->isEnabled());
        Click(IDC_START);
        QCOMPARE(Text(IDC_START), "&Stop Timer");
        QVERIFY(Text(IDC_STOP_DATE).startsWith("Stop Date: "));
        QVERIFY(Text(IDC_STATUS).startsWith("Time Remaining: (00:00:0"));

        Click(IDC_START);
        QCOMPARE(Text(IDC_START), "Res&ume Timer");
        QCOMPARE(Text(IDC_STATUS), "Timer Stopped");
        Click(IDC_START);
        QCOMPARE(Text(IDC_START), "&Stop Timer");

        QTRY_COMPARE_WITH_TIMEOUT(Text(IDC_STATUS), QStringLiteral("Finished!"), WaitMs());
        QCOMPARE(Text(IDC_START), "&Start Timer");
    }

    void clearingEndsTheCountdown() {
        Start();
        Type(IDC_MINUTES, "5");
        Click(IDC_START);
        Click(IDC_CLEAR);
        QCOMPARE(Text(IDC_STATUS), "Timer Cleared");
        QCOMPARE(Text(IDC_STOP_DATE), "Stop Date:");
        QCOMPARE(Text(IDC_START), "&Start Timer");
        // Something that must not happen: a tick of the cleared countdown,
        // one a second, writing over the status.
        QTest::qWait(1200);
        QCOMPARE(Text(IDC_STATUS), "Timer Cleared");
    }

    void enterWithANonNumberShowsTheValidationMessageAndStays() {
        CountdownWindow& window = Start();
        QSignalSpy ended(&window, &CountdownWindow::runEnded);
        Type(IDC_DAYS, "abc");
        MessageBoxCloser closer(&window);
        QTest::keyClick(Get<QLineEdit>(IDC_DAYS), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(closer.Seen().size(), 1, WaitMs());
        const SeenBox box = closer.Seen().front();
        QCOMPARE(box.text, "Please enter an integer.");
        QCOMPARE(box.caption, "Velkin");
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY(box.ownedByDialog);
        QCOMPARE(box.buttons, 1);
        QVERIFY(window.isVisible());
        QCOMPARE(ended.count(), 0);
        QCOMPARE(window.focusWidget(), window.Control(IDC_DAYS));
        QCOMPARE(Get<QLineEdit>(IDC_DAYS)->selectedText(), "abc");
    }

    void enterAndEscapeEndTheRunWithoutSaving() {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            RemoveProfile();
            CountdownWindow& window = Start();
            QSignalSpy ended(&window, &CountdownWindow::runEnded);
            Type(IDC_MESSAGE, "typed");
            QTest::keyClick(Get<QLineEdit>(IDC_MESSAGE), key);
            QCOMPARE(ended.count(), 1);
            QVERIFY(!window.isVisible());
            QVERIFY2(!QFile::exists(ProfilePath()), "Enter and Escape save nothing");
        }
    }

    void enterOnAFocusedButtonClicksIt() {
        CountdownWindow& window = Start();
        QSignalSpy ended(&window, &CountdownWindow::runEnded);
        Type(IDC_MINUTES, "5");
        Get<QPushButton>(IDC_START)->setFocus();
        QTest::keyClick(Get<QPushButton>(IDC_START), Qt::Key_Return);
        QCOMPARE(Text(IDC_START), "&Stop Timer");
        QCOMPARE(ended.count(), 0);
    }

    void closeBoxHidesAndSaves() {
        CountdownWindow& window = Start();
        QSignalSpy ended(&window, &CountdownWindow::runEnded);
        Type(IDC_MESSAGE, "wake up");
        window.close();
        QVERIFY(!window.isVisible());
        QCOMPARE(ended.count(), 0);
        QSettings saved(ProfilePath(), QSettings::IniFormat);
        QCOMPARE(saved.value("Settings/Msg").toString(), "wake up");
        QCOMPARE(saved.value("Settings/Version").toString(), "1.1");
    }

    void countRuleGovernsRepeatTimer_data() {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("a number") << "5" << true;
        QTest::newRow("negative") << "-3" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("letters") << "x" << false;
    }
    void countRuleGovernsRepeatTimer() {
        QFETCH(QString, minutes);
        QFETCH(bool, enabled);
        Start();
        Type(IDC_SECONDS, "1");
        auto* repeat = Get<QCheckBox>(IDC_REPEAT);
        repeat->setChecked(true);
        Type(IDC_SECONDS, "0");
        Type(IDC_MINUTES, "1");
        QVERIFY(repeat->isEnabled());
        repeat->setChecked(true);
        // Pasted over the old count: one change, no zero on the way.
        auto* edit = Get<QLineEdit>(IDC_MINUTES);
        edit->selectAll();
        edit->insert(minutes);
        QCOMPARE(repeat->isEnabled(), enabled);
        QCOMPARE(repeat->isChecked(), enabled);
    }

    void pickerChangeClearsTheCountsAndUnsavedTexts() {
        Start();
        Type(IDC_MINUTES, "5");
        Type(IDC_MESSAGE, "not exchanged");
        auto* picker = Get<QDateTimeEdit>(IDC_TIME_PICKER);
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Up);
        for (const int id : {IDC_DAYS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS})
            QCOMPARE(Text(id), "0");
        QCOMPARE(Text(IDC_MESSAGE), "");
        QVERIFY(!Get<QCheckBox>(IDC_REPEAT)->isEnabled());
    }

    void mnemonicsReachTheirControls() {
        Start();
        auto* sound = Get<QCheckBox>(IDC_ENABLE_SOUND);
        QVERIFY(sound->isChecked());
        QTest::keyClick(&session_->Window(), Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!sound->isChecked(), WaitMs());
        QTest::keyClick(&session_->Window(), Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(Get<QCheckBox>(IDC_ENABLE_MSG)->isChecked(), WaitMs());
    }

    void tabFollowsTheTemplateOrder() {
        CountdownWindow& window = Start();
        Type(IDC_MINUTES, "1");  // "Repeat Timer" takes part only when usable
        const int order[] = {IDC_TIME_PICKER, IDC_DATE_PICKER,  IDC_DAYS,         IDC_HOURS,
                             IDC_MINUTES,     IDC_SECONDS,      IDC_ENABLE_SOUND, IDC_ENABLE_MSG,
                             IDC_ENABLE_RUN,  IDC_BROWSE_SOUND, IDC_BROWSE_RUN,   IDC_TEST,
                             IDC_RUN_PATH,    IDC_START,        IDC_CLEAR,        IDC_MESSAGE,
                             IDC_SOUND_PATH,  IDC_REPEAT,       IDC_TIME_PICKER};
        window.Control(IDC_TIME_PICKER)->setFocus();
        for (std::size_t i = 1; i < std::size(order); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget() == window.Control(order[i]),
                     qPrintable(QStringLiteral("step %1").arg(i)));
        }
    }

    void controlsSitAtTheirTemplatePlacesAndShowTheirTexts() {
        CountdownWindow& window = Start();
        const DialogUnits units(window.font());
        QCOMPARE(window.size(), QSize(units.X(252), units.Y(274)));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);

        for (const auto& c : dialog_template::kControls) {
            if (c.id == IDC_STATIC) continue;
            QCOMPARE(window.Control(c.id)->geometry(), units.Rect(c.x, c.y, c.width, c.height));
        }
        // Every caption fits its control (the indicator of a check box included).
        for (const auto& c : dialog_template::kControls) {
            if (c.kind != dialog_template::ControlKind::CheckBox &&
                c.kind != dialog_template::ControlKind::PushButton)
                continue;
            auto* button = Get<QAbstractButton>(c.id);
            const QString shown = button->text().remove('&');
            const int room =
                button->width() - (c.kind == dialog_template::ControlKind::CheckBox ? 18 : 4);
            QVERIFY2(button->fontMetrics().horizontalAdvance(shown) <= room, qPrintable(shown));
        }
        // The group boxes lie behind the controls they frame.
        QCOMPARE(window.childAt(Get<QCheckBox>(IDC_ENABLE_RUN)->geometry().center()),
                 window.Control(IDC_ENABLE_RUN));
    }

    void alertsOpenThenShowTheMessage() {
        OpenedUrls opened;
        QDesktopServices::setUrlHandler("https", &opened, "open");
        CountdownWindow& window = Start();
        Get<QCheckBox>(IDC_ENABLE_RUN)->setChecked(true);
        Get<QCheckBox>(IDC_ENABLE_MSG)->setChecked(true);
        Get<QCheckBox>(IDC_ENABLE_SOUND)->setChecked(false);
        Type(IDC_RUN_PATH, "https://example.com/a b?x=1&y='2'");
        Type(IDC_MESSAGE, "Tea is ready");
        MessageBoxCloser closer(&window);
        Click(IDC_TEST);
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(opened.urls.size(), 1);
        QCOMPARE(opened.urls.front(), QUrl::fromUserInput("https://example.com/a b?x=1&y='2'"));
        QCOMPARE(closer.Seen().size(), 1);
        QCOMPARE(closer.Seen().front().text, "Tea is ready");
        QCOMPARE(closer.Seen().front().caption, "Velkin");
    }

    void fieldsAndARunningCountdownSurviveARestart() {
        CountdownWindow& first = Start();
        first.move(first.pos() + QPoint(-100, -60));
        const QPoint placed = first.pos();
        Type(IDC_HOURS, "2");
        Type(IDC_RUN_PATH, "/tmp/some file, with \"quotes\" and ; semicolons");
        Get<QCheckBox>(IDC_ENABLE_MSG)->setChecked(true);
        Click(IDC_START);
        const QString stopDate = Text(IDC_STOP_DATE);
        first.close();  // hides and saves
        session_.reset();

        CountdownWindow& second = Start();
        QCOMPARE(Text(IDC_HOURS), "2");
        QCOMPARE(Text(IDC_RUN_PATH), "/tmp/some file, with \"quotes\" and ; semicolons");
        QVERIFY(Get<QCheckBox>(IDC_ENABLE_MSG)->isChecked());
        QCOMPARE(Text(IDC_START), "&Stop Timer");
        QCOMPARE(Text(IDC_STOP_DATE), stopDate);
        QCOMPARE(second.pos(), placed);
        QTRY_VERIFY_WITH_TIMEOUT(Text(IDC_STATUS).startsWith("Time Remaining: (01:59:"), WaitMs());
    }
};

QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
