// The floor of Velkin's widgets and its icon: a bare Qt dialog holding the
// same 32 controls as Velkin's, of the same Qt classes, placed from the same
// template by the same dialog units, a tray icon, and the status line's
// label rewritten every second. Nothing else: no profile, no alerts, no
// accessibility names, no tray menu. The comparison bench measures it beside
// Velkin, so that the ratio says what Velkin costs beyond what its widgets
// and its icon cost. Like Velkin its close box hides the dialog and the
// process keeps running in the tray.
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>

#include "dialog_units.h"
#include "remaining_text.h"
#include "ui/dialog_template.h"

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* CreateControl(const dialog_template::Control& c, QWidget* parent) {
    using dialog_template::ControlKind;
    switch (c.kind) {
        case ControlKind::TimePicker: {
            auto* picker = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
            picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            return picker;
        }
        case ControlKind::DatePicker: {
            auto* picker = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
            picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            picker->setCalendarPopup(true);
            return picker;
        }
        case ControlKind::Edit:
            return new QLineEdit(parent);
        case ControlKind::CheckBox:
            return new QCheckBox(Text(c.text), parent);
        case ControlKind::PushButton:
            return new QPushButton(Text(c.text), parent);
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(Text(c.text), parent);
            if ((c.style & 0x300u) == 0x300u) box->setAlignment(Qt::AlignHCenter);
            return box;
        }
        case ControlKind::Label:
            return new QLabel(Text(c.text), parent);
    }
    return nullptr;
}

// A plain square: the icon's cost is the tray's, not the picture's.
QIcon TrayPicture() {
    QPixmap picture(22, 22);
    picture.fill(Qt::darkBlue);
    QPainter(&picture).fillRect(5, 5, 12, 12, Qt::white);
    return QIcon(picture);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare Qt dialog, Velkin's widgets"));
    const DialogUnits units(dialog.font());
    dialog.setFixedSize(units.X(dialog_template::kWidth), units.Y(dialog_template::kHeight));
    QLabel* status = nullptr;
    for (const auto& c : dialog_template::kControls) {
        QWidget* widget = CreateControl(c, &dialog);
        widget->setGeometry(units.Rect(c.x, c.y, c.width, c.height));
        widget->setEnabled(!dialog_template::IsDisabled(c));
        if (c.kind == dialog_template::ControlKind::GroupBox) widget->lower();
        if (c.id == IDC_STATUS) status = static_cast<QLabel*>(widget);
    }

    QSystemTrayIcon icon(TrayPicture());
    icon.setToolTip(dialog.windowTitle());
    QObject::connect(&icon, &QSystemTrayIcon::activated, &dialog, &QDialog::show);
    icon.show();

    const QTime stop = QTime::currentTime().addSecs(3600);
    const auto show = [status, stop] { status->setText(RemainingText(stop)); };
    show();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, status, show);
    tick.start(1000);
    dialog.show();
    return application.exec();
}
