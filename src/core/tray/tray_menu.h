#pragma once

#include "ports/tray_shell.h"
#include "resource.h"

// The popup of menu IDR_TRAY_MENU ("System Tray"): "Restore" first, which is
// the default item, then "Exit". The Windows program has the same menu as a
// resource; other frontends take it from here.
inline TrayMenu TrayPopupMenu() {
    return TrayMenu{{{ID_TRAY_RESTORE, "Restore"}, {ID_TRAY_EXIT, "Exit"}}};
}
