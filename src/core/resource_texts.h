// The program's own texts that the Windows resource script and the C++ code
// both read: plain #defines, so that the resource compiler takes them too.
#ifndef VELKIN_RESOURCE_TEXTS_H
#define VELKIN_RESOURCE_TEXTS_H

#define VELKIN_PRODUCT_NAME "Velkin"
#define VELKIN_PRODUCT_VERSION "1.0.0.1"
#define VELKIN_TRAY_TIP "Velkin"

// The main dialog's frame.
#define VELKIN_DIALOG_CAPTION "Varez Velkin"
#define VELKIN_DIALOG_FONT_FACE "MS Shell Dlg"
#define VELKIN_DIALOG_FONT_SIZE 8
#define VELKIN_DIALOG_WIDTH 252
#define VELKIN_DIALOG_HEIGHT 274
#define VELKIN_DIALOG_STYLE 0x80CA00C8
#define VELKIN_DIALOG_EXSTYLE 0x00040000
#define VELKIN_CREDIT "Written by the Velkin developers"

// The tray icon's popup menu: "Restore" is the default item.
#define VELKIN_TRAY_POPUP "System Tray"
#define VELKIN_TRAY_RESTORE "Restore"
#define VELKIN_TRAY_EXIT "Exit"

#endif  // VELKIN_RESOURCE_TEXTS_H
