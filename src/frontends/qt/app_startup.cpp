#include "app_startup.h"

#include <QApplication>
#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "program_icon.h"
#include "qt_text.h"

std::string JoinArguments(int argc, char** argv) {
    if (argc < 1) return {};
    // The program by its file name only, quoted as a Windows command line
    // has it, so that the switches are read from the arguments alone.
    std::string name = std::filesystem::path(argv[0]).filename().string();
    std::erase(name, '"');
    std::string line = '"' + name + '"';
    for (int i = 1; i < argc; ++i) {
        line += ' ';
        line += argv[i];
    }
    return line;
}

namespace {
constexpr char kNoSharedMemory[] = "QT_XCB_NO_MITSHM";
}

bool RequestPlainImages() {
    if (qEnvironmentVariableIsSet(kNoSharedMemory)) return false;
    qputenv(kNoSharedMemory, "1");
    return true;
}

void EndPlainImageRequest(bool ours) {
    if (ours) qunsetenv(kNoSharedMemory);
}

AppInfo GatherAppInfo(const std::string& commandLine) {
    AppInfo app;
    app.process.commandLine = commandLine;
    // The resolved executable (/proc/self/exe), not argv[0]: started through
    // a "velkin" symlink or wrapper, the program is still Velkin.
    app.process.executablePath = ToStdString(QCoreApplication::applicationFilePath());
    app.process.pathSeparator = '/';
    app.process.lowerCase = AsciiLowerCase;
    app.name = ToQString(ApplicationNameFromPath(app.process.executablePath));
    app.icon = ProgramIcon();
    QCoreApplication::setApplicationName(app.name);
    QGuiApplication::setApplicationDisplayName(QString());
    QGuiApplication::setWindowIcon(app.icon);
    // The desktop entry the package installs, velkin.desktop: its name on
    // the windows (the Wayland app id, _KDE_NET_WM_DESKTOP_FILE on X11) lets
    // a task manager match them to it. Without it the app id was the
    // executable's name, "Velkin", which names no entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("velkin"));
    // The dialog is hidden for most of a run; the tray's "Exit" ends it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    return app;
}
