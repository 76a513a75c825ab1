#pragma once

#include <string>

#include "ports/profile.h"

// The profile in the registry: HKEY_CURRENT_USER\Software\<root>\<application>\<section>.
// Every access opens the chain of keys (creating what is missing,
// reads included) and closes it again; nothing stays open in between.
class Win32Profile final : public Profile {
public:
    Win32Profile(std::string root, std::string applicationName);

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

private:
    // The value's kind and bytes; nothing when the keys or the value cannot be read.
    struct RawValue {
        unsigned long type;
        std::vector<std::uint8_t> bytes;
    };
    std::optional<RawValue> Read(std::string_view section, std::string_view entry);
    bool Write(std::string_view section, std::string_view entry, unsigned long type,
               const void* data, std::size_t size);

    std::string root_;
    std::string application_;
};
