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
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool WaitFor(bool (*done)(const char*), const char* arg, DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (!done(arg)) {
        if (GetTickCount() > end) return false;
        Sleep(20);
    }
    return true;
}

bool Visible(const char* title) {
    HWND w = FindWindowA(nullptr, title);
    return w && IsWindowVisible(w);
}

bool Gone(const char* title) { return FindWindowA(nullptr, title) == nullptr; }

bool MenuOpen(const char*) {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu && IsWindowVisible(menu);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const char* command = argv[1];
    const char* arg = argc > 2 ? argv[2] : "";
    if (!std::strcmp(command, "wait") && argc == 4)
        return WaitFor(Visible, arg, std::atoi(argv[3])) ? 0 : 1;
    if (!std::strcmp(command, "gone") && argc == 4)
        return WaitFor(Gone, arg, std::atoi(argv[3])) ? 0 : 1;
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
        for (int i = 0; i < 50 && !(GetGUIThreadInfo(thread, &info) && info.hwndFocus == item);
             ++i) {
            SetForegroundWindow(w);
            PostMessageA(w, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
            Sleep(50);
        }
        if (info.hwndFocus != item) return 1;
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
