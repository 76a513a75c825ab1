// The executable's resources as the system loads them: the dialog template
// against the shared template table, the icon's images, the strings, the
// version record and the common-controls manifest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "resource.h"
#include "ui/dialog_template.h"
#include "windows_api.h"

namespace {

// Reads a DLGTEMPLATEEX: the documented layout, field by field.
class TemplateReader {
public:
    explicit TemplateReader(const unsigned char* p) : p_(p) {}
    WORD Word() { return Take<WORD>(); }
    DWORD Dword() { return Take<DWORD>(); }
    short Short() { return Take<short>(); }
    unsigned char Byte() { return Take<unsigned char>(); }
    void AlignDword() {
        p_ = reinterpret_cast<const unsigned char*>((reinterpret_cast<UINT_PTR>(p_) + 3) &
                                                    ~UINT_PTR(3));
    }
    void Skip(std::size_t n) { p_ += n; }
    // A string or an ordinal: predefined classes may be stored as ordinals.
    std::string NameOrOrdinal() {
        WORD first = Word();
        if (first == 0xFFFF) {
            switch (Word()) {
                case 0x80:
                    return "Button";
                case 0x81:
                    return "Edit";
                case 0x82:
                    return "Static";
                default:
                    return "#ordinal";
            }
        }
        std::string s;
        for (WORD c = first; c != 0; c = Word()) s += static_cast<char>(c);
        return s;
    }

private:
    template <typename T>
    T Take() {
        T v;
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        return v;
    }
    const unsigned char* p_;
};

const unsigned char* LoadRawResource(LPCSTR name, LPCSTR type, DWORD* size = nullptr) {
    HRSRC found = FindResourceA(nullptr, name, type);
    if (!found) return nullptr;
    if (size) *size = SizeofResource(nullptr, found);
    return static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
}

std::string ClassFor(dialog_template::ControlKind kind) {
    using K = dialog_template::ControlKind;
    switch (kind) {
        case K::TimePicker:
        case K::DatePicker:
            return "SysDateTimePick32";
        case K::Edit:
            return "Edit";
        case K::Label:
            return "Static";
        default:
            return "Button";
    }
}

}  // namespace

TEST(Resources, DialogTemplateIsTheTable) {
    const unsigned char* raw = LoadRawResource(MAKEINTRESOURCEA(IDD_MAIN), MAKEINTRESOURCEA(5));
    ASSERT_NE(raw, nullptr);
    TemplateReader r(raw);
    ASSERT_EQ(r.Word(), 1);       // version of the extended form
    ASSERT_EQ(r.Word(), 0xFFFF);  // its signature
    r.Dword();                    // help id
    EXPECT_EQ(r.Dword(), dialog_template::kExStyle);
    EXPECT_EQ(r.Dword(), dialog_template::kStyle);
    const WORD count = r.Word();
    ASSERT_EQ(count, dialog_template::kControls.size());
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), dialog_template::kWidth);
    EXPECT_EQ(r.Short(), dialog_template::kHeight);
    EXPECT_EQ(r.NameOrOrdinal(), "");  // no menu
    EXPECT_EQ(r.NameOrOrdinal(), "");  // the standard dialog class
    EXPECT_EQ(r.NameOrOrdinal(), dialog_template::kCaption);
    EXPECT_EQ(r.Word(), dialog_template::kFontPointSize);
    EXPECT_EQ(r.Word(), 0);  // default weight
    EXPECT_EQ(r.Byte(), 0);  // not italic
    EXPECT_EQ(r.Byte(), 0);  // default character set
    EXPECT_EQ(r.NameOrOrdinal(), dialog_template::kFontFace);

    for (const auto& want : dialog_template::kControls) {
        SCOPED_TRACE("control " + std::to_string(want.id) + " \"" + std::string(want.text) + "\"");
        r.AlignDword();
        r.Dword();                 // help id
        EXPECT_EQ(r.Dword(), 0u);  // extended style
        EXPECT_EQ(r.Dword(), want.style);
        EXPECT_EQ(r.Short(), want.x);
        EXPECT_EQ(r.Short(), want.y);
        EXPECT_EQ(r.Short(), want.width);
        EXPECT_EQ(r.Short(), want.height);
        EXPECT_EQ(static_cast<int>(static_cast<short>(LOWORD(r.Dword()))), want.id);
        // Class names compare without regard to case; windres stores them in capitals.
        EXPECT_EQ(lstrcmpiA(r.NameOrOrdinal().c_str(), ClassFor(want.kind).c_str()), 0);
        EXPECT_EQ(r.NameOrOrdinal(), want.text);
        r.Skip(r.Word());  // creation data
    }
}

TEST(Resources, TrayMenuHasRestoreThenExit) {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_TRAY_MENU));
    ASSERT_NE(menu, nullptr);
    char title[64] = {};
    GetMenuStringA(menu, 0, title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ(title, "System Tray");
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 2);
    char text[64] = {};
    EXPECT_EQ(GetMenuItemID(popup, 0), static_cast<UINT>(ID_TRAY_RESTORE));
    GetMenuStringA(popup, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Restore");
    EXPECT_EQ(GetMenuItemID(popup, 1), static_cast<UINT>(ID_TRAY_EXIT));
    GetMenuStringA(popup, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Exit");
    DestroyMenu(menu);
}

TEST(Resources, IconHasAnImageForEveryScale) {
    // The group directory: a 6-byte header, then 14 bytes per image.
    const unsigned char* group =
        LoadRawResource(MAKEINTRESOURCEA(IDR_MAINFRAME), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    WORD count;
    std::memcpy(&count, group + 4, sizeof count);
    std::vector<std::pair<int, int>> images;
    for (int i = 0; i < count; ++i) {
        const unsigned char* e = group + 6 + 14 * i;
        WORD bits, id;
        std::memcpy(&bits, e + 6, sizeof bits);
        std::memcpy(&id, e + 12, sizeof id);
        images.emplace_back(e[0], bits);
        // Each image reads back as an icon of its size, the PNG ones too.
        DWORD size = 0;
        const unsigned char* image =
            LoadRawResource(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3), &size);
        ASSERT_NE(image, nullptr) << "image " << id;
        HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(image), size, TRUE, 0x00030000,
                                              e[0], e[0], LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << e[0] << " px at " << bits << " bits";
        ICONINFO info{};
        GetIconInfo(icon, &info);
        BITMAP bitmap{};
        GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, e[0]) << e[0] << " px at " << bits << " bits";
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    // 16, 32 and 48 pixels in 16, 256 and true colours; the small and big
    // icons of 125, 150 and 200 % in true colour.
    std::vector<std::pair<int, int>> wanted;
    for (int size : {16, 32, 48}) {
        for (int bits : {4, 8, 32}) wanted.emplace_back(size, bits);
    }
    for (int size : {20, 24, 40, 64}) wanted.emplace_back(size, 32);
    EXPECT_EQ(images.size(), wanted.size());
    for (const auto& [size, bits] : wanted) {
        EXPECT_EQ(std::count(images.begin(), images.end(), std::make_pair(size, bits)), 1)
            << size << " px at " << bits << " bits";
    }
    EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME)), nullptr);
}

TEST(Resources, StringsOfTheHelpBox) {
    char text[64] = {};
    EXPECT_GT(LoadStringA(GetModuleHandleA(nullptr), IDS_APP_TITLE, text, sizeof text), 0);
    EXPECT_STREQ(text, "Velkin");
    EXPECT_GT(LoadStringA(GetModuleHandleA(nullptr), IDS_APP_VERSION, text, sizeof text), 0);
    EXPECT_STREQ(text, "1.0.0.1");
}

TEST(Resources, VersionRecord) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, data.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(3, 0));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(3, 0));

    const std::pair<const char*, const char*> fields[] = {
        {"FileVersion", "1.0.0.3"},
        {"ProductVersion", "1.0.0.3"},
        {"FileDescription", "Velkin Program"},
        {"InternalName", "Velkin.exe"},
        {"OriginalFilename", "Velkin.exe"},
        {"ProductName", "Velkin"},
    };
    for (const auto& [name, want] : fields) {
        char* value = nullptr;
        const std::string query = std::string("\\StringFileInfo\\040904b0\\") + name;
        ASSERT_TRUE(
            VerQueryValueA(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            << name;
        EXPECT_STREQ(value, want) << name;
    }
}

TEST(Resources, ManifestAsksForCommonControlsSix) {
    DWORD size = 0;
    const unsigned char* raw = LoadRawResource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24), &size);
    ASSERT_NE(raw, nullptr);
    const std::string manifest(reinterpret_cast<const char*>(raw), size);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Velkin\""), std::string::npos);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(manifest.find("processorArchitecture=\"amd64\""), std::string::npos);

    // The version number that comctl32 reports is not telling under Wine; the
    // module loaded from the side-by-side store is.
    InitCommonControls();
    char path[MAX_PATH] = {};
    GetModuleFileNameA(GetModuleHandleA("comctl32.dll"), path, MAX_PATH);
    EXPECT_NE(std::string(CharLowerA(path)).find("winsxs"), std::string::npos) << path;
}

TEST(Resources, ManifestDeclaresPerMonitorScale) {
    // Wine treats every program as aware of the scale, so only the manifest
    // tells whether Windows would stretch a 96-dpi picture of the dialog.
    DWORD size = 0;
    const unsigned char* raw = LoadRawResource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24), &size);
    ASSERT_NE(raw, nullptr);
    const std::string manifest(reinterpret_cast<const char*>(raw), size);
    const std::pair<const char*, const char*> settings[] = {
        {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">",
         "PerMonitorV2"},
        {"<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">", "true"},
    };
    for (const auto& [element, value] : settings) {
        const auto at = manifest.find(element);
        ASSERT_NE(at, std::string::npos) << element;
        // The first value listed is the one Windows 10 1703 and later take.
        EXPECT_EQ(manifest.compare(at + std::strlen(element), std::strlen(value), value), 0)
            << element;
    }
    EXPECT_NE(manifest.find("<windowsSettings>"), std::string::npos);
    EXPECT_NE(manifest.find("<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">"),
              std::string::npos);
}
