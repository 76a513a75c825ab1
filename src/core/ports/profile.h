#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The per-user profile: sections of named values of three kinds (32-bit
// signed integer, 8-bit text, byte record). A value that is missing or cannot
// be read gives the default named at the call; writes report success, which
// the program does not examine.
class Profile {
public:
    virtual ~Profile() = default;

    virtual int GetProfileInt(std::string_view section, std::string_view entry,
                              int defaultValue) = 0;
    virtual std::string GetProfileString(std::string_view section, std::string_view entry,
                                         std::string_view defaultValue) = 0;
    virtual std::optional<std::vector<std::uint8_t>> GetProfileBinary(std::string_view section,
                                                                      std::string_view entry) = 0;

    virtual bool WriteProfileInt(std::string_view section, std::string_view entry, int value) = 0;
    virtual bool WriteProfileString(std::string_view section, std::string_view entry,
                                    std::string_view value) = 0;
    virtual bool WriteProfileBinary(std::string_view section, std::string_view entry,
                                    const std::vector<std::uint8_t>& data) = 0;
};
