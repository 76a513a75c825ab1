#include "dialog_harness.h"

#include <cstring>
#include <thread>

#include "ansi_text.h"
#include "app/command_line.h"
#include "test_deadline.h"
#include "win32_app_host.h"

std::string WindowText(HWND hwnd) {
    char text[1024] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

std::string ClassOf(HWND hwnd) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

namespace {
MessageBoxCatcher* g_catcher = nullptr;
}  // namespace

MessageBoxCatcher::MessageBoxCatcher() {
    g_catcher = this;
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

MessageBoxCatcher::~MessageBoxCatcher() {
    UnhookWindowsHookEx(hook_);
    g_catcher = nullptr;
}

LRESULT CALLBACK MessageBoxCatcher::Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && g_catcher) {
        HWND box = reinterpret_cast<HWND>(wParam);
        // A message box is a system dialog with its text in a static of id 0xFFFF.
        HWND text = GetDlgItem(box, 0xFFFF);
        if (ClassOf(box) == "#32770" && text) {
            bool icon = false;
            for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                const LONG style = GetWindowLongA(c, GWL_STYLE);
                if (ClassOf(c) == "Static" && (style & SS_TYPEMASK) == SS_ICON &&
                    (style & WS_VISIBLE) && SendMessageA(c, STM_GETICON, 0, 0)) {
                    icon = true;
                }
            }
            g_catcher->boxes_.push_back(
                {WindowText(box), WindowText(text), GetWindow(box, GW_OWNER), icon});
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::string DialogFixture::ApplicationKey() {
    return "Software\\Tandrel Software\\" + ApplicationNameFromPath(ModulePath());
}

void DialogFixture::DeleteProfile() { RegDeleteTreeA(HKEY_CURRENT_USER, ApplicationKey().c_str()); }

void DialogFixture::SetUp() { DeleteProfile(); }

void DialogFixture::TearDown() {
    Close();
    DeleteProfile();
}

void DialogFixture::Open() {
    window_ = std::make_unique<DialogSession>(GetModuleHandleA(nullptr), "Tandrel Software",
                                              CurrentProcessFacts());
    ASSERT_NE(window_->CreateModeless(), nullptr);
}

void DialogFixture::Close() {
    if (window_ && IsWindow(window_->Window())) DestroyWindow(window_->Window());
    window_.reset();
    // A quit request ("Exit") must not end the next test's pump.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) quitPosted_ = true;
}

std::string DialogFixture::Text(int id) const { return WindowText(Item(id)); }

void DialogFixture::Type(int id, const std::string& text) {
    SetWindowTextA(Item(id), text.c_str());
}

void DialogFixture::Click(int id) {
    SendMessageA(Dlg(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
}

void DialogFixture::SetCheck(int id, bool checked) {
    SendMessageA(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool DialogFixture::PumpUntil(const std::function<bool()>& done,
                              std::chrono::milliseconds deadline) {
    return Pump(done, std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(velkin_test::ScaledMs(deadline.count())));
}

void DialogFixture::PumpFor(std::chrono::milliseconds duration) {
    Pump([] { return false; }, std::chrono::steady_clock::now() + duration);
}

bool DialogFixture::Pump(const std::function<bool()>& done,
                         std::chrono::steady_clock::time_point end) {
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quitPosted_ = true;
                continue;
            }
            if (window_ && IsWindow(window_->Window()) &&
                IsDialogMessageA(window_->Window(), &msg)) {
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

bool ReadStoredValue(const std::string& section, const std::string& name, StoredValue& out) {
    HKEY key;
    const std::string path = DialogFixture::ApplicationKey() + "\\" + section;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD size = 0;
    bool ok =
        RegQueryValueExA(key, name.c_str(), nullptr, &out.type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
        out.bytes.resize(size);
        ok = RegQueryValueExA(key, name.c_str(), nullptr, &out.type, out.bytes.data(), &size) ==
             ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

std::string StoredValue::AsText() const { return std::string(bytes.begin(), bytes.end()); }

long StoredValue::AsInt() const {
    std::int32_t n = 0;
    if (bytes.size() == sizeof n) std::memcpy(&n, bytes.data(), sizeof n);
    return n;
}
