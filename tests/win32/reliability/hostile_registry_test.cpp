// The Windows program's registry profile with one hostile value at a time,
// read by its own adapter into the dialog: every value of "StopDate" and
// "Settings" of the wrong type, empty, 1 MB long, with a NUL byte and with
// text the ANSI code page has no characters for. The dialog must come up as
// a clean profile would bring it up, one without that value (or, for a text
// that reads as a text, with that text written by the program), and the next
// save must leave the registry exactly as that clean run's save does.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialog_rig.h"
#include "profile_seen.h"
#include "profile_values.h"
#include "settings/profile_layout.h"
#include "win32_profile.h"
#include "windows_api.h"

namespace names = profile_names;

namespace {

using profile_values::kValues;
using profile_values::Value;

constexpr char kApplication[] = "VelkinHostileRegistry";

std::string SectionKey(std::string_view section) {
    return "Software\\" + std::string(names::kRegistryRoot) + "\\" + kApplication + "\\" +
           std::string(section);
}

// A value as the registry holds it.
struct Raw {
    DWORD type;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Raw&) const = default;
};
using Snapshot = std::map<std::string, Raw>;  // "section\entry" -> value

Snapshot Take() {
    Snapshot all;
    for (std::string_view section : {names::kStopDate, names::kSettings}) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS) {
            continue;
        }
        for (DWORD i = 0;; ++i) {
            char name[256];
            DWORD nameSize = sizeof name;
            if (RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS) {
                break;
            }
            // The stored bytes, not a conversion of them.
            const std::wstring wide(name, name + nameSize);
            DWORD size = 0;
            Raw raw{};
            RegQueryValueExW(key, wide.c_str(), nullptr, &raw.type, nullptr, &size);
            raw.bytes.resize(size);
            RegQueryValueExW(key, wide.c_str(), nullptr, &raw.type, raw.bytes.data(), &size);
            raw.bytes.resize(size);
            all[std::string(section) + "\\" + name] = std::move(raw);
        }
        RegCloseKey(key);
    }
    return all;
}

void Clear() {
    RegDeleteTreeA(
        HKEY_CURRENT_USER,
        ("Software\\" + std::string(names::kRegistryRoot) + "\\" + kApplication).c_str());
}

void Put(const std::string& path, const Raw& raw) {
    const std::size_t cut = path.find('\\');
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SectionKey(path.substr(0, cut)).c_str(), 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string name = path.substr(cut + 1);
    const std::wstring wide(name.begin(), name.end());
    // The wide call stores the bytes as given; the ANSI one would convert texts.
    EXPECT_EQ(RegSetValueExW(key, wide.c_str(), 0, raw.type, raw.bytes.data(),
                             static_cast<DWORD>(raw.bytes.size())),
              ERROR_SUCCESS)
        << path;
    RegCloseKey(key);
}

void Restore(const Snapshot& snapshot) {
    Clear();
    for (const auto& [path, raw] : snapshot) Put(path, raw);
}

using State = ProfileSeen;

// What the user sees of the profile after the load, the status line too.
State Observe(DialogRig& rig) {
    State seen = SeenInDialog(rig);
    seen["status"] = rig.host.texts[IDC_STATUS];
    return seen;
}

// Loads the registry into a fresh dialog and saves it again, as a start and
// a close of the program do: what the dialog showed, and what the save left.
struct Outcome {
    State shown;
    Snapshot saved;
};

Outcome LoadAndSave() {
    Win32Profile profile(std::string(names::kRegistryRoot), kApplication);
    DialogRig rig;
    rig.Open(profile);
    Outcome run{Observe(rig), {}};
    rig.dlg->SaveSettings();
    run.saved = Take();
    return run;
}

// A value of its own for every entry, written by the program: a countdown
// stopped while it ran, counts, texts, boxes and a place.
Snapshot GoodProfile() {
    Clear();
    Win32Profile profile(std::string(names::kRegistryRoot), kApplication);
    DialogRig rig;
    rig.Open(profile);
    rig.host.SetItemText(IDC_DAYS, "1");
    rig.host.SetItemText(IDC_HOURS, "2");
    rig.host.SetItemText(IDC_MINUTES, "3");
    rig.host.SetItemText(IDC_SECONDS, "4");
    rig.host.SetItemText(IDC_RUN_PATH, "C:\\Tools\\tea.exe");
    rig.host.SetItemText(IDC_SOUND_PATH, "SystemAsterisk");
    rig.host.SetItemText(IDC_MESSAGE, "Tea is ready \xe4\x80");  // two characters of 1252
    rig.host.CheckDlgButton(IDC_ENABLE_SOUND, false);
    rig.host.CheckDlgButton(IDC_ENABLE_MSG, true);
    rig.host.CheckDlgButton(IDC_ENABLE_RUN, true);
    rig.host.CheckDlgButton(IDC_REPEAT, true);
    rig.host.knowsPosition = true;
    rig.host.placement.normalLeft = 40;
    rig.host.placement.normalTop = 60;
    rig.host.placement.normalRight = 400;
    rig.host.placement.normalBottom = 360;
    rig.host.placement.showCmd = 1;
    rig.dlg->OnStartButton();  // start
    rig.dlg->OnStartButton();  // stop
    rig.dlg->SaveSettings();
    return Take();
}

// A text as the registry stores it (UTF-16), the terminator included.
std::vector<std::uint8_t> Stored(std::wstring_view text) {
    std::vector<std::uint8_t> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
}

// `count` UTF-16 'x' and no terminator.
std::vector<std::uint8_t> WideX(std::size_t count) {
    std::vector<std::uint8_t> bytes(count * 2, 0);
    for (std::size_t i = 0; i < bytes.size(); i += 2) bytes[i] = 'x';
    return bytes;
}

struct Form {
    const char* name;
    Raw raw;
    // A text that reads as a text: what it reads as. Without it, the value is
    // unusable and must read as missing.
    std::optional<std::string> reading;
};

std::vector<Form> FormsFor(Value::Kind kind, const Raw& good) {
    const std::vector<std::uint8_t> megabyte(1 << 20, 'x');
    // No character of the ANSI code page: a CJK character and half of a pair.
    const Raw noAnsi{REG_SZ, Stored(L"Tea \x4e2d \xd800")};
    const Raw seven{REG_DWORD, {7, 0, 0, 0}};
    std::vector<Form> forms;
    const auto add = [&forms](const char* name, Raw raw, std::optional<std::string> reading) {
        forms.push_back(Form{name, std::move(raw), std::move(reading)});
    };
    switch (kind) {
        case Value::kInt:
            add("a text", {REG_SZ, Stored(L"7")}, {});
            add("empty", {REG_DWORD, {}}, {});
            add("1 MB long", {REG_DWORD, megabyte}, {});
            add("a NUL byte after the number", {REG_DWORD, {7, 0, 0, 0, 0}}, {});
            add("no ANSI text", noAnsi, {});
            break;
        case Value::kText:
            add("a number", seven, {});
            add("empty, without a terminator", {REG_SZ, {}}, "");
            add("1 MB long, without a terminator", {REG_SZ, WideX(1 << 19)},
                std::string(1 << 19, 'x'));
            add("a NUL byte inside", {REG_SZ, Stored(std::wstring(L"Tea\0ready", 9))}, "Tea");
            add("no ANSI text", noAnsi, {});
            // Fullwidth backslashes: a best fit would read them as folder separators.
            add("characters with a best fit only", {REG_SZ, Stored(L"C:\xff3cTools\xff3ctea.exe")},
                {});
            break;
        case Value::kBytes: {
            std::vector<std::uint8_t> shorter = good.bytes, longer = good.bytes;
            shorter.pop_back();
            longer.push_back(0);
            add("a number", seven, {});
            add("43 bytes", {REG_BINARY, shorter}, {});
            add("45 bytes", {REG_BINARY, longer}, {});
            add("empty", {REG_BINARY, {}}, {});
            add("1 MB long", {REG_BINARY, megabyte}, {});
            add("the record as a text, NUL bytes in it", {REG_SZ, good.bytes}, {});
            add("no ANSI text", noAnsi, {});
            break;
        }
    }
    return forms;
}

TEST(HostileRegistry, OneBadValueFallsBackAloneAndTheNextSaveIsClean) {
    ASSERT_EQ(GetACP(), 1252u) << "the texts below are chosen for code page 1252";
    const Snapshot good = GoodProfile();
    ASSERT_EQ(good.size(), std::size(kValues)) << "the good profile has every entry";
    Restore(good);
    const Outcome stored = LoadAndSave();
    Clear();
    ASSERT_NE(stored.shown, LoadAndSave().shown) << "the good profile reads as the defaults";

    int cases = 0;
    for (const Value& entry : kValues) {
        const std::string path = std::string(entry.section) + "\\" + std::string(entry.entry);
        for (const Form& form : FormsFor(entry.kind, good.at(path))) {
            SCOPED_TRACE(path + ": " + form.name);
            // The clean run: the value missing, or its reading written by the program.
            Snapshot clean = good;
            clean.erase(path);
            Restore(clean);
            if (form.reading) {
                Win32Profile(std::string(names::kRegistryRoot), kApplication)
                    .WriteProfileString(entry.section, entry.entry, *form.reading);
            }
            const Outcome want = LoadAndSave();

            Snapshot hostile = good;
            hostile[path] = form.raw;
            Restore(hostile);
            Outcome got = LoadAndSave();
            ++cases;
            // The stop time's parts are written when a countdown arms, not by
            // the save: a hostile one stays as it was, as a missing one stays
            // missing.
            if (!want.saved.contains(path)) got.saved.erase(path);
            EXPECT_EQ(got.shown, want.shown) << "the dialog after the load";
            EXPECT_TRUE(got.saved == want.saved) << "the save after the load";
            if (got.saved != want.saved) {
                for (const auto& [name, raw] : want.saved) {
                    auto it = got.saved.find(name);
                    if (it == got.saved.end() || !(it->second == raw)) {
                        ADD_FAILURE() << name << " saved differently";
                    }
                }
            }
        }
    }
    std::printf("hostile registry values tried: %d over %zu entries\n", cases, std::size(kValues));
    Clear();
}

}  // namespace
