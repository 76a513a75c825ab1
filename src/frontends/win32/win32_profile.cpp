#include "win32_profile.h"

#include <cstring>
#include <utility>

#include "windows_api.h"

namespace {

// Closes a key on every way out of an access.
class Key {
public:
    Key() = default;
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

bool CreateBelow(HKEY parent, const std::string& name, Key& key) {
    return RegCreateKeyExA(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_READ | KEY_WRITE, nullptr, key.Out(), nullptr) == ERROR_SUCCESS;
}

}  // namespace

Win32Profile::Win32Profile(std::string root, std::string applicationName)
    : root_(std::move(root)), application_(std::move(applicationName)) {}

// Opens Software\root\application\section and runs the access on it.
template <typename Access>
static auto WithSectionKey(const std::string& root, const std::string& application,
                           std::string_view section, Access access) -> decltype(access(HKEY{})) {
    Key software, maker, app, sectionKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ | KEY_WRITE, software.Out()) !=
            ERROR_SUCCESS ||
        !CreateBelow(software.Get(), root, maker) || !CreateBelow(maker.Get(), application, app) ||
        !CreateBelow(app.Get(), std::string(section), sectionKey)) {
        return {};
    }
    return access(sectionKey.Get());
}

std::optional<Win32Profile::RawValue> Win32Profile::Read(std::string_view section,
                                                         std::string_view entry) {
    const std::string name(entry);
    return WithSectionKey(root_, application_, section, [&](HKEY key) -> std::optional<RawValue> {
        DWORD type = 0, size = 0;
        if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        RawValue value{type, std::vector<std::uint8_t>(size)};
        if (RegQueryValueExA(key, name.c_str(), nullptr, &type, value.bytes.data(), &size) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        value.type = type;
        value.bytes.resize(size);
        return value;
    });
}

bool Win32Profile::Write(std::string_view section, std::string_view entry, unsigned long type,
                         const void* data, std::size_t size) {
    const std::string name(entry);
    return WithSectionKey(root_, application_, section, [&](HKEY key) {
        return RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data),
                              static_cast<DWORD>(size)) == ERROR_SUCCESS;
    });
}

int Win32Profile::GetProfileInt(std::string_view section, std::string_view entry,
                                int defaultValue) {
    auto value = Read(section, entry);
    if (!value || value->type != REG_DWORD || value->bytes.size() != sizeof(std::int32_t)) {
        return defaultValue;
    }
    std::int32_t n;
    std::memcpy(&n, value->bytes.data(), sizeof n);
    return n;
}

std::string Win32Profile::GetProfileString(std::string_view section, std::string_view entry,
                                           std::string_view defaultValue) {
    auto value = Read(section, entry);
    if (!value || value->type != REG_SZ) return std::string(defaultValue);
    // The stored size counts the terminating zero; a value written without one still reads.
    const auto& b = value->bytes;
    std::size_t length = 0;
    while (length < b.size() && b[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(b.data()), length);
}

std::optional<std::vector<std::uint8_t>> Win32Profile::GetProfileBinary(std::string_view section,
                                                                        std::string_view entry) {
    auto value = Read(section, entry);
    if (!value || value->type != REG_BINARY) return std::nullopt;
    return std::move(value->bytes);
}

bool Win32Profile::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    const std::int32_t n = value;
    return Write(section, entry, REG_DWORD, &n, sizeof n);
}

bool Win32Profile::WriteProfileString(std::string_view section, std::string_view entry,
                                      std::string_view value) {
    const std::string text(value);
    return Write(section, entry, REG_SZ, text.c_str(), text.size() + 1);
}

bool Win32Profile::WriteProfileBinary(std::string_view section, std::string_view entry,
                                      const std::vector<std::uint8_t>& data) {
    return Write(section, entry, REG_BINARY, data.data(), data.size());
}
