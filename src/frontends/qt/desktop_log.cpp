#include "desktop_log.h"

Q_LOGGING_CATEGORY(lcDesktop, "velkin.desktop", QtInfoMsg)
