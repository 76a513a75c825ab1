#pragma once

#include <QLoggingCategory>

// What the program learns of the desktop and decides from it: the
// notification areas it sees, whether the dialog shows at start, and the
// clicks and menu choices the notification area passes on.
// Quiet unless asked for: QT_LOGGING_RULES="velkin.desktop.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
