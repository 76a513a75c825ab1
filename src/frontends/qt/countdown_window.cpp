#include "countdown_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "control_accessibility.h"
#include "desktop_log.h"
#include "dialog_units.h"
#include "opaque_labels.h"
#include "own_frame.h"
#include "picker.h"
#include "qt_text.h"
#include "screen_placement.h"
#include "ui/countdown_dlg.h"
#include "ui/dialog_template.h"

namespace {

QWidget* CreateControl(const dialog_template::Control& c, QWidget* parent) {
    using dialog_template::ControlKind;
    switch (c.kind) {
        case ControlKind::TimePicker:
            return new Picker(Picker::Kind::Time, parent);
        case ControlKind::DatePicker:
            return new Picker(Picker::Kind::Date, parent);
        case ControlKind::Edit:
            return new QLineEdit(parent);
        case ControlKind::CheckBox:
            return new QCheckBox(ToQString(c.text), parent);
        case ControlKind::PushButton: {
            auto* button = new QPushButton(ToQString(c.text), parent);
            // No default button: Enter belongs to the dialog, not to a button.
            button->setAutoDefault(false);
            button->setDefault(false);
            return button;
        }
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(ToQString(c.text), parent);
            // 0x300 in the style centres the caption ("Timer Status" has it left).
            box->setAlignment((c.style & 0x300u) == 0x300u ? Qt::AlignHCenter : Qt::AlignLeft);
            return box;
        }
        case ControlKind::Label:
            return new QLabel(ToQString(c.text), parent);
    }
    return nullptr;
}

}  // namespace

CountdownWindow::CountdownWindow()
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint) {
    setWindowTitle(ToQString(dialog_template::kCaption));
    setSizeGripEnabled(false);
    BuildControls();
}

CountdownWindow::~CountdownWindow() = default;

void CountdownWindow::BuildControls() {
    const DialogUnits units(font());
    setFixedSize(units.X(dialog_template::kWidth), units.Y(dialog_template::kHeight));

    // Created in template order, which gives Qt's focus chain the Tab order.
    std::vector<QWidget*> frames;
    std::vector<QWidget*> inOrder;
    int unnamed = 0;
    for (const auto& c : dialog_template::kControls) {
        QWidget* widget = CreateControl(c, this);
        inOrder.push_back(widget);
        widget->setGeometry(units.Rect(c.x, c.y, c.width, c.height));
        widget->setEnabled(!dialog_template::IsDisabled(c));
        const int key = c.id == IDC_STATIC ? -1 - unnamed++ : c.id;
        widget->setObjectName(c.id == IDC_STATIC ? QStringLiteral("static%1").arg(-key)
                                                 : QStringLiteral("control%1").arg(c.id));
        controls_[key] = widget;
        if (c.kind == dialog_template::ControlKind::GroupBox ||
            c.kind == dialog_template::ControlKind::Label) {
            // Frames and labels sit behind the controls they surround and
            // let the mouse through to them.
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            widget->setFocusPolicy(Qt::NoFocus);
            if (c.kind == dialog_template::ControlKind::GroupBox) frames.push_back(widget);
        }
        if (c.kind == dialog_template::ControlKind::Label && c.id != IDC_STATIC) {
            auto* label = static_cast<QLabel*>(widget);
            writtenLabels_.push_back(label);
            DrawWithoutShaping(*label);
            politeLabels_[c.id] = new PoliteLabel(*label, inOrder.size() - 1);
        }
    }
    for (QWidget* frame : frames) frame->lower();
    NameControls(inOrder);
}

void CountdownWindow::LabelTextChanged(int id) {
    if (const auto it = politeLabels_.find(id); it != politeLabels_.end())
        it->second->TextChanged();
}

void CountdownWindow::Attach(CCountdownDlg* dlg) {
    dlg_ = dlg;
    ConnectControls();
}

void CountdownWindow::ConnectControls() {
    const auto click = [this](int id, void (CCountdownDlg::*handler)()) {
        connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this,
                [this, handler] { (dlg_->*handler)(); });
    };
    click(IDC_START, &CCountdownDlg::OnStartButton);
    click(IDC_CLEAR, &CCountdownDlg::ClearTimer);
    click(IDC_TEST, &CCountdownDlg::OnTestNotifications);
    click(IDC_BROWSE_RUN, &CCountdownDlg::OnBrowseRun);
    click(IDC_BROWSE_SOUND, &CCountdownDlg::OnBrowseSound);

    for (const int id : {IDC_DAYS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS}) {
        connect(static_cast<QLineEdit*>(Control(id)), &QLineEdit::textChanged, this,
                [this] { dlg_->OnCountChanged(); });
    }
    for (const int id : {IDC_TIME_PICKER, IDC_DATE_PICKER}) {
        connect(static_cast<QDateTimeEdit*>(Control(id)), &QDateTimeEdit::dateTimeChanged, this,
                [this] { dlg_->OnPickerChanged(); });
    }
}

QWidget* CountdownWindow::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void CountdownWindow::StartTimer(unsigned id, unsigned periodMs) {
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        // The coarse default may fire a few percent early; a tick must not.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] {
            if (dlg_) dlg_->OnTimer(id);
            if (id == IDT_STARTUP)
                qCDebug(lcDesktop, "start-up over: the dialog %s",
                        isVisible() ? "shown" : "hidden");
        });
    }
    timer->start(static_cast<int>(periodMs));
}

void CountdownWindow::StopTimer(unsigned id) {
    if (const auto it = timers_.find(id); it != timers_.end()) it->second->stop();
}

void CountdownWindow::PlaceFrame(const QRect& frame) {
    if (!storedPlace_) storedPlace_ = new StoredPlace(*this);
    storedPlace_->Apply(frame);
}

void CountdownWindow::EndRun(int result) {
    setResult(result);
    hide();
    emit runEnded(0);
}

void CountdownWindow::setVisible(bool visible) {
    // Every show request, whatever its origin, passes the hold-hidden rule.
    if (visible && dlg_) {
        unsigned flags = SWP_SHOWWINDOW;
        dlg_->OnWindowPosChanging(flags);
        if ((flags & SWP_SHOWWINDOW) == 0) return;
    }
    QDialog::setVisible(visible);
    if (visible) UseOwnFrameWhereQtDrawsIt(*this);
}

void CountdownWindow::accept() {
    if (dlg_) dlg_->OnOK();
}

void CountdownWindow::reject() {
    if (dlg_) dlg_->OnCancel();
}

void CountdownWindow::FillWrittenLabels() {
    for (QLabel* label : writtenLabels_) FillWithWhatIsBehind(*label);
}

void CountdownWindow::showEvent(QShowEvent* event) {
    // Polished by now: what lies behind the labels is final.
    FillWrittenLabels();
    QDialog::showEvent(event);
}

void CountdownWindow::changeEvent(QEvent* event) {
    const auto type = event->type();
    if (isVisible() && (type == QEvent::PaletteChange || type == QEvent::StyleChange)) {
        FillWrittenLabels();
    }
    QDialog::changeEvent(event);
}

void CountdownWindow::closeEvent(QCloseEvent* event) {
    // The close box hides the window; it never ends the program.
    event->ignore();
    if (dlg_) dlg_->OnSysCommand(SC_CLOSE);
}

void CountdownWindow::keyPressEvent(QKeyEvent* event) {
    if (!dlg_) return QDialog::keyPressEvent(event);
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        dlg_->OnCancel();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        // A push button with the focus takes Enter as a click; anywhere else
        // Enter is the dialog's OK.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else {
            dlg_->OnOK();
        }
    } else if (key == Qt::Key_F4 && modifiers == Qt::AltModifier) {
        // Without a window manager nobody else turns Alt+F4 into a close.
        dlg_->OnSysCommand(SC_CLOSE);
    } else {
        QDialog::keyPressEvent(event);
    }
}
