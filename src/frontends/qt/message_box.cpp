#include "message_box.h"

#include <QMessageBox>

void ShowWarningBox(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    // The texts are the user's own or the program's; never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
