#pragma once

// The window system's own numbers that the dialog's rules speak in: results,
// system commands, show commands, window-position flags and mouse messages.
// The Windows headers define the same names with the same values.
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#endif
#ifndef SC_CLOSE
#define SC_CLOSE 0xF060
#endif
#ifndef SW_HIDE
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_RESTORE 9
#endif
#ifndef SWP_SHOWWINDOW
#define SWP_SHOWWINDOW 0x0040
#endif
#ifndef WM_LBUTTONDBLCLK
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONUP 0x0205
#endif
