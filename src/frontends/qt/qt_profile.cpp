#include "qt_profile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "qt_profile_file.h"
#include "qt_text.h"

namespace {

QString Key(std::string_view section, std::string_view entry) {
    return ToQString(section) + QLatin1Char('/') + ToQString(entry);
}

QByteArray LockHolder(const QString& lockPath) {
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly)) return "missing";
    return file.readLine().trimmed();
}

// A save killed halfway can leave the toolkit's lock file behind, and the
// toolkit then waits until that file is 30 s old, with the dialog frozen: when
// the file is empty (killed between creating and filling it), or when the
// process number in it has since been reused by one of our own threads. No
// live holder leaves either behind: a holder fills the file at once, and our
// one user-interface thread holds no lock between saves. So such a file goes.
void RemoveLockLeftByACrash(const QString& profilePath) {
    const QString lockPath = profilePath + QStringLiteral(".lock");
    QByteArray holder = LockHolder(lockPath);
    if (holder.isEmpty()) {
        QThread::msleep(50);  // give a holder that has just created it the time to fill it
        holder = LockHolder(lockPath);
    }
    bool stale = holder.isEmpty();
    bool isNumber = false;
    const qint64 pid = holder.toLongLong(&isNumber);
    if (isNumber && pid > 0) {
        stale = QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(pid));
    }
    if (stale) QFile::remove(lockPath);
}

// The toolkit's native format on Linux, the same files, read and written by
// the program's own code (qt_profile_file.h); the toolkit still locks the
// file and saves it whole.
QSettings::Format ProfileFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), profile_file::Read, profile_file::Write);
    return format;
}

}  // namespace

QtProfile::QtProfile(const QString& organization, const QString& application)
    : settings_(ProfileFormat(), QSettings::UserScope, organization, application) {}

QVariant QtProfile::Read(std::string_view section, std::string_view entry) {
    return settings_.value(Key(section, entry));
}

bool QtProfile::Write(std::string_view section, std::string_view entry, const QVariant& value) {
    settings_.setValue(Key(section, entry), value);
    RemoveLockLeftByACrash(settings_.fileName());
    settings_.sync();
    return settings_.status() == QSettings::NoError;
}

int QtProfile::GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) {
    const QVariant value = Read(section, entry);
    if (!value.isValid() || value.typeId() == QMetaType::QByteArray) return defaultValue;
    // The toolkit's number parser stops at a NUL byte and would read "1\0 2" as 1.
    if (value.toString().contains(QChar(0))) return defaultValue;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : defaultValue;
}

std::string QtProfile::GetProfileString(std::string_view section, std::string_view entry,
                                        std::string_view defaultValue) {
    const QVariant value = Read(section, entry);
    if (!value.isValid() || value.typeId() == QMetaType::QByteArray)
        return std::string(defaultValue);
    return ToStdString(value.toString());
}

std::optional<std::vector<std::uint8_t>> QtProfile::GetProfileBinary(std::string_view section,
                                                                     std::string_view entry) {
    const QVariant value = Read(section, entry);
    if (value.typeId() != QMetaType::QByteArray) return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool QtProfile::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    return Write(section, entry, value);
}

bool QtProfile::WriteProfileString(std::string_view section, std::string_view entry,
                                   std::string_view value) {
    return Write(section, entry, ToQString(value));
}

bool QtProfile::WriteProfileBinary(std::string_view section, std::string_view entry,
                                   const std::vector<std::uint8_t>& data) {
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()),
                           static_cast<qsizetype>(data.size()));
    return Write(section, entry, bytes);
}
