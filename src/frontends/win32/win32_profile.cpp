/*
 * Reads and writes typed settings in the current user's registry. The getters go through Read and
 * the setters through Write, and both run their access inside WithSectionKey, which holds the
 * chain of keys open just for that call. A getter checks the stored type and falls back to the
 * caller's default, or to nothing, when it does not fit. Text is written through the ANSI call but
 * read back as UTF-16, so that ToAnsi can tell when the code page cannot hold it.
 */
#include "win32_profile.h"

#include <cstring>
#include <cwchar>
#include <utility>

#include "windows_api.h"

namespace {

// Closes a key on every way out of an access.
class Key {
public:
    Key() = default;
    ~Key() {
        // Still null when the open failed or was never reached, so a chain that breaks halfway
        // closes just the keys it got.
        if (key_) RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // Good for one open per object: a second handle stored here would overwrite the first, which
    // would then stay open.
    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

bool CreateBelow(HKEY parent, const std::string& name, Key& key) {
    return RegCreateKeyExA(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_READ | KEY_WRITE, nullptr, key.Out(), nullptr) == ERROR_SUCCESS;
}

std::wstring Widen(std::string_view text) {
    // One unit per byte is room enough: a two-byte character becomes one unit, and a four-byte
    // UTF-8 character becomes two.
    std::wstring wide(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                      wide.data(), static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return wide;
}

// A stored text in the program's code page, or nothing when one of its
// characters has no place there: it would come back as another character.
std::optional<std::string> ToAnsi(std::wstring_view text) {
    // The conversion call fails on a length of 0, so without this an empty setting would count as
    // unconvertible.
    if (text.empty()) return std::string();
    const UINT codePage = GetACP();
    // The UTF-8 code page takes neither flag nor the "used default" answer.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL lossy = FALSE;
    const auto convert = [&](char* out, int size) {
        return WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out,
                                   size, nullptr, utf8 ? nullptr : &lossy);
    };
    // A size of 0 only measures: the call returns the bytes needed and writes nothing. The second
    // call must then fill exactly that many.
    const int size = convert(nullptr, 0);
    if (size <= 0 || lossy) return std::nullopt;
    std::string ansi(static_cast<std::size_t>(size), '\0');
    if (convert(ansi.data(), size) != size || lossy) return std::nullopt;
    return ansi;
}

}  // namespace

Win32Profile::Win32Profile(std::string root, std::string applicationName)
    : root_(std::move(root)), application_(std::move(applicationName)) {}

// Opens Software\root\application\section and runs the access on it.
template <typename Access>
static auto WithSectionKey(const std::string& root, const std::string& application,
                           std::string_view section, Access access) -> decltype(access(HKEY{})) {
    Key software, maker, app, sectionKey;
    // Each key is opened below the one before it, and the first failure skips the rest. The locals
    // close in reverse order, the section first.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ | KEY_WRITE, software.Out()) !=
            ERROR_SUCCESS ||
        !CreateBelow(software.Get(), root, maker) || !CreateBelow(maker.Get(), application, app) ||
        !CreateBelow(app.Get(), std::string(section), sectionKey)) {
        // The empty value of the access's own return type: nothing for Read, false for Write.
        return {};
    }
    return access(sectionKey.Get());
}

std::optional<Win32Profile::RawValue> Win32Profile::Read(std::string_view section,
                                                         std::string_view entry) {
    // Read as stored: the ANSI call would convert a text with best fits and
    // question marks, and hide which characters it could not convert.
    const std::wstring name = Widen(entry);
    return WithSectionKey(root_, application_, section, [&](HKEY key) -> std::optional<RawValue> {
        DWORD type = 0, size = 0;
        // Without a buffer this query gives just the type and the size in bytes.
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        RawValue value{type, std::vector<std::uint8_t>(size)};
        // A value that grew since the first query does not fit and reads as missing. One that
        // shrank leaves its smaller count in size, and the resize below trims the buffer to it.
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type, value.bytes.data(), &size) !=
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
    // The size is checked as well as the type, since the copy below takes exactly four bytes.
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
    std::wstring text(value->bytes.size() / sizeof(wchar_t), L'\0');
    // The division above drops an odd last byte: 7 stored bytes give 3 characters, and 6 bytes are
    // copied.
    std::memcpy(text.data(), value->bytes.data(), text.size() * sizeof(wchar_t));
    // Cuts at the first zero, so "ab" stored with its terminator goes from 3 units to 2.
    text.resize(std::wcslen(text.c_str()));
    auto ansi = ToAnsi(text);
    // Text the code page cannot hold gives the default, not a damaged copy.
    return ansi ? std::move(*ansi) : std::string(defaultValue);
}

std::optional<std::vector<std::uint8_t>> Win32Profile::GetProfileBinary(std::string_view section,
                                                                        std::string_view entry) {
    auto value = Read(section, entry);
    if (!value || value->type != REG_BINARY) return std::nullopt;
    return std::move(value->bytes);
}

bool Win32Profile::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    // The fixed width matches the four bytes GetProfileInt insists on.
    const std::int32_t n = value;
    return Write(section, entry, REG_DWORD, &n, sizeof n);
}

bool Win32Profile::WriteProfileString(std::string_view section, std::string_view entry,
                                      std::string_view value) {
    // A view need not end in a zero. The copy does, and the size below counts that zero: "abc" is
    // written as 4 bytes.
    const std::string text(value);
    return Write(section, entry, REG_SZ, text.c_str(), text.size() + 1);
}

bool Win32Profile::WriteProfileBinary(std::string_view section, std::string_view entry,
                                      const std::vector<std::uint8_t>& data) {
    return Write(section, entry, REG_BINARY, data.data(), data.size());
}
