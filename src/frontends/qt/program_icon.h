#pragma once

#include <QIcon>

// The program's icon, drawn from its pictures in the resources. Each picture
// is read when a size is asked for and not kept: the window's icon hint asks
// for every size once, and holding them all would cost about 350 KB for the
// whole run (the tray redraws its small one seldom).
QIcon ProgramIcon();
