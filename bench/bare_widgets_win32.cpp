// The Win32 floor of Velkin.exe's widgets and icon: Velkin's own dialog
// resource (its 32 controls, the date and time pickers of the common
// controls 6, its font and size), its icon in the tray, and the status line
// rewritten every second. Nothing else: no profile, no alerts, no
// screen-reader objects, no tray menu. The comparison bench measures it
// beside Velkin.exe under Wine, so that the ratio says what Velkin costs
// beyond what its widgets and its icon cost. Its close box hides the dialog
// and the icon stays, as Velkin's does. --at X,Y places it there (pixels).
#include <windows.h>
// windows.h first: these two need its types.
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "remaining_text_win32.h"
#include "resource.h"

namespace {

constexpr UINT_PTR kTick = 1;
constexpr UINT kTrayMessage = WM_APP + 1;
DWORD g_stop = 0;  // tick count at which the hour shown runs out
POINT g_at{-1, -1};
NOTIFYICONDATAA g_icon{};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // Not Velkin's caption: the bench finds Velkin's dialog by it.
            SetWindowTextA(dialog, "Bare Win32 dialog, Velkin's widgets");
            if (g_at.x >= 0) {
                SetWindowPos(dialog, nullptr, g_at.x, g_at.y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            g_icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
            g_icon.hWnd = dialog;
            g_icon.uID = 1;
            g_icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
            g_icon.uCallbackMessage = kTrayMessage;
            g_icon.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
            std::strcpy(g_icon.szTip, "Bare Win32 dialog");
            Shell_NotifyIconA(NIM_ADD, &g_icon);
            g_stop = GetTickCount() + 3600 * 1000;
            ShowRemaining(dialog, IDC_STATUS, g_stop);
            SetTimer(dialog, kTick, 1000, nullptr);
            return TRUE;
        case WM_TIMER:
            if (wParam == kTick) ShowRemaining(dialog, IDC_STATUS, g_stop);
            return TRUE;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
            ShowWindow(dialog, SW_HIDE);
            return TRUE;
        case kTrayMessage:
            ShowWindow(dialog, SW_SHOW);
            return TRUE;
        case WM_DESTROY:
            Shell_NotifyIconA(NIM_DELETE, &g_icon);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    if (const char* at = std::strstr(commandLine, "--at ")) {
        long x = 0, y = 0;
        if (std::sscanf(at + 5, "%ld,%ld", &x, &y) == 2) g_at = {x, y};
    }
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES};
    InitCommonControlsEx(&icc);
    return static_cast<int>(
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, DialogProc, 0));
}
