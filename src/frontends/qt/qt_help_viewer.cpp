#include "qt_help_viewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QShortcut>
#include <QUrl>
#include <QWidget>

#include "qt_text.h"

bool QtHelpViewer::Exists(const std::string& path) const {
    return QFileInfo(ToQString(path)).isFile();
}

void QtHelpViewer::Open(const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
}

void CallOnF1(QWidget& window, std::function<void()> action) {
    // An application-wide shortcut also reaches the calendar, a popup window
    // of its own; Qt keeps it from windows that a modal box blocks.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    key->setContext(Qt::ApplicationShortcut);
    QObject::connect(key, &QShortcut::activated, &window, std::move(action));
}
