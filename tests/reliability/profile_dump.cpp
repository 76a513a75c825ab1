// Prints the Linux program's profile file as the program's own format reader
// sees it, as JSON: whether it parsed, and every value with its kind. The
// reliability scripts judge from this whether a profile came back whole.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROFILE.conf\n", argv[0]);
        return 2;
    }
    QSettings settings(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    QJsonObject values;
    for (const QString& key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        QJsonObject entry;
        if (value.typeId() == QMetaType::QByteArray) {
            entry[QStringLiteral("kind")] = QStringLiteral("bytes");
            entry[QStringLiteral("value")] = QString::fromLatin1(value.toByteArray().toHex());
        } else {
            entry[QStringLiteral("kind")] = QStringLiteral("text");
            entry[QStringLiteral("value")] = value.toString();
        }
        values[key] = entry;
    }
    const char* status = settings.status() == QSettings::NoError       ? "ok"
                         : settings.status() == QSettings::FormatError ? "format-error"
                                                                       : "access-error";
    QJsonObject out;
    out[QStringLiteral("status")] = QString::fromLatin1(status);
    out[QStringLiteral("values")] = values;
    std::puts(QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}
