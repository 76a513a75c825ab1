#pragma once

#include <QIcon>
#include <QString>
#include <string>

// What the process knows about itself, gathered once at start.
struct AppInfo {
    std::string commandLine;     // the program path as typed, then the arguments
    std::string executablePath;  // the executable's full path
    QString name;                // the application name: caption and profile name
    QString organization;        // the profile's root, set by the start routine
    QIcon icon;
};
