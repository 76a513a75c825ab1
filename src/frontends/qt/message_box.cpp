#include "message_box.h"

#include <QLabel>
#include <QMessageBox>

#include "own_frame.h"
#include "window_attention.h"

namespace {
// Longer than any reminder a user types; beyond it the text is not selectable.
constexpr qsizetype kSelectableTextLimit = 1024;
}  // namespace

void ShowWarningBox(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    // The texts are the user's own or the program's; never markup.
    box.setTextFormat(Qt::PlainText);
    // Selectable text is laid out as a whole document, and the box lays its
    // text out several times to find its size: a message of 64 KB kept the
    // dialog from answering for a third of a second. A long text is drawn as
    // a plain label instead, a few times faster, and cannot be selected.
    if (text.size() > kSelectableTextLimit) {
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    ShowToBeNoticed(box);
    LeaveRoomForCaption(box);
    // Shown before its loop runs, so that its frame is settled first; modal
    // from that show on.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    UseOwnFrameWhereQtDrawsIt(box);
    box.exec();
}
