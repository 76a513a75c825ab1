#pragma once

#include <QString>

class QWidget;

// The program's message box: modal, the application name as caption, the
// warning icon and one OK button. Returns when it is closed.
void ShowWarningBox(QWidget* owner, const QString& caption, const QString& text);
