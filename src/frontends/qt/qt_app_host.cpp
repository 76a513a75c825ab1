#include "qt_app_host.h"

#include "dialog_session.h"
#include "message_box.h"
#include "resource.h"

QtAppHost::QtAppHost(AppInfo app) : app_(std::move(app)) {}

std::string QtAppHost::CommandLine() const { return app_.commandLine; }

std::string QtAppHost::LoadString(int id) const {
    switch (id) {
        case IDS_APP_TITLE:
            return VELKIN_PRODUCT_NAME;
        case IDS_APP_VERSION:
            return VELKIN_PRODUCT_VERSION;
        default:
            return {};
    }
}

void QtAppHost::ShowHelpBox(const std::string& text) {
    // The text's lines end in CR LF; a label breaks lines at LF alone.
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ShowWarningBox(nullptr, app_.name, shown);
}

void QtAppHost::InitCommonControls() {
    // The widgets need no initialisation of their own.
}

void QtAppHost::SetRegistryKey(const std::string& root) {
    app_.organization = QString::fromUtf8(root.data(), static_cast<qsizetype>(root.size()));
}

void QtAppHost::RunMainDialog() {
    DialogSession session(app_);
    session.Open();
    session.Run();
    session.Close();
}
