// The Linux program's profile file with one hostile value at a time, read by
// its own adapter into the dialog: every value of the profile with a wrong
// kind, empty, 1 MB long, with a NUL byte, with bytes that are no UTF-8, and
// in the toolkit's encoded forms, which the program never writes (run under
// the fuzzer's limit on one allocation: tests/reliability/CMakeLists.txt).
// The dialog must come up as if that value were missing (its default) and
// with every other value as stored, and the next save must write a profile
// that reads back the same. Then a file that cannot be read at all, and one
// locked by another instance's save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "dialog_rig.h"
#include "profile_seen.h"
#include "qt_profile.h"
#include "qt_text.h"
#include "settings/profile_layout.h"

namespace names = profile_names;

namespace {

using State = ProfileSeen;

// The toolkit takes the configuration folder from the environment once per
// process: one home for every test here, set in main().
QTemporaryDir* g_home = nullptr;

class HostileProfile : public ::testing::Test {
protected:
    QString folder;
    // Each file its own name: the toolkit keeps what it read of a file
    // within the process, as a fresh start would not.
    static inline int files = 0;
    QString application;
    QString path;

    void SetUp() override {
        folder = g_home->path() + QLatin1Char('/') + ToQString(names::kRegistryRoot);
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    void NewFile() {
        application = QStringLiteral("Velkin%1").arg(++files);
        path = folder + QLatin1Char('/') + application + QStringLiteral(".conf");
    }

    void Write(const std::string& bytes) {
        NewFile();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    std::string Read() {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = file.readAll();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    // Loads the file into a fresh dialog; with `save`, the save on close
    // follows and a second fresh dialog must read back the same.
    State Load(bool save = false) {
        QtProfile profile(ToQString(names::kRegistryRoot), application);
        DialogRig rig;
        rig.Open(profile);
        State state = SeenInDialog(rig);
        if (save) {
            rig.dlg->SaveSettings();
            EXPECT_EQ(QSettings(path, QSettings::IniFormat).status(), QSettings::NoError);
            QtProfile again(ToQString(names::kRegistryRoot), application);
            DialogRig next;
            next.Open(again);
            State reread = SeenInDialog(next);
            // The placement saved is the test host's own, not the one read.
            reread.erase("placement");
            State loaded = state;
            loaded.erase("placement");
            EXPECT_EQ(reread, loaded) << "the save did not read back";
        }
        return state;
    }

    // A profile with a value of its own for every entry, written by the
    // program: a countdown stopped while it ran, counts, texts, boxes, place.
    std::string GoodProfile() {
        NewFile();
        QtProfile profile(ToQString(names::kRegistryRoot), application);
        DialogRig rig;
        rig.Open(profile);
        rig.host.SetItemText(IDC_DAYS, "1");
        rig.host.SetItemText(IDC_HOURS, "2");
        rig.host.SetItemText(IDC_MINUTES, "3");
        rig.host.SetItemText(IDC_SECONDS, "4");
        rig.host.SetItemText(IDC_RUN_PATH, "/usr/bin/true");
        rig.host.SetItemText(IDC_SOUND_PATH, "bell");
        rig.host.SetItemText(IDC_MESSAGE, "Tea is ready");
        rig.host.CheckDlgButton(IDC_ENABLE_SOUND, false);
        rig.host.CheckDlgButton(IDC_ENABLE_MSG, true);
        rig.host.CheckDlgButton(IDC_ENABLE_RUN, true);
        rig.host.CheckDlgButton(IDC_REPEAT, true);
        rig.host.placement.normalLeft = 40;
        rig.host.placement.normalTop = 60;
        rig.host.placement.normalRight = 400;
        rig.host.placement.normalBottom = 360;
        rig.host.placement.showCmd = 1;
        rig.dlg->OnStartButton();  // start
        rig.dlg->OnStartButton();  // stop
        rig.dlg->SaveSettings();
        return Read();
    }
};

// The stored form of an entry's name, and its line in the file.
std::string StoredName(std::string_view entry) {
    std::string name(entry);
    for (std::size_t at; (at = name.find(' ')) != std::string::npos;) name.replace(at, 1, "%20");
    return name;
}

std::string WithValue(const std::string& file, std::string_view entry, const std::string* value) {
    const std::string key = StoredName(entry) + "=";
    const std::size_t at = file.find("\n" + key);
    EXPECT_NE(at, std::string::npos) << key;
    const std::size_t end = file.find('\n', at + 1);
    return file.substr(0, at + 1) + (value ? key + *value + "\n" : "") + file.substr(end + 1);
}

enum class Kind { Number, Mark, Text, Bytes };

struct Entry {
    std::string_view name;
    Kind kind;
    const char* field;  // what a text entry fills in
};

constexpr Entry kEntries[] = {
    {names::kButtonMode, Kind::Number, ""},   {names::kLoadDate, Kind::Number, ""},
    {names::kHour, Kind::Number, ""},         {names::kMinute, Kind::Number, ""},
    {names::kSecond, Kind::Number, ""},       {names::kYear, Kind::Number, ""},
    {names::kMonth, Kind::Number, ""},        {names::kDay, Kind::Number, ""},
    {names::kVersion, Kind::Mark, ""},        {names::kWindowPos, Kind::Bytes, ""},
    {names::kEditDays, Kind::Number, ""},     {names::kEditHours, Kind::Number, ""},
    {names::kEditMinutes, Kind::Number, ""},  {names::kEditSeconds, Kind::Number, ""},
    {names::kRun, Kind::Text, "run"},         {names::kSound, Kind::Text, "sound"},
    {names::kMsg, Kind::Text, "message"},     {names::kEnableSound, Kind::Number, ""},
    {names::kEnableMsg, Kind::Number, ""},    {names::kEnableLink, Kind::Number, ""},
    {names::kEnableRepeat, Kind::Number, ""},
};

struct Form {
    const char* name;
    std::string value;
    bool wrongKindForText;  // a byte record: no text at all
};

std::vector<Form> FormsFor(Kind kind) {
    const std::string megabyte(1 << 20, kind == Kind::Text ? 'x' : '7');
    std::vector<Form> forms = {
        {"a byte record", "@ByteArray(\x01\x02\x03)", true},
        {"empty", "", false},
        {"1 MB long", megabyte, false},
        {"with a NUL byte",
         std::string("1\0"
                     "2",
                     3),
         false},
        {"no UTF-8", "\xff\xfe\xc0\x80", false},
    };
    if (kind != Kind::Text) forms.push_back({"a word", "seven", false});
    if (kind == Kind::Bytes) {
        forms.front() = {"a number", "12", true};
        forms[2].value = "@ByteArray(" + megabyte + ")";
    }
    // The toolkit's own decoding of these reserves room for every element a
    // list claims, recurses once a level of nesting, or reads past the end.
    std::string nested = "@Variant(";
    for (int level = 0; level < 50000; ++level) nested += R"(\0\0\0\t\0\0\0\x1)";
    nested += R"(\0\0\0\n\0\0\0\0))";
    const Form foreign[] = {
        {"a list claiming 2^31 elements", R"(@Variant(\0\0\0\t\x80\0\0\0))", true},
        {"a list claiming 624 million elements", R"(@Variant(\0\0\0\t\x25\x32\x30\x44))", true},
        {"a list nested 50,000 deep", nested, true},
        {"an unknown type id", R"(@Variant(\0\0\x30\x39\0))", true},
        {"a byte array longer than the file", R"(@Variant(\0\0\0\f\x7f\xff\xff\xff))", true},
        {"a rectangle", "@Rect(1 2 3 4)", true},
    };
    forms.insert(forms.end(), std::begin(foreign), std::end(foreign));
    return forms;
}

TEST_F(HostileProfile, OneBadValueFallsBackAloneAndTheNextSaveIsValid) {
    const std::string good = GoodProfile();
    Write(good);
    const State stored = Load();
    Write("");
    ASSERT_NE(stored, Load()) << "the good profile reads as the defaults";

    int cases = 0;
    for (const Entry& entry : kEntries) {
        Write(WithValue(good, entry.name, nullptr));
        const State missing = Load();
        for (const Form& form : FormsFor(entry.kind)) {
            SCOPED_TRACE(std::string(entry.name) + " " + form.name);
            Write(WithValue(good, entry.name, &form.value));
            State got = Load(/*save=*/true);
            ++cases;
            if (entry.kind == Kind::Text && !form.wrongKindForText) {
                // Any text is a run text, a sound or a message: taken as read.
                State want = stored;
                want.erase(entry.field);
                got.erase(entry.field);
                EXPECT_EQ(got, want);
            } else {
                EXPECT_EQ(got, missing);
            }
        }
    }
    std::printf("hostile values tried: %d over %zu entries\n", cases, std::size(kEntries));
}

TEST_F(HostileProfile, AFileThatCannotBeReadGivesTheDefaults) {
    Write("");
    const State defaults = Load();
    Write(GoodProfile());
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
    if (geteuid() == 0) {
        // Root reads any file: this load runs as an unprivileged user.
        chmod(QFile::encodeName(g_home->path()).constData(), 0755);
        chmod(QFile::encodeName(folder).constData(), 0755);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
            _exit(Load() == defaults ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "unreadable file: the load as another user ended with " << status;
    } else {
        EXPECT_EQ(Load(), defaults) << "unreadable file";
    }
    // A folder where the file should be: nothing to read, nothing written.
    NewFile();
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_EQ(Load(/*save=*/false), defaults) << "a folder in its place";
    QtProfile profile(ToQString(names::kRegistryRoot), application);
    DialogRig rig;
    rig.Open(profile);
    rig.dlg->SaveSettings();
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// Another instance in the middle of its save holds the toolkit's lock file
// for a second: the load reads the values as stored, and the save after a
// change is written, not lost.
TEST_F(HostileProfile, ALockHeldByAnotherInstanceLosesNothing) {
    Write(GoodProfile());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        QLockFile lock(path + QStringLiteral(".lock"));
        const char c = lock.tryLock(1000) ? '1' : '0';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        // What the test is about: a lock held for a second while the other
        // instance loads and saves.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        lock.unlock();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    const auto started = std::chrono::steady_clock::now();
    {
        QtProfile profile(ToQString(names::kRegistryRoot), application);
        DialogRig rig;
        rig.Open(profile);
        EXPECT_EQ(rig.dlg->m_nDays, 1) << "the load behind the lock";
        rig.host.SetItemText(IDC_DAYS, "9");
        rig.dlg->SaveSettings();
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int status = 0;
    waitpid(holder, &status, 0);
    close(ready[0]);
    close(ready[1]);
    NewFile();  // the same file under a name the toolkit has not read yet
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/Velkin%1.conf").arg(files - 1), path));
    QtProfile again(ToQString(names::kRegistryRoot), application);
    DialogRig next;
    next.Open(again);
    EXPECT_EQ(next.dlg->m_nDays, 9) << "the save beside the lock was lost";
    std::printf("load, change and save beside a lock held 1 s: %.2f s\n", took);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home(QDir(QStringLiteral("/dev/shm")).exists()
                           ? QStringLiteral("/dev/shm/velkin-hostile-XXXXXX")
                           : QDir::tempPath() + QStringLiteral("/velkin-hostile-XXXXXX"));
    if (!home.isValid()) return 2;
    g_home = &home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qputenv("TZ", "UTC");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
