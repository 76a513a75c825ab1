#pragma once

#include <QString>
#include <QTime>

// The status line the ticking floors rewrite every second, in the form of
// Velkin's own.
inline QString RemainingText(const QTime& stop) {
    const int left = QTime::currentTime().secsTo(stop);
    return QStringLiteral("Time Remaining: (%1) 0 Days")
        .arg(QTime(0, 0).addSecs(qMax(0, left)).toString(u"hh:mm:ss"));
}
