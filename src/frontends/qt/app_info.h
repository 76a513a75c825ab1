#pragma once

#include <QIcon>
#include <QString>

#include "ports/process_facts.h"

// What the process knows about itself, gathered once at start.
struct AppInfo {
    ProcessFacts process;
    QString name;          // the application name: caption and profile name
    QString organization;  // the profile's root, set by the start routine
    QIcon icon;
};
