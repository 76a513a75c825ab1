#pragma once

#include "ports/tray_shell.h"
#include "resource.h"
#include "resource_texts.h"

// The popup of menu IDR_TRAY_MENU: "Restore" first, which is the default
// item, then "Exit". The Windows program has the same menu as a resource,
// built from the same texts; other frontends take it from here.
inline TrayMenu TrayPopupMenu() {
    return TrayMenu{{{ID_TRAY_RESTORE, VELKIN_TRAY_RESTORE}, {ID_TRAY_EXIT, VELKIN_TRAY_EXIT}}};
}
