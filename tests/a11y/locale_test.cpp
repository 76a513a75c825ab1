// The dialog under the locale ctest gives it (LANG and LC_ALL, with the
// locales built by make-locales.sh): the pickers show the locale's own time
// and date forms, a time typed or stepped in them arms exactly that stop
// time, and the profile is the same text whatever the locale.
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "countdown/countdown_texts.h"
#include "countdown/ole_date_time.h"
#include "dialog_session.h"
#include "qt_test_support.h"
#include "resource.h"

namespace {

// What each locale shows for 22 December 2026, 15:04:05.
struct LocaleForms {
    const char* name;
    const char* time;
    const char* date;
};
constexpr LocaleForms kForms[] = {
    {"de_DE", "15:04:05", "22.12.26"},
    {"en_US", "3:04:05\u202fPM", "12/22/26"},
    {"ja_JP", "15時04分05秒", "2026/12/22"},
};

const LocaleForms* FormsOfThisLocale() {
    for (const LocaleForms& f : kForms) {
        if (QLocale().name() == QLatin1String(f.name)) return &f;
    }
    return nullptr;
}

// Spaces of any width read the same: CLDR puts a narrow one before AM/PM.
QString Spaced(QString text) {
    for (QChar& c : text) {
        if (c.isSpace()) c = u' ';
    }
    return text;
}

QString StopDateText(const QDateTime& t) {
    const COleDateTime stop(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                            t.time().minute(), t.time().second());
    return QString::fromStdString(stop.Format(countdown_texts::kStopDateFormat));
}

}  // namespace

class LocaleTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppInfo> app_;
    std::unique_ptr<DialogSession> session_;

    CountdownWindow& Start() {
        session_.reset();
        app_ = std::make_unique<AppInfo>(TestAppInfo());
        session_ = std::make_unique<DialogSession>(*app_);
        session_->Open();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(session_->Window().isVisible(), WaitMs(2000)); }();
        return session_->Window();
    }
    QDateTimeEdit* Picker(int id) {
        return qobject_cast<QDateTimeEdit*>(session_->Window().Control(id));
    }
    QString Text(int id) { return qobject_cast<QLabel*>(session_->Window().Control(id))->text(); }
    // Types a value into a picker as a user does: the first section
    // selected, then its digits section by section, each full section moving
    // on to the next, and the locale's text for the half of the day.
    void TypeInto(QDateTimeEdit* picker, const QDateTime& value) {
        picker->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(picker->hasFocus(), WaitMs());
        picker->setSelectedSection(picker->sectionAt(0));
        const bool twelveHours =
            picker->displayFormat().contains(QLatin1String("ap"), Qt::CaseInsensitive);
        const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
        QString keys;
        for (int i = 0; i < picker->sectionCount(); ++i) {
            const QTime t = value.time();
            const QDate d = value.date();
            switch (picker->sectionAt(i)) {
                case QDateTimeEdit::HourSection:
                    keys += two(twelveHours ? (t.hour() + 11) % 12 + 1 : t.hour());
                    break;
                case QDateTimeEdit::MinuteSection:
                    keys += two(t.minute());
                    break;
                case QDateTimeEdit::SecondSection:
                    keys += two(t.second());
                    break;
                case QDateTimeEdit::AmPmSection:
                    keys += t.hour() < 12 ? picker->locale().amText() : picker->locale().pmText();
                    break;
                case QDateTimeEdit::DaySection:
                    keys += two(d.day());
                    break;
                case QDateTimeEdit::MonthSection:
                    keys += two(d.month());
                    break;
                case QDateTimeEdit::YearSection:
                    keys += picker->sectionText(QDateTimeEdit::YearSection).size() == 4
                                ? QString::number(d.year())
                                : two(d.year() % 100);
                    break;
                default:
                    break;
            }
        }
        QTest::keyClicks(picker, keys);
    }

private slots:
    void initTestCase() {
        QVERIFY2(FormsOfThisLocale(),
                 qPrintable(QStringLiteral("no forms for locale %1 (LANG=%2): was it built?")
                                .arg(QLocale().name(), qEnvironmentVariable("LANG"))));
    }
    void init() { RemoveProfile(); }
    void cleanup() {
        session_.reset();
        app_.reset();
    }

    void pickersShowTheLocalesForms() {
        Start();
        const LocaleForms& forms = *FormsOfThisLocale();
        const QDateTime sample(QDate(2026, 12, 22), QTime(15, 4, 5));
        for (const int id : {IDC_TIME_PICKER, IDC_DATE_PICKER}) Picker(id)->setDateTime(sample);
        QCOMPARE(Spaced(Picker(IDC_TIME_PICKER)->text()), Spaced(QString::fromUtf8(forms.time)));
        QCOMPARE(Picker(IDC_DATE_PICKER)->text(), QString::fromUtf8(forms.date));
    }

    void typedTimeArmsThatStopTime() {
        Start();
        // Tomorrow, so that the stop time lies ahead whatever the hour now.
        const QDateTime wanted(QDate::currentDate().addDays(1), QTime(17, 45, 30));
        TypeInto(Picker(IDC_TIME_PICKER), wanted);
        TypeInto(Picker(IDC_DATE_PICKER), wanted);
        QCOMPARE(Picker(IDC_TIME_PICKER)->time().toString(Qt::ISODate),
                 wanted.time().toString(Qt::ISODate));
        QCOMPARE(Picker(IDC_DATE_PICKER)->date(), wanted.date());

        QTest::mouseClick(session_->Window().Control(IDC_START), Qt::LeftButton);
        // The stop-date line keeps its one form, the "C" locale's.
        QCOMPARE(Text(IDC_STOP_DATE), StopDateText(wanted));
    }

    void steppedTimeArmsThatStopTime() {
        Start();
        QDateTimeEdit* time = Picker(IDC_TIME_PICKER);
        time->setDateTime(QDateTime(QDate::currentDate(), QTime(10, 20, 30)));
        Picker(IDC_DATE_PICKER)->setDate(QDate::currentDate().addDays(1));
        time->setFocus();
        time->setCurrentSectionIndex(0);
        QTest::keyClick(time, Qt::Key_Up);
        QCOMPARE(time->time().toString(Qt::ISODate), QStringLiteral("11:20:30"));
        QTest::mouseClick(session_->Window().Control(IDC_START), Qt::LeftButton);
        QCOMPARE(Text(IDC_STOP_DATE),
                 StopDateText(QDateTime(QDate::currentDate().addDays(1), QTime(11, 20, 30))));
    }

    void profileIsTheSameTextInEveryLocale() {
        // Written as the program writes it; every locale must read it alike
        // and write it back alike.
        const QByteArray stored =
            "[Settings]\n"
            "Edit%20Days=0\nEdit%20Hours=1\nEdit%20Minutes=1234\nEdit%20Seconds=5\n"
            "EnableLink=0\nEnableMsg=1\nEnableRepeat=0\nEnableSound=0\n"
            "Msg=\"Tee ist fertig, 3,5 Min. \xe2\x80\x94 \xe8\x8c\xb6\"\n"
            "Run=\nSound=/tmp/a.wav\nVersion=1.1\n"
            "\n[StopDate]\n"
            "ButtonMode=1\nDay=31\nHour=0\nLoadDate=1\nMinute=0\nMonth=12\nSecond=0\nYear=2008\n";
        QDir().mkpath(QFileInfo(ProfilePath()).path());
        {
            QFile file(ProfilePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stored);
        }
        Start();
        const auto edit = [&](int id) {
            return qobject_cast<QLineEdit*>(session_->Window().Control(id))->text();
        };
        QCOMPARE(edit(IDC_MINUTES), QStringLiteral("1234"));
        QCOMPARE(edit(IDC_MESSAGE), QString::fromUtf8("Tee ist fertig, 3,5 Min. — 茶"));
        QCOMPARE(Text(IDC_STOP_DATE),
                 QStringLiteral("Stop Date: Wednesday 12/31/08  (12:00:00 AM)"));

        session_->Dialog().OnTrayExit();
        session_.reset();
        QFile file(ProfilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        for (const char* line : {"Edit%20Minutes=1234\n", "Edit%20Hours=1\n", "Year=2008\n",
                                 "Msg=\"Tee ist fertig, 3,5 Min. \xe2\x80\x94 \xe8\x8c\xb6\"\n"}) {
            QVERIFY2(written.contains(line), qPrintable(QStringLiteral("no %1 in:\n%2")
                                                            .arg(QString::fromUtf8(line).trimmed(),
                                                                 QString::fromUtf8(written))));
        }
    }
};

QTEST_MAIN(LocaleTest)
#include "locale_test.moc"
