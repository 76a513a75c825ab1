// The resource numbers of the program: dialog, controls, menu, icon, strings
// and timers, ids only. Plain #defines so that the resource compiler reads this file
// too; the frontends and the core use the ids by these names.
#ifndef VELKIN_RESOURCE_H
#define VELKIN_RESOURCE_H

#define IDD_MAIN 102
#define IDR_MAINFRAME 128
#define IDR_TRAY_MENU 129
#define ID_TRAY_RESTORE 130
#define ID_TRAY_EXIT 131
#define IDS_APP_TITLE 133
#define IDS_APP_VERSION 134

#define IDC_TIME_PICKER 1000
#define IDC_DATE_PICKER 1001
#define IDC_HOURS 1002
#define IDC_MINUTES 1003
#define IDC_SECONDS 1004
#define IDC_START 1005
#define IDC_DAYS 1006
#define IDC_STATUS 1007
#define IDC_CLEAR 1008
#define IDC_ENABLE_MSG 1009
#define IDC_ENABLE_SOUND 1010
#define IDC_ENABLE_RUN 1011
#define IDC_RUN_PATH 1012
#define IDC_BROWSE_RUN 1013
#define IDC_BROWSE_SOUND 1014
#define IDC_TEST 1017
#define IDC_STOP_DATE 1019
#define IDC_MESSAGE 1022
#define IDC_SOUND_PATH 1023
#define IDC_REPEAT 1024
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Window timers of the dialog.
#define IDT_STARTUP 5
#define IDT_TICK 10

#endif  // VELKIN_RESOURCE_H
