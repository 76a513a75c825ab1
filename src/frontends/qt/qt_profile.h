#pragma once

#include <QSettings>

#include "ports/profile.h"

// The profile in QSettings' native format: on Linux the file
// $XDG_CONFIG_HOME/<organization>/<application>.conf, one group per section,
// its text read and written by qt_profile_file.h.
// Every write goes to disk at once, through a temporary file and a rename, so
// a crash never leaves half a profile. A file that cannot be read gives the
// defaults; writes that cannot be made are lost and the program runs on.
class QtProfile final : public Profile {
public:
    QtProfile(const QString& organization, const QString& application);

    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) override;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue) override;
    std::optional<std::vector<std::uint8_t>> GetProfileBinary(std::string_view section,
                                                              std::string_view entry) override;

    bool WriteProfileInt(std::string_view section, std::string_view entry, int value) override;
    bool WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value) override;
    bool WriteProfileBinary(std::string_view section, std::string_view entry,
                            const std::vector<std::uint8_t>& data) override;

    QString FileName() const { return settings_.fileName(); }

private:
    QVariant Read(std::string_view section, std::string_view entry);
    bool Write(std::string_view section, std::string_view entry, const QVariant& value);

    QSettings settings_;
};
