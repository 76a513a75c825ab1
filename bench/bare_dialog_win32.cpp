// The floor Win32 sets under the same build: one empty dialog from a
// template in memory, nothing else. With --ticking-label the dialog holds
// one static text whose text is rewritten every second, as a countdown's
// status line is: the floor for a window that shows one changing line. That
// dialog has the width and font of Velkin's own. --at X,Y places it there
// (in pixels), so that the bench can set the dialogs side by side: a window
// covered by another draws less. Built with
// VELKIN_COMMON_CONTROLS it also carries Velkin's manifest and loads the
// common controls 6 (the library of Velkin's date and time pickers), as
// any dialog with one such control must. The comparison bench measures
// them beside Velkin.exe under Wine.
#include <windows.h>
#ifdef VELKIN_COMMON_CONTROLS
#include <commctrl.h>
#endif

#include <cstdio>
#include <cstring>

#include "remaining_text_win32.h"
#include "resource_texts.h"

namespace {

constexpr int kLabel = 100;
constexpr UINT_PTR kTick = 1;
DWORD g_stop = 0;  // tick count at which the hour shown runs out
POINT g_at{-1, -1};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        if (g_at.x >= 0) {
            SetWindowPos(dialog, nullptr, g_at.x, g_at.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (lParam) {
            g_stop = GetTickCount() + 3600 * 1000;
            ShowRemaining(dialog, kLabel, g_stop);
            SetTimer(dialog, kTick, 1000, nullptr);
        }
        return TRUE;
    }
    if (message == WM_TIMER && wParam == kTick) {
        ShowRemaining(dialog, kLabel, g_stop);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    if (message == WM_CLOSE) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

// Appends a NUL-terminated UTF-16 copy of an ASCII text.
WORD* Append(WORD* at, const char* text) {
    for (const char* c = text; *c; ++c) *at++ = static_cast<WORD>(*c);
    *at++ = 0;
    return at;
}

WORD* AlignTo4(WORD* at) {
    return reinterpret_cast<WORD*>((reinterpret_cast<ULONG_PTR>(at) + 3) & ~ULONG_PTR{3});
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const bool ticking = std::strstr(commandLine, "--ticking-label") != nullptr;
    if (const char* at = std::strstr(commandLine, "--at ")) {
        long x = 0, y = 0;
        if (std::sscanf(at + 5, "%ld,%ld", &x, &y) == 2) g_at = {x, y};
    }
#ifdef VELKIN_COMMON_CONTROLS
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
#endif
    // DLGTEMPLATE, no menu, the standard class, the caption, the font; then
    // the one static text when ticking.
    alignas(4) WORD memory[256] = {};
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(memory);
    // Top left, clear of Velkin's dialog, which is centred.
    dialog->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT;
    dialog->cdit = ticking ? 1 : 0;
    dialog->x = 4;
    dialog->y = 4;
    dialog->cx = ticking ? VELKIN_DIALOG_WIDTH : 200;
    dialog->cy = ticking ? 40 : 150;
    WORD* tail = reinterpret_cast<WORD*>(dialog + 1);
    *tail++ = 0;  // no menu
    *tail++ = 0;  // the standard dialog class
    tail = Append(tail, ticking ? "Bare Win32 dialog, one ticking label" : "Bare Win32 dialog");
    *tail++ = VELKIN_DIALOG_FONT_SIZE;
    tail = Append(tail, VELKIN_DIALOG_FONT_FACE);
    if (ticking) {
        tail = AlignTo4(tail);
        auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(tail);
        item->style = WS_CHILD | WS_VISIBLE | SS_LEFT;
        item->x = 7;
        item->y = 14;
        item->cx = 186;
        item->cy = 10;
        item->id = kLabel;
        tail = reinterpret_cast<WORD*>(item + 1);
        *tail++ = 0xFFFF;  // a class given by its atom:
        *tail++ = 0x0082;  // static
        *tail++ = 0;       // no text yet
        *tail++ = 0;       // no creation data
    }
    return static_cast<int>(
        DialogBoxIndirectParamW(instance, dialog, nullptr, DialogProc, ticking ? 1 : 0));
}
