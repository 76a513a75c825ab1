#include "qt_app_host.h"

#include "dialog_session.h"
#include "message_box.h"
#include "qt_text.h"
#include "resource.h"
#include "resource_texts.h"

QtAppHost::QtAppHost(AppInfo app) : app_(std::move(app)) {}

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
    QString shown = ToQString(text);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ShowWarningBox(nullptr, app_.name, shown);
}

void QtAppHost::InitCommonControls() {
    // The widgets need no initialisation of their own.
}

void QtAppHost::SetRegistryKey(const std::string& root) { app_.organization = ToQString(root); }

void QtAppHost::RunMainDialog() {
    DialogSession session(app_);
    session.Open();
    session.Run();
    session.Close();
}
