// The QSettings profile on disk: every kind of value reads back as written,
// writes replace the file whole, and a broken or unreadable file gives the
// defaults.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <climits>

#include "qt_profile.h"
#include "qt_test_support.h"

class ProfileTest : public QObject {
    Q_OBJECT

    static QtProfile Open() { return QtProfile("Tandrel Software", "Velkin"); }

private slots:
    void init() { RemoveProfile(); }

    void livesWhereTheDesktopKeepsSettings() {
        auto profile = Open();
        profile.WriteProfileInt("Settings", "EnableSound", 1);
        QCOMPARE(profile.FileName(), ProfilePath());
        QVERIFY(QFile::exists(ProfilePath()));
    }

    void valuesReadBackAsWritten_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("commas") << "a, b, c";
        QTest::newRow("quotes and backslashes") << "C:\\x \"y\" \\\\z\\";
        QTest::newRow("ini syntax") << "[Settings]\nkey=value ; comment # too";
        QTest::newRow("at signs") << "@ByteArray(not one) @Variant(x)";
        QTest::newRow("outer blanks") << "  padded  ";
        QTest::newRow("non-ascii") << "Tee ist fertig \u00e4\u00f6\u00fc \u20ac";
    }
    void valuesReadBackAsWritten() {
        QFETCH(QString, text);
        const std::string value = text.toStdString();
        Open().WriteProfileString("Settings", "Msg", value);
        // A fresh object reads the file, not what the first one remembers.
        QCOMPARE(QString::fromStdString(Open().GetProfileString("Settings", "Msg", "default")),
                 text);
    }

    void integersAndRecordsReadBackAsWritten() {
        for (const int n : {INT_MIN, -1, 0, 1, 44, INT_MAX}) {
            Open().WriteProfileInt("StopDate", "Hour", n);
            QCOMPARE(Open().GetProfileInt("StopDate", "Hour", 7), n);
        }
        std::vector<std::uint8_t> record(44);
        for (std::size_t i = 0; i < record.size(); ++i)
            record[i] = static_cast<std::uint8_t>(i * 37 + 200);
        record[0] = 0;
        record[1] = '\\';
        record[2] = ')';
        Open().WriteProfileBinary("Settings", "WindowPos", record);
        QCOMPARE(Open().GetProfileBinary("Settings", "WindowPos"), std::optional(record));
    }

    void missingValuesGiveTheDefaults() {
        auto profile = Open();
        QCOMPARE(profile.GetProfileInt("StopDate", "ButtonMode", 1), 1);
        QCOMPARE(profile.GetProfileString("Settings", "Sound", "/x/alarm.wav"), "/x/alarm.wav");
        QVERIFY(!profile.GetProfileBinary("Settings", "WindowPos"));
        // A value of another kind is no record.
        profile.WriteProfileString("Settings", "WindowPos", "text");
        QVERIFY(!Open().GetProfileBinary("Settings", "WindowPos"));
    }

    void writesReplaceTheFileWhole() {
        Open().WriteProfileInt("Settings", "EnableMsg", 0);
        struct stat before = {};
        QCOMPARE(::stat(QFile::encodeName(ProfilePath()).constData(), &before), 0);
        Open().WriteProfileInt("Settings", "EnableMsg", 1);
        struct stat after = {};
        QCOMPARE(::stat(QFile::encodeName(ProfilePath()).constData(), &after), 0);
        // A new file renamed over the old one, never the old one rewritten
        // in place, where a crash would leave it half written.
        QVERIFY(before.st_ino != after.st_ino);
        QCOMPARE(
            QDir(QFileInfo(ProfilePath()).path()).entryList(QDir::Files).filter(".conf").size(), 1);
    }

    void aBrokenFileGivesTheDefaultsAndIsWrittenAnew() {
        QDir().mkpath(QFileInfo(ProfilePath()).path());
        QFile broken(ProfilePath());
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray("\x00\xff\xfe[[[=\n\x01garbage=\"unterminated\n", 36));
        broken.close();
        QCOMPARE(Open().GetProfileInt("StopDate", "ButtonMode", 1), 1);
        QVERIFY(Open().WriteProfileInt("StopDate", "ButtonMode", 2));
        QCOMPARE(Open().GetProfileInt("StopDate", "ButtonMode", 1), 2);
    }

    void anUnreadableProfileGivesTheDefaults() {
        // A folder where the file should be: neither readable nor writable.
        QDir().mkpath(ProfilePath());
        auto profile = Open();
        QCOMPARE(profile.GetProfileString("Settings", "Msg", "none"), "none");
        QVERIFY(!profile.WriteProfileString("Settings", "Msg", "lost"));
        QCOMPARE(profile.GetProfileInt("Settings", "EnableMsg", 0), 0);
    }
};

QTEST_MAIN(ProfileTest)
#include "profile_test.moc"
