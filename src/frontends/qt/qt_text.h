#pragma once

#include <QString>
#include <string>
#include <string_view>

// The core's 8-bit text is UTF-8 on Linux. Both conversions keep every byte,
// an embedded NUL included.
inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
