#include "app_startup.h"

#include <QApplication>

#include "app/command_line.h"

namespace {

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/velkin/velkin-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace

std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        line += argv[i];
    }
    return line;
}

AppInfo GatherAppInfo(const std::string& commandLine) {
    AppInfo app;
    app.commandLine = commandLine;
    app.executablePath = QCoreApplication::applicationFilePath().toStdString();
    app.name = QString::fromStdString(ApplicationNameFromPath(app.executablePath));
    app.icon = ProgramIcon();
    QCoreApplication::setApplicationName(app.name);
    QGuiApplication::setApplicationDisplayName(QString());
    QGuiApplication::setWindowIcon(app.icon);
    // The dialog is hidden for most of a run; the tray's "Exit" ends it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    return app;
}
