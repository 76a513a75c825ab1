#pragma once

// In-memory ports for driving the core's dialog in unit tests: a dialog host
// that records what a user would see, a settable clock, a profile in memory,
// and recorders for the alert actions and the tray.

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "ports/alerts.h"
#include "ports/clock.h"
#include "ports/dialog_host.h"
#include "ports/profile.h"
#include "ports/tray_shell.h"
#include "tray/tray_menu.h"

// One log shared by every fake, so tests can check the order of effects
// across ports ("open", "sound", "message", profile writes...).
using EventLog = std::vector<std::string>;

class FakeClock final : public Clock {
public:
    std::optional<std::time_t> now = 1'800'000'000;  // 2027-01-15 08:00:00 UTC
    std::optional<std::time_t> Now() const override { return now; }
    void Advance(std::time_t seconds) { *now += seconds; }
};

class FakeDialogHost final : public DialogHost {
public:
    explicit FakeDialogHost(EventLog& log) : log_(log) {}

    std::map<int, std::string> texts;
    std::map<int, bool> checks;
    std::set<int> disabled;
    std::map<unsigned, unsigned> timers;  // running timers: id -> period
    std::vector<std::string> messageBoxes;
    std::function<void(const std::string&)> whileMessageBoxOpen;
    std::optional<int> focused;
    std::vector<int> showCommands;
    bool visible = false;
    WindowPlacement placement;
    std::optional<WindowPlacement> appliedPlacement;
    std::optional<std::string> chooserResult;
    std::optional<int> endResult;
    std::optional<int> quitCode;
    int systemMenuTrims = 0;
    std::map<int, COleDateTime> pickers{
        {IDC_TIME_PICKER, COleDateTime(2027, 1, 15, 9, 0, 0)},
        {IDC_DATE_PICKER, COleDateTime(2027, 1, 15, 9, 0, 0)},
    };
    // Called for every text change, as a toolkit's change notification would.
    std::function<void(int)> onTextChanged;

    std::string GetItemText(int id) const override {
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    void SetItemText(int id, const std::string& text) override {
        texts[id] = text;
        if (onTextChanged) onTextChanged(id);
    }
    bool IsDlgButtonChecked(int id) const override {
        auto it = checks.find(id);
        return it != checks.end() && it->second;
    }
    void CheckDlgButton(int id, bool checked) override { checks[id] = checked; }
    void EnableItem(int id, bool enabled) override {
        if (enabled) {
            disabled.erase(id);
        } else {
            disabled.insert(id);
        }
    }
    bool IsEnabled(int id) const { return !disabled.contains(id); }
    COleDateTime GetPickerTime(int id) const override { return pickers.at(id); }
    void FocusAndSelectAll(int id) override { focused = id; }
    void SetTimer(unsigned id, unsigned periodMs) override {
        timers[id] = periodMs;
        log_.push_back("timer+" + std::to_string(id));
    }
    void KillTimer(unsigned id) override {
        timers.erase(id);
        log_.push_back("timer-" + std::to_string(id));
    }
    bool TimerRuns(unsigned id) const { return timers.contains(id); }
    void MessageBox(const std::string& text) override {
        messageBoxes.push_back(text);
        log_.push_back("message:" + text);
        if (whileMessageBoxOpen) whileMessageBoxOpen(text);
    }
    std::optional<std::string> ChooseFile() override { return chooserResult; }
    void ShowWindow(int showCmd) override {
        showCommands.push_back(showCmd);
        visible = showCmd != SW_HIDE;
        // The placement a real window reports follows its minimised state.
        if (showCmd == SW_SHOWMINIMIZED) placement.showCmd = SW_SHOWMINIMIZED;
        if (showCmd == SW_RESTORE) placement.showCmd = SW_SHOWNORMAL;
    }
    WindowPlacement GetWindowPlacement() const override { return placement; }
    bool knowsPosition = true;
    bool KnowsWindowPosition() const override { return knowsPosition; }
    void SetWindowPlacement(const WindowPlacement& p) override { appliedPlacement = p; }
    void TrimSystemMenu() override { ++systemMenuTrims; }
    void SetWindowIcons() override {}
    void EndDialog(int result) override { endResult = result; }
    void PostQuitMessage(int exitCode) override { quitCode = exitCode; }

private:
    EventLog& log_;
};

// The profile in memory. Reading a missing value gives the default; reading a
// value of another kind does too. Sections are created by any access, as the
// registry creates missing keys on a read.
class MemoryProfile final : public Profile {
public:
    using Value = std::variant<int, std::string, std::vector<std::uint8_t>>;
    explicit MemoryProfile(EventLog& log) : log_(log) {}

    std::map<std::string, std::map<std::string, Value>, std::less<>> sections;
    int writes = 0;

    int GetProfileInt(std::string_view s, std::string_view e, int def) override {
        const Value* v = Find(s, e);
        return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : def;
    }
    std::string GetProfileString(std::string_view s, std::string_view e,
                                 std::string_view def) override {
        const Value* v = Find(s, e);
        return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v)
                                                            : std::string(def);
    }
    std::optional<std::vector<std::uint8_t>> GetProfileBinary(std::string_view s,
                                                              std::string_view e) override {
        const Value* v = Find(s, e);
        if (v && std::holds_alternative<std::vector<std::uint8_t>>(*v)) {
            return std::get<std::vector<std::uint8_t>>(*v);
        }
        return std::nullopt;
    }
    bool WriteProfileInt(std::string_view s, std::string_view e, int value) override {
        return Write(s, e, value, std::to_string(value));
    }
    bool WriteProfileString(std::string_view s, std::string_view e, std::string_view v) override {
        return Write(s, e, std::string(v), std::string(v));
    }
    bool WriteProfileBinary(std::string_view s, std::string_view e,
                            const std::vector<std::uint8_t>& data) override {
        return Write(s, e, data, std::to_string(data.size()) + " bytes");
    }

    void Set(std::string_view s, std::string_view e, Value v) {
        sections[std::string(s)][std::string(e)] = std::move(v);
    }
    std::optional<Value> Get(std::string_view s, std::string_view e) const {
        auto sec = sections.find(s);
        if (sec == sections.end()) return std::nullopt;
        auto it = sec->second.find(std::string(e));
        if (it == sec->second.end()) return std::nullopt;
        return it->second;
    }
    int Int(std::string_view s, std::string_view e) const { return std::get<int>(*Get(s, e)); }
    std::string Str(std::string_view s, std::string_view e) const {
        return std::get<std::string>(*Get(s, e));
    }

private:
    const Value* Find(std::string_view s, std::string_view e) {
        auto& section = sections[std::string(s)];
        auto it = section.find(std::string(e));
        return it == section.end() ? nullptr : &it->second;
    }
    bool Write(std::string_view s, std::string_view e, Value v, const std::string& shown) {
        ++writes;
        log_.push_back("write:" + std::string(s) + "/" + std::string(e) + "=" + shown);
        sections[std::string(s)][std::string(e)] = std::move(v);
        return true;
    }
    EventLog& log_;
};

class RecordingShell final : public Shell {
public:
    explicit RecordingShell(EventLog& log) : log_(log) {}
    void Open(const std::string& target) override { log_.push_back("open:" + target); }

private:
    EventLog& log_;
};

class RecordingSound final : public Sound {
public:
    explicit RecordingSound(EventLog& log) : log_(log) {}
    void Play(const std::string& name) override { log_.push_back("sound:" + name); }

private:
    EventLog& log_;
};

class FakeTrayShell final : public TrayShell {
public:
    explicit FakeTrayShell(EventLog& log) : log_(log) {}

    bool notificationArea = true;
    bool acceptRequests = true;
    bool iconShown = false;  // what the notification area shows
    bool refuseDeletes = false;
    bool menuLoads = true;
    int chosenCommand = 0;
    std::optional<unsigned> trackedDefault;
    int hiddenWindows = 0;
    NotifyIconData lastData;
    std::vector<TrayRequest> requests;

    bool HasNotificationArea() const override { return notificationArea; }
    unsigned CallbackMessage() const override { return 0xC123; }
    void CreateHiddenWindow() override { ++hiddenWindows; }
    void DestroyHiddenWindow() override { --hiddenWindows; }
    bool NotifyIcon(TrayRequest request, const NotifyIconData& data) override {
        requests.push_back(request);
        lastData = data;
        if (!acceptRequests) return false;
        switch (request) {
            case TrayRequest::Add:
                if (iconShown) return false;  // the icon still exists
                iconShown = true;
                return true;
            case TrayRequest::Delete:
                if (!iconShown || refuseDeletes) return false;
                iconShown = false;
                return true;
            case TrayRequest::Modify:
                return iconShown;
        }
        return false;
    }
    std::optional<TrayMenu> LoadPopupMenu(unsigned menuId) override {
        if (!menuLoads || menuId != IDR_TRAY_MENU) return std::nullopt;
        return TrayPopupMenu();
    }
    void SetForegroundWindow() override { log_.push_back("foreground"); }
    int TrackPopupMenu(const TrayMenu&, unsigned defaultPosition) override {
        trackedDefault = defaultPosition;
        log_.push_back("popup");
        return chosenCommand;
    }
    void PostNullMessage() override { log_.push_back("null"); }

private:
    EventLog& log_;
};
