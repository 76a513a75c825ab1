#pragma once

#include "windows_api.h"

// Window messages registered by text, the same id in every process. Both are
// registered while the program initialises its statics, before any window
// exists.
extern const UINT g_nTrayNotifyMsg;      // "Mervok tray notification"
extern const UINT g_nTaskbarCreatedMsg;  // "TaskbarCreated", sent when the shell starts
