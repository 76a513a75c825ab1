#pragma once

// The Windows headers, without the macros that would rename the core's own
// functions (GetCurrentTime, MessageBox, LoadString, the profile calls). Our
// code calls the A functions by their full names.
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>

#undef GetCurrentTime
#undef MessageBox
#undef LoadString
#undef GetProfileInt
#undef GetProfileString
#undef WriteProfileString
