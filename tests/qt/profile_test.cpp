// The QSettings profile on disk: every kind of value reads back as written,
// writes replace the file whole, and a broken or unreadable file gives the
// defaults. The file's text is the toolkit's INI syntax, read and written by
// the program's own code: what the toolkit's reader makes of a file, ours
// makes of it too, and the toolkit reads what we write; only the toolkit's
// encoded values, which the program never writes, read as missing.
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <climits>

#include "qt_profile.h"
#include "qt_profile_file.h"
#include "qt_test_support.h"

namespace {

// Each file a name of its own: the toolkit keeps what it read of a file by
// name within the process, and must never reuse for one reader what the
// other parsed.
QString FreshApplication() {
    static int files = 0;
    return QStringLiteral("Velkin-%1").arg(++files);
}

QString PathOf(const QString& application) {
    return QFileInfo(ProfilePath()).path() + QLatin1Char('/') + application +
           QStringLiteral(".conf");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A value as "type: value", a list of either kind as its items, so that a
// difference shows.
QString Described(const QVariant& v) {
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList) {
        QStringList items;
        for (const QVariant& item : v.toList()) items << Described(item);
        return QStringLiteral("list: (") + items.join(QStringLiteral(", ")) + u')';
    }
    const QString value = v.typeId() == QMetaType::QByteArray
                              ? QString::fromLatin1(v.toByteArray().toHex(' '))
                              : v.toString();
    return QString::fromLatin1(v.typeName()) + QStringLiteral(": ") + value;
}

QStringList Described(const QSettings::SettingsMap& map) {
    QStringList lines;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        lines << it.key() + QStringLiteral(" = ") + Described(it.value());
    return lines;
}

QSettings::SettingsMap OursRead(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    profile_file::Read(buffer, map);
    return map;
}

QByteArray OursWritten(const QSettings::SettingsMap& map) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    profile_file::Write(buffer, map);
    return buffer.data();
}

// Only for text free of the toolkit's encoded forms: it would decode them.
QSettings::SettingsMap ToolkitRead(const QByteArray& bytes) {
    const QString path = PathOf(FreshApplication());
    WriteFile(path, bytes);
    QSettings toolkit(path, QSettings::IniFormat);
    QSettings::SettingsMap map;
    for (const QString& key : toolkit.allKeys()) map.insert(key, toolkit.value(key));
    return map;
}

// A literal's bytes, NULs included.
template <std::size_t N>
QByteArray Bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

// The toolkit's encoded forms of values as a hand-edited or corrupted file
// can hold them; the toolkit's own decoding of the first ones reserves room
// for every element claimed, or recurses once a level.
QByteArray NestedLists(int depth) {
    QByteArray form = "@Variant(";
    for (int i = 0; i < depth; ++i) form += "\\0\\0\\0\\t\\0\\0\\0\\x1";
    return form + "\\0\\0\\0\\n\\0\\0\\0\\0)";
}

}  // namespace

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

    // Values between the program and the toolkit's own INI format, both ways:
    // profiles the toolkit wrote for the program before read the same, and
    // what the program writes is what the toolkit would read.
    void valuesPassBothWaysBetweenTheProgramAndTheToolkit_data() {
        QTest::addColumn<bool>("record");
        QTest::addColumn<QByteArray>("value");
        const auto text = [](const char* name, const QByteArray& v) {
            QTest::newRow(name) << false << v;
        };
        const auto record = [](const char* name, const QByteArray& v) {
            QTest::newRow(name) << true << v;
        };
        text("empty", "");
        text("separators", "a, b; c=d ,e");
        text("quotes and backslashes", "C:\\x \"y\" \\\\z\\");
        text("outer blanks", "  padded\t ");
        text("control characters", "tab\there\nline\r\x01\x1f\x7f end");
        text("a NUL before hex digits", Bytes("nul \0 12ab then \0"));
        text("numeric escapes written out", "\\x41 \\101 \\");
        text("ini syntax", "[Settings]\nkey=value ; not a comment\n;x");
        text("percent forms", "%20 %U0041 %");
        text("at signs", "@home");
        text("doubled at signs", "@@twice");
        text("looks encoded", "@Variant(\\0\\0\\0\\t)");
        text("looks like a record", "@ByteArray(text)");
        text("non-ASCII", "Tee ist fertig \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac \xf0\x9d\x84\x9e");
        text("64 KiB", QByteArray(65536, 'x'));
        QByteArray everyByte;
        for (int b = 0; b < 256; ++b) everyByte += char(b);
        record("every byte", everyByte);
        record("empty record", "");
        record("NUL before hex digits", Bytes("\0"
                                              "1a\0"
                                              "F\x7f"
                                              "7"));
        record("brackets and commas", ",)(;= \"\\ ");
        record("looks encoded", Bytes("@Variant(\0\0\0\t)"));
    }
    void valuesPassBothWaysBetweenTheProgramAndTheToolkit() {
        QFETCH(bool, record);
        QFETCH(QByteArray, value);
        const std::string text(value.constData(), static_cast<std::size_t>(value.size()));
        const std::vector<std::uint8_t> bytes(value.begin(), value.end());
        const QVariant expected = record ? QVariant(value) : QVariant(QString::fromUtf8(value));

        const QString ours = FreshApplication();
        QtProfile writer("Tandrel Software", ours);
        QVERIFY(record ? writer.WriteProfileBinary("Settings", "Msg", bytes)
                       : writer.WriteProfileString("Settings", "Msg", text));
        const QSettings::SettingsMap read = ToolkitRead(ReadFile(PathOf(ours)));
        QCOMPARE(read.value(QStringLiteral("Settings/Msg")), expected);

        const QString theirs = FreshApplication();
        {
            QSettings toolkit(PathOf(theirs), QSettings::IniFormat);
            toolkit.setValue(QStringLiteral("Settings/Msg"), expected);
        }
        QtProfile reader("Tandrel Software", theirs);
        if (record) {
            QCOMPARE(reader.GetProfileBinary("Settings", "Msg"), std::optional(bytes));
        } else {
            QCOMPARE(QString::fromStdString(reader.GetProfileString("Settings", "Msg", "none")),
                     expected.toString());
        }
    }

    // Files as a hand or another tool leaves them: what the toolkit's reader
    // makes of each, ours makes of it, and what we write of that reads the
    // same again to both.
    void handEditedFilesReadAsTheToolkitReadsThem_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("comments and blanks")
            << QByteArray("; a comment\n\n  [Settings]  \n  Msg = spaced out  ; said\n\tRun=x;y\n");
        QTest::newRow("quotes") << QByteArray(
            "[Settings]\nMsg=\"  kept  \"  \nRun=\"a;b=c\" after\nSound=x \"q\" y\n");
        QTest::newRow("escapes") << QByteArray(
            "[Settings]\nMsg=\\x41\\102\\t\\q\\\"\\?\\'\\x\\u2\nRun=\\x1F600 \\0777777 \\x\n");
        QTest::newRow("continued lines") << QByteArray(
            "[Settings]\nMsg=first \\\n  second\nRun=\"multi\nline\"\nSound=a\\\r\nb\n");
        QTest::newRow("CR LF and a BOM")
            << QByteArray("\xef\xbb\xbf[Settings]\r\nMsg=a\r\n\r\nRun=b\rSound=c\n\r");
        QTest::newRow("sections and escaped names") << QByteArray(
            "top=1\n[General]\nx=2\n[Set%74ings]\nMs%67=yes\nEdit%20Days=3\n[%General]\ny=4\n"
            "[a\\b]\nc\\d=5\n[%U00e4]\n%U00F6=6\n[Section] junk\nz=7\n");
        QTest::newRow("lists") << QByteArray(
            "[Settings]\nMsg=a, b ,c\nRun=\"x, y\", z\nSound=@@one, two,\nVersion=,\n"
            "WindowPos=@ByteArray(1, 2)\nEdit%20Days=@String(x), @@y, \"@ByteArray(z)\"\n");
        QTest::newRow("broken lines")
            << QByteArray("no equals here\n[Unclosed\nk=v\n[Settings]\nMsg=after\n");
        QTest::newRow("repeated keys and sections") << QByteArray(
            "[Settings]\nMsg=first\nMsg=second\n[StopDate]\nDay=1\n[settings]\nRun=other case\n"
            "[Settings]\nRun=later\n");
        QTest::newRow("the program's own forms") << QByteArray(
            "[Settings]\nMsg=@home\nRun=@String(with \\0 nul)\nSound=@@double\n"
            "WindowPos=\"@ByteArray(\\0\\x1\\xff,;\\xc3\xa4\xc3\xa4)\"\n");
        QTest::newRow("no UTF-8") << QByteArray(
            "[Sett\xffings]\nMsg=\xff\xfe ok \xc3\nRun=\xe2\x82\n");
        QTest::newRow("ends inside an escape") << QByteArray("[Settings]\nMsg=trailing  \\");
        QTest::newRow("ends inside quotes") << QByteArray("[Settings]\nMsg=\"open  ");
        QTest::newRow("empty") << QByteArray();
    }
    void handEditedFilesReadAsTheToolkitReadsThem() {
        QFETCH(QByteArray, file);
        const QSettings::SettingsMap ours = OursRead(file);
        QCOMPARE(Described(ours), Described(ToolkitRead(file)));
        const QByteArray written = OursWritten(ours);
        QCOMPARE(Described(ToolkitRead(written)), Described(ours));
        QCOMPARE(Described(OursRead(written)), Described(ours));
    }

    // Keys under a section with an empty name, which no lookup reaches: a
    // save keeps them as they are, and never turns one into the key its
    // name without the leading slash would be (here the message, which the
    // next start would have read).
    void unreachableKeysKeepTheirNames_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("section named with a backslash first")
            << QByteArray("[\\Settings]\nMsg=junk\n[Settings]\nRun=x\n");
        QTest::newRow("section without a name") << QByteArray("[]\nSettings\\Msg=junk\n");
        QTest::newRow("key named with a backslash first")
            << QByteArray("\\Settings\\Msg=junk\n[StopDate]\nDay=1\n");
    }
    void unreachableKeysKeepTheirNames() {
        QFETCH(QByteArray, file);
        const QSettings::SettingsMap ours = OursRead(file);
        QVERIFY(ours.contains(QStringLiteral("/Settings/Msg")));
        const QByteArray written = OursWritten(ours);
        QCOMPARE(Described(OursRead(written)), Described(ours));
        QCOMPARE(ToolkitRead(written).keys(), ours.keys());
    }

    // The toolkit's encoded forms, which the program never writes: in any
    // entry they read as missing, the values beside them as stored, and the
    // next save leaves none of them in the file.
    void foreignEncodedValuesReadAsMissing_data() {
        QTest::addColumn<QByteArray>("form");
        QTest::newRow("a list claiming 2^31 elements")
            << QByteArray("@Variant(\\0\\0\\0\\t\\x80\\0\\0\\0)");
        QTest::newRow("a list claiming 624 million elements")
            << QByteArray("@Variant(\\0\\0\\0\\t\\x25\\x32\\x30\\x44)");
        QTest::newRow("a list nested 50,000 deep") << NestedLists(50000);
        QTest::newRow("an unknown type id") << QByteArray("@Variant(\\0\\0\\x30\\x39\\0)");
        QTest::newRow("a byte array longer than the file")
            << QByteArray("@Variant(\\0\\0\\0\\f\\x7f\\xff\\xff\\xff)");
        QTest::newRow("a date") << QByteArray("@DateTime(\\0\\0\\0\\x10\\0)");
        QTest::newRow("a rectangle") << QByteArray("@Rect(1 2 3 4)");
        QTest::newRow("a size") << QByteArray("@Size(5 6)");
        QTest::newRow("a point") << QByteArray("@Point(7 8)");
        QTest::newRow("an invalid value") << QByteArray("@Invalid()");
        QTest::newRow("a list with an encoded item") << QByteArray("text, @Rect(1 2 3 4)");
    }
    void foreignEncodedValuesReadAsMissing() {
        QFETCH(QByteArray, form);
        const QString application = FreshApplication();
        WriteFile(PathOf(application), "[Settings]\nMsg=" + form +
                                           "\nRun=/usr/bin/true\nWindowPos=" + form +
                                           "\n[StopDate]\nHour=" + form + "\nDay=12\n");
        QtProfile profile("Tandrel Software", application);
        QCOMPARE(profile.GetProfileString("Settings", "Msg", "none"), "none");
        QCOMPARE(profile.GetProfileInt("StopDate", "Hour", 7), 7);
        QVERIFY(!profile.GetProfileBinary("Settings", "WindowPos"));
        QCOMPARE(profile.GetProfileString("Settings", "Run", "none"), "/usr/bin/true");
        QCOMPARE(profile.GetProfileInt("StopDate", "Day", 1), 12);

        QVERIFY(profile.WriteProfileInt("StopDate", "Hour", 9));
        const QByteArray saved = ReadFile(PathOf(application));
        QCOMPARE(saved,
                 QByteArray("[Settings]\nRun=/usr/bin/true\n\n[StopDate]\nDay=12\nHour=9\n"));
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
