#include "dialog_session.h"

#include <QCoreApplication>

#include "app/help_file.h"
#include "qt_text.h"
#include "session_end_watch.h"

DialogSession::DialogSession(const AppInfo& app)
    : app_(app),
      host_(window_, app_),
      profile_(app_.organization, app_.name),
      sound_(ToStdString(app_.name)),
      tray_(window_, app_.icon),
      dlg_(DialogPorts{host_, profile_, clock_, shell_, sound_, tray_, app_.process}) {
    window_.Attach(&dlg_);
    tray_.SetCallback([this](std::uintptr_t wParam, std::uintptr_t lParam) {
        dlg_.OnTrayCallback(wParam, lParam);
    });
    tray_.SetCommandCallback([this](int command) { dlg_.OnCommand(command); });
    tray_.SetAreaCallback([this] { dlg_.OnNotificationAreaChanged(); });
    CallOnF1(window_, [this] { ShowHelp(app_.process.executablePath, help_, host_); });
}

DialogSession::~DialogSession() { Close(); }

void DialogSession::Open() {
    dlg_.OnInitDialog();
    // The focus starts on the first control in Tab order.
    window_.Control(IDC_TIME_PICKER)->setFocus(Qt::OtherFocusReason);
    // A modal run shows its dialog by itself; the hold decides whether that
    // takes effect. When nothing placed the window, Qt centres it on screen.
    window_.show();
}

void DialogSession::Run() {
    QObject::connect(&window_, &CountdownWindow::runEnded, qApp,
                     [](int exitCode) { QCoreApplication::exit(exitCode); });
    const SessionEndWatch sessionEnd([this] { dlg_.OnSaveSession(); },
                                     [this] { dlg_.OnEndSession(); });
    QCoreApplication::exec();
}

void DialogSession::Close() {
    if (closed_) return;
    closed_ = true;
    window_.hide();
    // The tray object goes first, taking the icon with it.
    dlg_.DestroyWindow();
    window_.Attach(nullptr);
}
