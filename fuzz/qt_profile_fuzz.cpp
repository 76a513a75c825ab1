// Any bytes as the Linux program's Velkin.conf, read by its own profile
// adapter through the start-up load; now and then the save on close follows
// and a fresh adapter must read back what was saved.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "fuzz_dialog.h"
#include "qt_profile.h"

namespace {

const QString kOrganization = QStringLiteral("Tandrel Software");
const QString kApplication = QStringLiteral("Velkin");

QString& ProfilePath() {
    static QString path;
    return path;
}

// The adapter caches parsed files by name and reparses only when size or
// time stamp change: give every input a time stamp of its own.
void WriteProfile(const std::string& bytes) {
    static std::int64_t stamp = 1'000'000'000;
    QFile file(ProfilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ++stamp;
    if (utimensat(AT_FDCWD, QFile::encodeName(ProfilePath()).constData(), times, 0) != 0)
        std::abort();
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
    WriteProfile(std::string(reinterpret_cast<const char*>(data), size));

    ProfileDialog first;
    if (first.profile.FileName() != ProfilePath()) std::abort();
    if (!save) return 0;
    first.parts.FireTimers();
    first.parts.dlg->SaveSettings();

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
