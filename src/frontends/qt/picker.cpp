#include "picker.h"

#include <QLocale>

namespace {

// The locale's long time format (with seconds) without its time zone ("t"
// outside quotes): the picker holds local wall-clock time. A plain scan, not
// a regular expression: that would load and compile a regex engine at start.
QString TimeFormat() {
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') quoted = !quoted;
        if (quoted || c != u't') {
            result += c;
            continue;
        }
        while (i + 1 < format.size() && format[i + 1] == u't') ++i;
        // The zone and the spaces around it become one space.
        while (!result.isEmpty() && result.back().isSpace()) result.chop(1);
        while (i + 1 < format.size() && format[i + 1].isSpace()) ++i;
        result += u' ';
    }
    return result.trimmed();
}

}  // namespace

Picker::Picker(Kind kind, QWidget* parent) : QDateTimeEdit(QDateTime::currentDateTime(), parent) {
    if (kind == Kind::Time) {
        setDisplayFormat(TimeFormat());
        setWrapping(true);
    } else {
        setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        setCalendarPopup(true);
    }
}

bool Picker::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }
