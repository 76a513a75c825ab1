#include "picker.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The locale's long time format (with seconds) without its time zone: the
// picker holds local wall-clock time.
QString TimeFormat() {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

}  // namespace

Picker::Picker(Kind kind, QWidget* parent)
    : QDateTimeEdit(QDateTime::currentDateTime(), parent) {
    if (kind == Kind::Time) {
        setDisplayFormat(TimeFormat());
        setWrapping(true);
    } else {
        setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        setCalendarPopup(true);
    }
}

bool Picker::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }
