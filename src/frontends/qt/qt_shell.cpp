#include "qt_shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "qt_text.h"

namespace {

// The program the text names: an executable file by its path, or a bare
// program name found on PATH, as the opener of the template's home platform
// finds one. Empty when the text names no program.
QString ProgramNamedBy(const QString& text) {
    const QFileInfo file(text);
    if (file.isFile() && file.isExecutable()) return file.absoluteFilePath();
    if (!text.contains(QLatin1Char('/')) && !file.exists()) {
        return QStandardPaths::findExecutable(text);
    }
    return {};
}

}  // namespace

void QtShell::Open(const std::string& target) {
    const QString text = ToQString(target);
    const QString program = ProgramNamedBy(text);
    // A file with the executable bit that is no program (a document on a
    // disk that marks every file so) goes to the opener instead.
    if (!program.isEmpty() && QProcess::startDetached(program, {})) return;
    QDesktopServices::openUrl(QUrl::fromUserInput(text, QDir::currentPath()));
}
