// The running Velkin.exe as a screen reader in another process meets it:
// every control read through oleacc (AccessibleObjectFromWindow), and the
// program driven by the keyboard alone (SendInput to the foreground dialog),
// the focus followed by its events (AccessibleObjectFromEvent).
//   screen_reader names TITLE   prints each control's name, role, value and
//                               states as a table; fails where one differs
//                               from what a sighted user reads (a countdown
//                               must be running)
//   screen_reader uia TITLE     the same table read through UI Automation
//                               (uia_names.cpp)
//   screen_reader walk TITLE    clears the running countdown, walks the Tab
//                               order, toggles each alert by its mnemonic or
//                               Space, arms, pauses, resumes and clears a
//                               countdown, runs Test Notifications, opens and
//                               cancels both file choosers
// Exits 0 when all held, 1 with the first difference on stderr otherwise.
#include <windows.h>
// After windows.h:
#include <oleacc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "heard_controls.h"
#include "resource.h"
#include "test_deadline.h"
#include "uia_names.h"

namespace {

// The one exception type that main turns into a FAIL line and exit code 1. Throwing it from any
// depth of the walk ends the walk.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Utf8(const wchar_t* text) {
    if (!text) return {};
    // The length -1 makes the count include the terminator: "hello" gives 6, the string gets 5
    // characters, and the second call writes its zero onto the string's own terminator. A failed
    // conversion gives 0 and an empty result.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

// Takes ownership of the BSTR: the text is copied and then freed, so the caller must not use it
// again. A null string gives an empty result.
std::string Take(BSTR text) {
    std::string result = Utf8(text);
    SysFreeString(text);
    return result;
}

// What a screen reader hears of one window, read in this process through
// the object its client answers with.
struct Heard {
    // Tells a window without an accessible object from one whose object answers with empty texts.
    bool found = false;
    std::string name, value, role;
    long roleId = 0, state = 0;
};

// Reads the object itself or one of its parts, as self says. The reference stays with the caller,
// who releases it afterwards; the result holds copies only.
Heard HearObject(IAccessible* object, VARIANT self) {
    Heard h;
    h.found = true;
    BSTR text = nullptr;
    // Compared with S_OK and not tested by SUCCEEDED, because S_FALSE is a success code that means
    // the object has no such property. The field then stays empty.
    if (object->get_accName(self, &text) == S_OK) h.name = Take(text);
    text = nullptr;
    if (object->get_accValue(self, &text) == S_OK) h.value = Take(text);
    VARIANT v;
    VariantInit(&v);
    // A role may also come as a string; only the numeric kind is taken, and otherwise roleId stays
    // 0, which fails the comparison in Names.
    if (object->get_accRole(self, &v) == S_OK && v.vt == VT_I4) {
        h.roleId = v.lVal;
        wchar_t role[64] = {};
        // This text depends on the system's language, so it only goes into the printed table;
        // comparisons use roleId.
        GetRoleTextW(static_cast<DWORD>(v.lVal), role, 64);
        h.role = Utf8(role);
    }
    VariantInit(&v);
    if (object->get_accState(self, &v) == S_OK && v.vt == VT_I4) h.state = v.lVal;
    return h;
}

Heard Hear(HWND hwnd) {
    IAccessible* object = nullptr;
    // The id by __uuidof: mingw-w64's import library makes IID_IAccessible a
    // call stub, and a query with its bytes fails with E_NOINTERFACE.
    if (FAILED(AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
        !object)
        return {};
    // CHILDID_SELF asks about the control as a whole and not about a numbered part of it.
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const Heard h = HearObject(object, self);
    object->Release();
    return h;
}

std::string States(long state) {
    std::string s;
    const struct {
        long bit;
        const char* name;
    } kinds[] = {{STATE_SYSTEM_FOCUSED, "focused"},
                 {STATE_SYSTEM_CHECKED, "checked"},
                 {STATE_SYSTEM_UNAVAILABLE, "unavailable"}};
    // Only these three states are printed, in this order: a focused, checked box gives "focused,
    // checked", and a control with none of them gives an empty string.
    for (const auto& k : kinds) {
        if (state & k.bit) s += (s.empty() ? "" : ", ") + std::string(k.name);
    }
    return s;
}

// How long the program may take to answer a key, on an idle machine.
constexpr long kAnswerMs = 10000;

// Waits for the condition, taking in the program's events meanwhile, until
// the deadline: IDLE_MS on an idle machine, stretched for this one.
bool Poll(const std::function<bool()>& done, long idleMs = kAnswerMs) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(velkin_test::ScaledMs(idleMs));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

// A dialog that exists but is hidden counts as absent, since it could not take the keyboard.
HWND Dialog(const char* title) {
    HWND dialog = FindWindowA(nullptr, title);
    if (!dialog || !IsWindowVisible(dialog)) throw Failure(std::string("no dialog ") + title);
    return dialog;
}

// ---- names ----------------------------------------------------------------

int Names(const char* title) {
    HWND dialog = Dialog(title);
    if (!heard::AwaitFirstTick(dialog)) throw Failure("the countdown never wrote its first tick");
    std::printf("| control | name | role | value | states |\n|---|---|---|---|---|\n");
    std::vector<std::string> wrong;
    for (const heard::Expected& want : heard::kExpected) {
        HWND control = GetDlgItem(dialog, want.id);
        const Heard h = Hear(control);
        std::printf("| %d | %s | %s | %s | %s |\n", want.id, h.name.c_str(), h.role.c_str(),
                    h.value.c_str(), States(h.state).c_str());
        if (!h.found) {
            wrong.push_back(std::to_string(want.id) + ": no accessible object");
        } else if (h.name != want.name || h.roleId != want.role ||
                   !heard::ValueFits(want, h.value, control)) {
            wrong.push_back(std::to_string(want.id) + ": heard \"" + h.name + "\", role " +
                            std::to_string(h.roleId) + ", value \"" + h.value + "\"; wanted \"" +
                            want.name + "\", role " + std::to_string(want.role));
        }
    }
    for (const auto& w : wrong) std::fprintf(stderr, "FAIL: %s\n", w.c_str());
    return wrong.empty() ? 0 : 1;
}

// ---- walk -----------------------------------------------------------------

void Send(std::vector<INPUT> inputs) {
    // The keys go to whichever window is in the foreground, so callers must first make sure it is
    // the right one. One call keeps the batch together, with no other input in between; a smaller
    // count than asked for means that keys were blocked.
    if (SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
        throw Failure("SendInput refused the keys");
}

INPUT Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

void Press(WORD vk) { Send({Key(vk, false), Key(vk, true)}); }
// The modifier goes down first and up last, so the key counts as pressed with it. All four events
// go in one batch, which leaves no modifier held down between calls.
void Chord(WORD modifier, WORD vk) {
    Send({Key(modifier, false), Key(vk, false), Key(vk, true), Key(modifier, true)});
}
// The letter must be a capital, since the virtual-key codes of letters equal 'A' to 'Z'. A small
// 'a' is 0x61, which is the code of 1 on the numeric keypad.
void Alt(char letter) { Chord(VK_MENU, WORD(letter)); }

void Type(const std::string& text) {
    std::vector<INPUT> inputs;
    for (const char c : text) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        // With KEYEVENTF_UNICODE the character travels in wScan, whatever the keyboard layout. The
        // cast through unsigned char keeps 0xE9 from becoming 0xFFE9.
        in.ki.wScan = static_cast<WORD>(static_cast<unsigned char>(c));
        in.ki.dwFlags = KEYEVENTF_UNICODE;
        inputs.push_back(in);
        in.ki.dwFlags |= KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    Send(inputs);
}

// The last focus event of the program's, and how many have come.
struct Told {
    HWND hwnd = nullptr;
    LONG object = 0, child = 0;
    unsigned long count = 0;
} told_;

void CALLBACK OnFocus(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    told_ = {hwnd, object, child, told_.count + 1};
}

// The dialog's Tab stops, in their order: a Tab from the last goes back to
// the first.
const std::vector<std::string> kTabOrder = {"Time",
                                            "Date",
                                            "Days",
                                            "Hours",
                                            "Minutes",
                                            "Seconds",
                                            "Play a Sound...",
                                            "Display a message...",
                                            "Run a program or open a website...",
                                            "Browse for the sound file",
                                            "Browse for the program or document",
                                            "Test Notifications",
                                            "Run a program or open a website",
                                            "Start Timer",
                                            "Clear Timer",
                                            "Display a message",
                                            "Play a Sound",
                                            "Repeat Timer"};

class Walk {
public:
    // A screen reader learns where the focus went from the focus event, and
    // reads the object the event names.
    explicit Walk(HWND dialog) : dialog_(dialog) {
        // The hook is limited to the program's process, with all its threads. Out of context means
        // that the events are queued to this thread, so they arrive only while Poll runs.
        DWORD process = 0;
        GetWindowThreadProcessId(dialog, &process);
        hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, OnFocus, process,
                                0, WINEVENT_OUTOFCONTEXT);
        if (!hook_) throw Failure("no focus events");
    }
    ~Walk() { UnhookWinEvent(hook_); }
    // A copy would remove the same hook a second time.
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Asks for the focus of the dialog's thread, since GetFocus sees only the queue of the calling
    // thread. Null when nothing has the focus or the query fails.
    HWND Focused() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetWindowThreadProcessId(dialog_, nullptr), &info) ? info.hwndFocus
                                                                                   : nullptr;
    }

    // The name the last focus event leads to; it must be the control that
    // has the keyboard, and say it is focused.
    std::string FocusName() const {
        // The problems come back as text instead of being thrown, because callers poll this until
        // it settles. Such a text equals no control's name, and it appears in the final failure
        // message.
        if (!told_.hwnd) return "(no focus event)";
        IAccessible* object = nullptr;
        VARIANT child;
        VariantInit(&child);
        if (FAILED(AccessibleObjectFromEvent(told_.hwnd, told_.object, told_.child, &object,
                                             &child)) ||
            !object)
            return "(no object for the focus event)";
        const Heard h = HearObject(object, child);
        object->Release();
        // The event may be older than the current focus, so the window it names must also be the
        // one that has the keyboard now.
        if (told_.hwnd != Focused()) return "(told " + h.name + ", focus elsewhere)";
        return (h.state & STATE_SYSTEM_FOCUSED) ? h.name : h.name + " (not told as focused)";
    }

    void ExpectFocus(const std::string& name) {
        // Polled because the key, the move of the focus and the event about it all happen after
        // Press has returned.
        if (!Poll([&] { return FocusName() == name; }))
            throw Failure("the focus is on \"" + FocusName() + "\", not \"" + name + "\"");
    }

    // One Tab (Shift+Tab when BACK), then the focus event it causes: the
    // keyboard focus leaves the control it was on, and the event naming the
    // control it went to arrives. Only then may the next key go: a key sent
    // before a late event came would move the focus on past its target.
    void Tab(bool back = false) {
        const HWND from = Focused();
        const unsigned long seen = told_.count;
        if (back) {
            Chord(VK_SHIFT, VK_TAB);
        } else {
            Press(VK_TAB);
        }
        if (!Poll([&] {
                return told_.count > seen && told_.hwnd != from && told_.hwnd == Focused();
            }))
            throw Failure(std::string(back ? "Shift+Tab" : "Tab") + " from \"" + Hear(from).name +
                          "\" brought no focus event for the control it moved to; the last one "
                          "leads to \"" +
                          FocusName() + "\"");
    }

    void TabTo(const std::string& name) {
        // One lap reaches every stop.
        for (std::size_t i = 0; i <= kTabOrder.size(); ++i) {
            if (FocusName() == name) return;
            Tab();
        }
        throw Failure("Tab never reached \"" + name + "\": a lap ended on \"" + FocusName() + "\"");
    }

    Heard Control(int id) const { return Hear(GetDlgItem(dialog_, id)); }

    // Reads the control anew at each attempt, and once more after the timeout, so the message
    // tells what was heard last.
    void Expect(const char* what, int id, const std::function<bool(const Heard&)>& holds) {
        if (!Poll([&] { return holds(Control(id)); })) {
            const Heard h = Control(id);
            throw Failure(std::string(what) + ": heard \"" + h.name + "\", value \"" + h.value +
                          "\", states " + States(h.state));
        }
    }
    void ExpectChecked(int id, bool checked) {
        Expect(checked ? "checked" : "unchecked", id,
               [&](const Heard& h) { return ((h.state & STATE_SYSTEM_CHECKED) != 0) == checked; });
    }
    void ExpectStartButton(const std::string& name) {
        // The joined text is a temporary that lives until Expect returns, so the pointer to it
        // holds for the whole wait.
        Expect(("the start button reads " + name).c_str(), IDC_START,
               [&](const Heard& h) { return h.name == name; });
    }
    void ExpectStatus(const std::string& pattern) {
        // The pattern must match the whole value. Plain text such as "Timer Cleared" is its own
        // pattern, but literal brackets must be escaped.
        Expect(("the status reads " + pattern).c_str(), IDC_STATUS,
               [&](const Heard& h) { return std::regex_match(h.value, std::regex(pattern)); });
    }

    // A window of the program's over the dialog: a message box or a chooser.
    HWND Box() const {
        HWND found = nullptr;
        EnumThreadWindows(
            GetWindowThreadProcessId(dialog_, nullptr),
            [](HWND w, LPARAM out) -> BOOL {
                char cls[16] = {};
                GetClassNameA(w, cls, sizeof cls);
                if (!IsWindowVisible(w) || std::strcmp(cls, "#32770")) return TRUE;
                *reinterpret_cast<HWND*>(out) = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found == dialog_ ? nullptr : found;
    }
    HWND AwaitBox(const char* what) {
        HWND box = nullptr;
        if (!Poll([&] { return (box = Box()) != nullptr && GetForegroundWindow() == box; }))
            throw Failure(std::string("no ") + what);
        return box;
    }
    // The box gone, the dialog in front again, and the event that tells
    // where its focus went back to heard.
    void AwaitBoxGone(const char* what) {
        if (!Poll([&] {
                return Box() == nullptr && GetForegroundWindow() == dialog_ &&
                       told_.hwnd == Focused();
            }))
            throw Failure(std::string("the ") + what + " stayed, or the dialog lost the keyboard");
    }

    void Step(const char* done) { std::printf("ok: %s\n", done); }

    void Run() {
        SetForegroundWindow(dialog_);
        if (!Poll([&] { return GetForegroundWindow() == dialog_; }))
            throw Failure("the dialog never came to the foreground");

        // The countdown left running by the names check, cleared.
        TabTo("Clear Timer");
        Press(VK_SPACE);
        ExpectStatus("Timer Cleared");
        ExpectStartButton("Start Timer");
        Step("Tab to Clear Timer, Space: cleared");

        // One lap of Tab from the first field, and one step back; the
        // minutes left from before keep "Repeat Timer" enabled.
        TabTo("Time");
        std::string lap = FocusName();
        for (std::size_t i = 1; i <= kTabOrder.size(); ++i) {
            const std::string& want = kTabOrder[i % kTabOrder.size()];
            Tab();
            if (FocusName() != want)
                throw Failure("Tab went to \"" + FocusName() + "\", not \"" + want + "\"");
            lap += " > " + want;
        }
        Tab(true);
        if (FocusName() != "Repeat Timer")
            throw Failure("Shift+Tab went to \"" + FocusName() + "\", not \"Repeat Timer\"");
        std::printf("ok: Tab order %s; Shift+Tab back to Repeat Timer\n", lap.c_str());

        // A relative countdown of 30 seconds, typed; Tab selects what a
        // field held.
        TabTo("Minutes");
        Type("0");
        TabTo("Seconds");
        Type("30");
        Expect("Minutes reads 0", IDC_MINUTES, [](const Heard& h) { return h.value == "0"; });
        Expect("Seconds reads 30", IDC_SECONDS, [](const Heard& h) { return h.value == "30"; });
        Step("typed 0 into Minutes, 30 into Seconds");

        // Each alert toggled, and toggled back.
        const struct {
            int id;
            char mnemonic;
            const char* name;
        } alerts[] = {{IDC_ENABLE_SOUND, 'P', "Play a Sound..."},
                      {IDC_ENABLE_MSG, 'D', "Display a message..."}};
        for (const auto& a : alerts) {
            const bool was = (Control(a.id).state & STATE_SYSTEM_CHECKED) != 0;
            Alt(a.mnemonic);
            ExpectChecked(a.id, !was);
            ExpectFocus(a.name);
            Alt(a.mnemonic);
            ExpectChecked(a.id, was);
            std::printf("ok: Alt+%c toggles %s and back\n", a.mnemonic, a.name);
        }
        for (const auto& [id, name] :
             {std::pair{IDC_ENABLE_RUN, "Run a program or open a website..."},
              std::pair{IDC_REPEAT, "Repeat Timer"}}) {
            TabTo(name);
            const bool was = (Control(id).state & STATE_SYSTEM_CHECKED) != 0;
            Press(VK_SPACE);
            ExpectChecked(id, !was);
            Press(VK_SPACE);
            ExpectChecked(id, was);
            std::printf("ok: Space toggles %s and back\n", name);
        }

        // Armed, paused, resumed and cleared by the keyboard.
        Alt('S');
        ExpectStartButton("Stop Timer");
        ExpectStatus(R"(\(00:00:[0-3]\d\) 0 Days)");
        Alt('S');
        ExpectStartButton("Resume Timer");
        ExpectStatus("Timer Stopped");
        Alt('U');
        ExpectStartButton("Stop Timer");
        ExpectStatus(R"(\(00:00:[0-3]\d\) 0 Days)");
        TabTo("Clear Timer");
        Press(VK_SPACE);
        ExpectStatus("Timer Cleared");
        ExpectStartButton("Start Timer");
        Step("Alt+S arms, Alt+S pauses, Alt+U resumes, Space on Clear Timer clears");

        // Test Notifications with a message and no sound: the box is read
        // and closed by Enter.
        if (Control(IDC_ENABLE_SOUND).state & STATE_SYSTEM_CHECKED) Alt('P');
        ExpectChecked(IDC_ENABLE_SOUND, false);
        if (!(Control(IDC_ENABLE_MSG).state & STATE_SYSTEM_CHECKED)) Alt('D');
        ExpectChecked(IDC_ENABLE_MSG, true);
        TabTo("Display a message");
        Chord(VK_CONTROL, 'A');
        Type("Tea is ready");
        Expect("the message reads Tea is ready", IDC_MESSAGE,
               [](const Heard& h) { return h.value == "Tea is ready"; });
        TabTo("Test Notifications");
        Press(VK_SPACE);
        HWND box = AwaitBox("message box");
        std::string said;
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            said += Hear(c).name + "|";
        if (said.find("Tea is ready") == std::string::npos)
            throw Failure("the message box says " + said);
        Press(VK_RETURN);
        AwaitBoxGone("message box");
        Step("Space on Test Notifications: the message box says Tea is ready, Enter closes it");

        // Both file choosers, opened from the keyboard and cancelled.
        for (const auto& [button, field] :
             {std::pair{"Browse for the sound file", IDC_SOUND_PATH},
              std::pair{"Browse for the program or document", IDC_RUN_PATH}}) {
            const std::string before = Control(field).value;
            TabTo(button);
            Press(VK_SPACE);
            AwaitBox("file chooser");
            Press(VK_ESCAPE);
            AwaitBoxGone("file chooser");
            if (Control(field).value != before)
                throw Failure("a cancelled chooser changed a field");
            ExpectFocus(button);
            std::printf("ok: Space on %s opens the chooser, Escape cancels it\n", button);
        }
    }

private:
    // Only the hook belongs to this object; the window is the program's.
    HWND dialog_;
    HWINEVENTHOOK hook_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 2;
    try {
        if (!std::strcmp(argv[1], "names")) status = Names(argv[2]);
        if (!std::strcmp(argv[1], "uia")) status = UiaNames(argv[2]);
        if (!std::strcmp(argv[1], "walk")) {
            Walk(Dialog(argv[2])).Run();
            std::printf("PASS: keyboard walk\n");
            status = 0;
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "FAIL: %s\n", failure.what());
        status = 1;
    }
    std::fflush(stdout);
    CoUninitialize();
    return status;
}
