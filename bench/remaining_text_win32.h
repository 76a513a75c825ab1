#pragma once

#include <windows.h>

#include <cstdio>

// Writes the status line the ticking Win32 floors rewrite every second, in
// the form of Velkin's own, into control `id`: the time left until the tick
// count `stop`.
inline void ShowRemaining(HWND dialog, int id, DWORD stop) {
    const DWORD now = GetTickCount();
    const DWORD left = now < stop ? (stop - now + 999) / 1000 : 0;
    char text[64];
    std::snprintf(text, sizeof text, "Time Remaining: (%02lu:%02lu:%02lu) 0 Days",
                  static_cast<unsigned long>(left / 3600),
                  static_cast<unsigned long>(left / 60 % 60),
                  static_cast<unsigned long>(left % 60));
    SetDlgItemTextA(dialog, id, text);
}
