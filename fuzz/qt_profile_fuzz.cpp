// Any bytes as the Linux program's Velkin.conf, read by its own profile
// adapter through the start-up load; now and then the save on close follows,
// a fresh adapter must read back what was saved, and the toolkit's own INI
// reader must read the saved file as the program does.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "fuzz_dialog.h"
#include "qt_profile.h"
#include "qt_profile_file.h"

namespace {

const QString kOrganization = QStringLiteral("Tandrel Software");
const QString kApplication = QStringLiteral("Velkin");

QString& ProfilePath() {
    static QString path;
    return path;
}

// The toolkit caches parsed files by name and reparses only when size or
// time stamp change: give every file written a time stamp of its own.
void WriteFile(const QString& path, const QByteArray& bytes) {
    static std::int64_t stamp = 1'000'000'000;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(bytes);
    file.close();
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ++stamp;
    if (utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0) std::abort();
}

// A key the toolkit's lookups reach: its lookups drop empty parts.
bool Reachable(const QString& key) {
    return !key.isEmpty() && !key.startsWith(u'/') && !key.endsWith(u'/') &&
           !key.contains(QStringLiteral("//"));
}

// The saved file, which holds no encoded value but the program's own, read
// by the toolkit's own INI reader (in a file of its own: the toolkit would
// share what it parsed with the program's reader under the same name) and
// by the program's.
void ToolkitReadsTheSaveAsWeDo() {
    QFile saved(ProfilePath());
    if (!saved.open(QIODevice::ReadOnly)) std::abort();
    const QByteArray bytes = saved.readAll();
    const QString copy = ProfilePath() + QStringLiteral(".toolkit.ini");
    WriteFile(copy, bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap ours;
    profile_file::Read(buffer, ours);
    QSettings toolkit(copy, QSettings::IniFormat);
    for (auto it = ours.cbegin(); it != ours.cend(); ++it) {
        if (Reachable(it.key()) && toolkit.value(it.key()) != it.value()) std::abort();
    }
    for (const QString& key : toolkit.allKeys()) {
        if (Reachable(key) && !ours.contains(key)) std::abort();
    }
}

// The adapter outlives the dialog that reads and writes through it.
struct ProfileDialog {
    QtProfile profile{kOrganization, kApplication};
    FuzzDialog parts;

    ProfileDialog() { parts.Open(profile); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In memory when possible: every save syncs the file to disk.
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir home(base + QStringLiteral("/velkin-fuzz-XXXXXX"));
    if (!home.isValid()) std::abort();
    setenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()).constData(), 1);
    setenv("TZ", "UTC", 1);
    QDir(home.path()).mkpath(kOrganization);
    ProfilePath() = home.path() + QLatin1Char('/') + kOrganization + QLatin1Char('/') +
                    kApplication + QStringLiteral(".conf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks whether the save runs too (one input in eight):
    // every save rewrites the file once per value.
    const bool save = size > 0 && (data[0] & 7) == 0;
    WriteFile(ProfilePath(),
              QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    ProfileDialog first;
    if (first.profile.FileName() != ProfilePath()) std::abort();
    if (!save) return 0;
    first.parts.FireTimers();
    first.parts.dlg->SaveSettings();
    ToolkitReadsTheSaveAsWeDo();

    ProfileDialog next;
    const CCountdownDlg& a = *first.parts.dlg;
    const CCountdownDlg& b = *next.parts.dlg;
    if (a.m_nDays != b.m_nDays || a.m_nHours != b.m_nHours || a.m_nMinutes != b.m_nMinutes ||
        a.m_nSeconds != b.m_nSeconds || a.m_nButtonMode != b.m_nButtonMode) {
        std::abort();
    }
    if (a.m_strMessage != b.m_strMessage || a.m_strRun != b.m_strRun ||
        a.m_strSound != b.m_strSound) {
        std::abort();
    }
    return 0;
}
