// The floor Win32 sets under the same build: one empty dialog from a
// template in memory, nothing else. The comparison bench measures it beside
// Velkin.exe under Wine.
#include <windows.h>

namespace {

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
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

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // DLGTEMPLATE, then empty menu and class, the caption, no controls.
    alignas(4) WORD memory[64] = {};
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(memory);
    dialog->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_CENTER;
    dialog->cdit = 0;
    dialog->cx = 200;
    dialog->cy = 150;
    WORD* tail = reinterpret_cast<WORD*>(dialog + 1);
    *tail++ = 0;  // no menu
    *tail++ = 0;  // the standard dialog class
    for (const char* c = "Bare Win32 dialog"; *c; ++c) *tail++ = static_cast<WORD>(*c);
    *tail++ = 0;
    return static_cast<int>(DialogBoxIndirectParamW(instance, dialog, nullptr, DialogProc, 0));
}
