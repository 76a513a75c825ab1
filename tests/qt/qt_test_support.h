#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include "app_info.h"
#include "app_startup.h"
#include "test_deadline.h"

// How long a widget test waits for a state it expects: MS milliseconds on an
// idle machine (by default Qt Test's own 5 s), stretched for this one.
inline int WaitMs(int ms = 5000) { return static_cast<int>(velkin_test::ScaledMs(ms)); }

// What a message box showed before the helper closed it.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool ownedByDialog = false;
    int buttons = 0;
};

// Closes the next message box that opens (they are modal and would stop the
// test) and keeps what it showed.
class MessageBoxCloser : public QObject {
public:
    explicit MessageBoxCloser(QWidget* dialog = nullptr) : dialog_(dialog) {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }
    const QList<SeenBox>& Seen() const { return seen_; }

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        SeenBox seen;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.ownedByDialog = dialog_ && box->parentWidget() == dialog_;
        seen.buttons = static_cast<int>(box->buttons().size());
        seen_.append(seen);
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->close();
        }
    }
    QPointer<QWidget> dialog_;
    QTimer timer_;
    QList<SeenBox> seen_;
};

// The program's facts as the real start would gather them, with a command
// line of the test's choosing. The profile lives under the test's own
// XDG_CONFIG_HOME (set by ctest).
inline AppInfo TestAppInfo(const std::string& arguments = {}) {
    AppInfo app = GatherAppInfo("Velkin" + (arguments.empty() ? "" : " " + arguments));
    // The default sound is looked for beside the program; name it so.
    app.process.executablePath = QDir(QCoreApplication::applicationDirPath())
                                     .filePath(QStringLiteral("Velkin"))
                                     .toStdString();
    app.name = QStringLiteral("Velkin");
    app.organization = QStringLiteral("Tandrel Software");
    return app;
}

inline QString ProfilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tandrel Software/Velkin.conf");
}

inline void RemoveProfile() {
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Tandrel Software"))
        .removeRecursively();
}
