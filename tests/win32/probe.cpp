// Looks at and drives another process's windows for the end-to-end test:
//   probe wait TITLE MS        a visible top-level window with this title appears
//   probe gone TITLE MS        no window with this title is left
//   probe text TITLE           prints the texts of its static controls
//   probe press TITLE ID       posts the command ID to it
//   probe item-text TITLE ID   prints the text of its control ID
//   probe close TITLE          clicks its close box (posts SC_CLOSE)
//   probe set-text TITLE ID T  sets the text of its control ID (as typing would)
//   probe check TITLE ID 0|1   unchecks or checks its check box ID
//   probe hidden TITLE         the window exists and is not visible
//   probe tray-menu CHOICE MS  right-clicks the program's tray icon (through its
//                              callback) and picks menu item CHOICE (0-based)
//   probe tray-dblclick        double-clicks the program's tray icon (through
//                              its callback, as Wine's tray does)
//   probe none-from PREFIX MS  no process runs a program whose Windows path
//                              begins with PREFIX (names those still running
//                              when MS pass)
//   probe hold FILE MS MARKER  keeps FILE open, so that it cannot be deleted,
//                              for MS (not stretched: the time it is held is
//                              what is tried), and writes MARKER once it holds
//   probe tray MS              Wine's notification area (its tray window) is up
//   probe keep-desktop FILE    holds the Windows desktop (and so the
//                              notification area in its process) for as long
//                              as FILE exists
// Any other MS is the deadline on an idle machine; it is stretched by the
// build's time scale like every test deadline.
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_deadline.h"

namespace {

bool WaitFor(bool (*done)(const char*), const char* arg, long idleMs) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(velkin_test::ScaledMs(idleMs));
    while (!done(arg)) {
        if (GetTickCount64() > end) return done(arg);
        Sleep(20);
    }
    return true;
}

bool Visible(const char* title) {
    HWND w = FindWindowA(nullptr, title);
    return w && IsWindowVisible(w);
}

bool Gone(const char* title) { return FindWindowA(nullptr, title) == nullptr; }

bool TrayUp(const char*) { return FindWindowA("Shell_TrayWnd", nullptr) != nullptr; }

bool MenuOpen(const char*) {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu && IsWindowVisible(menu);
}

// The programs that processes run whose paths begin with PREFIX, whole.
std::vector<std::string> RunningFrom(const std::string& prefix) {
    std::vector<std::string> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return {"(no process list)"};
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process) continue;
        char image[MAX_PATH * 2] = {};
        DWORD size = sizeof image;
        if (QueryFullProcessImageNameA(process, 0, image, &size) && size >= prefix.size() &&
            CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, image, int(prefix.size()),
                           prefix.c_str(), int(prefix.size())) == CSTR_EQUAL)
            found.push_back(image);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

bool NoneFrom(const char* prefix) { return RunningFrom(prefix).empty(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const char* command = argv[1];
    const char* arg = argc > 2 ? argv[2] : "";
    if (!std::strcmp(command, "wait") && argc == 4)
        return WaitFor(Visible, arg, std::atoi(argv[3])) ? 0 : 1;
    if (!std::strcmp(command, "gone") && argc == 4)
        return WaitFor(Gone, arg, std::atoi(argv[3])) ? 0 : 1;
    if (!std::strcmp(command, "none-from") && argc == 4) {
        if (WaitFor(NoneFrom, arg, std::atoi(argv[3]))) return 0;
        for (const std::string& image : RunningFrom(arg))
            std::printf("still running: %s\n", image.c_str());
        return 1;
    }
    if (!std::strcmp(command, "hold") && argc == 5) {
        HANDLE held =
            CreateFileA(arg, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (held == INVALID_HANDLE_VALUE) return 1;
        HANDLE marker = CreateFileA(argv[4], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (marker == INVALID_HANDLE_VALUE) return 1;
        CloseHandle(marker);
        Sleep(static_cast<DWORD>(std::atoi(argv[3])));
        CloseHandle(held);
        return 0;
    }
    if (!std::strcmp(command, "tray") && argc == 3)
        return WaitFor(TrayUp, nullptr, std::atoi(arg)) ? 0 : 1;
    if (!std::strcmp(command, "keep-desktop") && argc == 3) {
        // A user of the desktop from its first call into it, and with no
        // window of its own: nothing for the end of the session to ask.
        if (!GetDesktopWindow()) return 1;
        while (GetFileAttributesA(arg) != INVALID_FILE_ATTRIBUTES) Sleep(100);
        return 0;
    }
    if (!std::strcmp(command, "text")) {
        HWND w = FindWindowA(nullptr, arg);
        if (!w) return 1;
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char cls[32] = {}, text[1024] = {};
            GetClassNameA(c, cls, sizeof cls);
            if (lstrcmpiA(cls, "Static")) continue;
            SendMessageA(c, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
            if (*text) std::printf("%s\n", text);
        }
        return 0;
    }
    if (!std::strcmp(command, "press") && argc == 4) {
        HWND w = FindWindowA(nullptr, arg);
        return w && PostMessageA(w, WM_COMMAND, std::atoi(argv[3]), 0) ? 0 : 1;
    }
    if (!std::strcmp(command, "item-text") && argc == 4) {
        char text[512] = {};
        GetDlgItemTextA(FindWindowA(nullptr, arg), std::atoi(argv[3]), text, sizeof text);
        std::printf("%s\n", text);
        return 0;
    }
    if (!std::strcmp(command, "close")) {
        HWND w = FindWindowA(nullptr, arg);
        return w && PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    }
    if (!std::strcmp(command, "set-text") && argc == 5) {
        HWND item = GetDlgItem(FindWindowA(nullptr, arg), std::atoi(argv[3]));
        return item && SendMessageA(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4])) ? 0 : 1;
    }
    if (!std::strcmp(command, "check") && argc == 5) {
        HWND item = GetDlgItem(FindWindowA(nullptr, arg), std::atoi(argv[3]));
        if (!item) return 1;
        SendMessageA(item, BM_SETCHECK, std::atoi(argv[4]) ? BST_CHECKED : BST_UNCHECKED, 0);
        return 0;
    }
    // key TITLE ID VK: the keyboard focus to the dialog's control, then the
    // key pressed and let go there, as a user's keyboard would.
    if (!std::strcmp(command, "key") && argc == 5) {
        HWND w = FindWindowA(nullptr, arg);
        HWND item = GetDlgItem(w, std::atoi(argv[3]));
        if (!item) return 1;
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        const DWORD thread = GetWindowThreadProcessId(w, nullptr);
        // Until the focus is there: a window just made the foreground one may
        // still be taking its own focus back.
        const ULONGLONG end =
            GetTickCount64() + static_cast<ULONGLONG>(velkin_test::ScaledMs(5000));
        while (!(GetGUIThreadInfo(thread, &info) && info.hwndFocus == item)) {
            if (GetTickCount64() > end) return 1;
            SetForegroundWindow(w);
            PostMessageA(w, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
            Sleep(50);
        }
        INPUT key[2] = {};
        key[0].type = INPUT_KEYBOARD;
        key[0].ki.wVk = static_cast<WORD>(std::atoi(argv[4]));
        key[1] = key[0];
        key[1].ki.dwFlags = KEYEVENTF_KEYUP;
        return SendInput(2, key, sizeof(INPUT)) == 2 ? 0 : 1;
    }
    if (!std::strcmp(command, "hidden")) {
        HWND w = FindWindowA(nullptr, arg);
        return w && !IsWindowVisible(w) ? 0 : 1;
    }
    if (!std::strcmp(command, "tray-dblclick")) {
        HWND tray = FindWindowA("VelkinTrayWindow", nullptr);
        return tray && PostMessageA(tray, RegisterWindowMessageA("Mervok tray notification"), 129,
                                    WM_LBUTTONDBLCLK)
                   ? 0
                   : 1;
    }
    if (!std::strcmp(command, "tray-menu") && argc == 4) {
        HWND tray = FindWindowA("VelkinTrayWindow", nullptr);
        if (!tray) return 1;
        PostMessageA(tray, RegisterWindowMessageA("Mervok tray notification"), 129, WM_RBUTTONUP);
        if (!WaitFor(MenuOpen, nullptr, std::atoi(argv[3]))) return 1;
        HWND menu = FindWindowA("#32768", nullptr);
        for (int i = 0; i <= std::atoi(arg); ++i) PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
        return 0;
    }
    return 2;
}
