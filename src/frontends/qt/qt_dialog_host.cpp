/*
 * Carries out the dialog's requests on the widgets of one window. A call with a control id looks
 * the widget up in the window and then goes by its actual class, so an id with no widget, or with
 * one of an unsuitable class, gives an empty, false or zero answer or changes nothing. Text is
 * converted between std::string and QString here. Timers and the end of the run are handed on to
 * the window, and restoring a placement finishes in ShowWindow, so it also decides visibility.
 */
#include "qt_dialog_host.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>

#include "countdown_window.h"
#include "file_chooser.h"
#include "message_box.h"
#include "qt_text.h"
#include "resource.h"
#include "window_attention.h"

QtDialogHost::QtDialogHost(CountdownWindow& window, const AppInfo& app)
    : window_(window), app_(app) {}

std::string QtDialogHost::GetItemText(int id) const {
    QWidget* widget = window_.Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return ToStdString(edit->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) return ToStdString(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return ToStdString(button->text());
    // Also the answer for an empty control, so a caller cannot tell the two apart.
    return {};
}

void QtDialogHost::SetItemText(int id, const std::string& text) {
    QWidget* widget = window_.Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(ToQString(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(ToQString(text));
        // Only labels report a new text to the window, and only once it is set.
        window_.LabelTextChanged(id);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(ToQString(text));
    }
}

bool QtDialogHost::IsDlgButtonChecked(int id) const {
    // Only a QCheckBox counts: another checkable button, such as a radio button, reads as
    // unchecked.
    auto* box = qobject_cast<QCheckBox*>(window_.Control(id));
    return box && box->isChecked();
}

void QtDialogHost::CheckDlgButton(int id, bool checked) {
    if (auto* box = qobject_cast<QCheckBox*>(window_.Control(id))) box->setChecked(checked);
}

void QtDialogHost::EnableItem(int id, bool enabled) {
    if (QWidget* widget = window_.Control(id)) widget->setEnabled(enabled);
}

COleDateTime QtDialogHost::GetPickerTime(int id) const {
    auto* picker = qobject_cast<QDateTimeEdit*>(window_.Control(id));
    if (!picker) return COleDateTime(0.0);
    // The full date and time, whichever part the widget displays. Fractions of a second are
    // dropped below: 14:30:05.900 becomes 14:30:05.
    const QDateTime value = picker->dateTime();
    const QDate d = value.date();
    const QTime t = value.time();
    return COleDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

void QtDialogHost::FocusAndSelectAll(int id) {
    QWidget* widget = window_.Control(id);
    if (!widget) return;
    widget->setFocus(Qt::OtherFocusReason);
    // Needed as well as the focus: a line edit selects its text by itself for Tab or shortcut
    // focus, not for OtherFocusReason.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
}

void QtDialogHost::SetTimer(unsigned id, unsigned periodMs) { window_.StartTimer(id, periodMs); }

void QtDialogHost::KillTimer(unsigned id) { window_.StopTimer(id); }

void QtDialogHost::MessageBox(const std::string& text) {
    ShowWarningBox(&window_, app_.name, ToQString(text));
}

std::optional<std::string> QtDialogHost::ChooseFile() {
    if (const auto path = FileChooser::Choose(&window_)) return ToStdString(*path);
    return std::nullopt;
}

void QtDialogHost::ShowWindow(int showCmd) {
    switch (showCmd) {
        case SW_HIDE:
            window_.hide();
            return;
        case SW_SHOWMINIMIZED:
            // Returns before the raise and activation below, which would work against minimising.
            ShowMinimised(window_);
            return;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            // show() alone would leave a minimised window minimised.
            if (window_.isMinimized()) window_.showNormal();
            window_.show();
            break;
        default:
            window_.show();
            break;
    }
    // Shown and activated, unless the hold kept it hidden.
    if (window_.isVisible()) {
        window_.raise();
        window_.activateWindow();
    }
}

WindowPlacement QtDialogHost::GetWindowPlacement() const {
    WindowPlacement placement;
    // A hidden window that is not minimised is reported as normal, so the hiding itself is not
    // recorded.
    placement.showCmd = window_.isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    // Never minimised or maximised positions of their own, as reported for
    // a dialog on the template's home platform.
    placement.minX = placement.minY = placement.maxX = placement.maxY = -1;
    const QRect frame = window_.frameGeometry();
    placement.normalLeft = frame.left();
    placement.normalTop = frame.top();
    // One past the last pixel, unlike QRect::right(): left 100 and width 300 give 400, not 399.
    // SetWindowPlacement subtracts the edges and gets 300 back.
    placement.normalRight = frame.left() + frame.width();
    placement.normalBottom = frame.top() + frame.height();
    return placement;
}

bool QtDialogHost::KnowsWindowPosition() const {
    // A Wayland client is never told where its window is.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void QtDialogHost::SetWindowPlacement(const WindowPlacement& placement) {
    const QRect frame(placement.normalLeft, placement.normalTop,
                      placement.normalRight - placement.normalLeft,
                      placement.normalBottom - placement.normalTop);
    // Placed before ShowWindow, so that a hidden window has its place before it appears. Any show
    // command other than minimised or hidden, a maximised one included, then becomes
    // SW_SHOWNORMAL.
    window_.PlaceFrame(frame);
    // The size is the template's; only the place and the show state apply.
    ShowWindow(placement.showCmd == SW_SHOWMINIMIZED ? SW_SHOWMINIMIZED
               : placement.showCmd == SW_HIDE        ? SW_HIDE
                                                     : SW_SHOWNORMAL);
}

void QtDialogHost::TrimSystemMenu() {
    // The window manager builds the window menu from the window's hints: no
    // maximise button and a fixed size already leave Size and Maximize out.
}

void QtDialogHost::SetWindowIcons() { window_.setWindowIcon(app_.icon); }

void QtDialogHost::EndDialog(int result) { window_.EndRun(result); }

// The window is the context of the queued call, so Qt drops the call if the window is destroyed
// first. The lambda also uses this host, which must still exist when the event loop runs it.
void QtDialogHost::PostQuitMessage(int exitCode) {
    // Posted: the handler that asked for the end finishes first.
    QMetaObject::invokeMethod(
        &window_, [this, exitCode] { emit window_.runEnded(exitCode); }, Qt::QueuedConnection);
}
