#include "qt_profile_file.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace profile_file {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

int HexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int OctalValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

bool IsAsciiLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// ---- reading -------------------------------------------------------------

// One line of the file, from `pos` on, and the place in it of its first '='
// outside quotes (-1 for none). A line end inside quotes or after a
// backslash belongs to the line; a ';' outside quotes ends it, and one at
// the start of a line makes that line a comment, which is passed over.
struct Line {
    QByteArrayView text;
    qsizetype equals = -1;
};

bool NextLine(QByteArrayView data, qsizetype& pos, Line& line) {
    const qsizetype size = data.size();
    qsizetype start = pos;
    while (start < size && IsBlank(data[start])) ++start;
    qsizetype equals = -1;
    bool inQuotes = false;
    qsizetype i = start;
    while (i < size) {
        const char ch = data[i++];
        if (ch == '=') {
            if (!inQuotes && equals < 0) equals = i - 1 - start;
        } else if (IsLineEnd(ch)) {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            // The escaped character is the value's business; CR LF and LF CR
            // after a backslash are one line end.
            if (i < size) {
                const char escaped = data[i++];
                if (i < size && IsLineEnd(escaped) && IsLineEnd(data[i]) && data[i] != escaped) ++i;
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == start + 1) {
                while (i < size && !IsLineEnd(data[i])) ++i;
                while (i < size && IsBlank(data[i])) ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.text = data.sliced(start, i - start);
    line.equals = equals;
    return i > start;
}

// A section's or a key's stored name: "%XX" and "%UXXXX" stand for one
// character, a backslash for '/'.
QString UnescapeName(QByteArrayView stored) {
    const QString text = QString::fromUtf8(stored);
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'\\') {
            name += u'/';
            ++i;
            continue;
        }
        if (text[i] == u'%') {
            const bool wide = i + 1 < text.size() && text[i + 1] == u'U';
            const qsizetype first = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            bool ok = false;
            ushort code = 0;
            if (first + digits <= text.size())
                code = QStringView(text).sliced(first, digits).toUShort(&ok, 16);
            if (ok) {
                name += QChar(code);
                i = first + digits;
                continue;
            }
        }
        name += text[i++];
    }
    return name;
}

QString SectionPrefix(QByteArrayView header) {
    qsizetype end = header.indexOf(']');
    if (end < 0) end = header.size();
    const QByteArrayView name = header.first(end).sliced(1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0) return {};
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.sliced(1)) + u'/';
    return UnescapeName(name) + u'/';
}

char NamedEscape(char c) {
    switch (c) {
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        case '"':
        case '?':
        case '\'':
        case '\\':
            return c;
        default:
            return 0;
    }
}

// A value as stored, unquoted and unescaped: one text, or a list where
// commas outside quotes part it. Blanks around an item go unless quoted or
// escaped; "\xHHHH" and "\OOO" are one character each, a backslash before
// a line end continues the value on the next line. The bytes between are
// UTF-8, decoded as one stream: a sequence cut off at the end is dropped.
struct StoredValue {
    QStringList items;
    bool isList = false;
};

StoredValue UnescapeValue(QByteArrayView s) {
    StoredValue value;
    QString item;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    const qsizetype size = s.size();
    qsizetype i = 0;
    bool inQuotes = false;
    bool quoted = false;     // the item had quotes: its outer blanks stay
    qsizetype keepUpTo = 0;  // the item's characters before here stay
    bool chopAtEnd = true;
    const auto skipBlanks = [&] {
        while (i < size && (s[i] == ' ' || s[i] == '\t')) ++i;
        keepUpTo = item.size();
    };
    const auto chopBlanks = [&] {
        if (quoted) return;
        while (item.size() > keepUpTo && (item.back() == u' ' || item.back() == u'\t'))
            item.chop(1);
    };
    // The digits of a numeric escape from s[i] on, after `code` so far.
    const auto numericEscape = [&](char16_t code, int base) {
        for (int digit;
             i < size && (digit = base == 16 ? HexValue(uchar(s[i])) : OctalValue(s[i])) >= 0; ++i)
            code = char16_t(code * base + digit);
        item += QChar(code);
    };

    skipBlanks();
    while (i < size) {
        const char ch = s[i];
        if (ch == '\\') {
            if (++i >= size) {
                chopAtEnd = false;
                break;
            }
            const char escaped = s[i++];
            if (const char named = NamedEscape(escaped)) {
                item += QLatin1Char(named);
            } else if (escaped == 'x') {
                if (i >= size) {
                    chopAtEnd = false;
                    break;
                }
                if (HexValue(uchar(s[i])) >= 0) numericEscape(0, 16);
            } else if (OctalValue(escaped) >= 0) {
                numericEscape(char16_t(OctalValue(escaped)), 8);
            } else if (IsLineEnd(escaped)) {
                if (i < size && IsLineEnd(s[i]) && s[i] != escaped) ++i;
            }  // any other escaped character is dropped
            keepUpTo = item.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) skipBlanks();
        } else if (ch == ',' && !inQuotes) {
            chopBlanks();
            value.isList = true;
            value.items.append(item);
            item.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            qsizetype end = i + 1;
            while (end < size && s[end] != '\\' && s[end] != '"' && s[end] != ',') ++end;
            item += fromUtf8(s.sliced(i, end - i));
            i = end;
        }
    }
    if (chopAtEnd) chopBlanks();
    value.items.append(item);
    return value;
}

// The toolkit's encoded forms look like "@Name(...)".
bool IsEncodedForm(const QString& text) {
    if (!text.startsWith(u'@') || !text.endsWith(u')')) return false;
    qsizetype i = 1;
    while (i < text.size() && IsAsciiLetter(text[i].unicode())) ++i;
    return i > 1 && i < text.size() && text[i] == u'(';
}

// What a stored text stands for: a text, a byte record, or nothing the
// program reads.
std::optional<QVariant> Decode(const QString& text) {
    if (text.startsWith(QLatin1String("@@"))) return QVariant(text.sliced(1));
    if (!IsEncodedForm(text)) return QVariant(text);
    if (text.startsWith(QLatin1String("@ByteArray(")))
        return QVariant(QStringView(text).sliced(11).chopped(1).toLatin1());
    if (text.startsWith(QLatin1String("@String("))) return QVariant(text.sliced(8).chopped(1));
    return std::nullopt;
}

// A list of plain texts is a text list; one with an item that begins with a
// single '@' is a list of values, as long as none of them is in a foreign
// form.
std::optional<QVariant> Decode(const StoredValue& stored) {
    if (!stored.isList) return Decode(stored.items.front());
    const auto marked = [](const QString& text) {
        return text.startsWith(u'@') && !text.startsWith(QLatin1String("@@"));
    };
    if (std::none_of(stored.items.cbegin(), stored.items.cend(), marked)) {
        QStringList texts;
        for (const QString& text : stored.items) texts.append(Decode(text)->toString());
        return QVariant(texts);
    }
    QVariantList items;
    for (const QString& text : stored.items) {
        std::optional<QVariant> item = Decode(text);
        if (!item) return std::nullopt;
        items.append(*item);
    }
    return QVariant(items);
}

// ---- writing -------------------------------------------------------------

void EscapeName(const QString& name, QByteArray& out) {
    for (const QChar c : name) {
        const char16_t ch = c.unicode();
        if (ch == '/') {
            out += '\\';
        } else if (IsAsciiLetter(ch) || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' ||
                   ch == '.') {
            out += char(ch);
        } else if (ch <= 0xff) {
            out += '%' + QByteArray::number(ch, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U" + QByteArray::number(ch, 16).toUpper().rightJustified(4, '0');
        }
    }
}

// The header of the keys whose names start with PREFIX: [General] for those
// without a slash, else the part before the first slash. A key that starts
// with a slash (read under "[]" or a header that starts with a backslash)
// has an empty section name, kept as "[]": under [General] it would read
// back without its slash as another key, "/Settings/Msg" as the message.
QByteArray SectionHeader(const QString& prefix) {
    if (prefix.isEmpty()) return "[General]\n";
    QByteArray name;
    EscapeName(prefix.chopped(1), name);
    if (name.compare("general", Qt::CaseInsensitive) == 0) return "[%General]\n";
    return '[' + name + "]\n";
}

// A value's text before escaping: a byte record one character a byte, a
// text with a NUL in "@String(...)", a leading '@' doubled.
QString StoredText(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        return QLatin1String("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) + u')';
    }
    const QString text = value.toString();
    if (text.contains(QChar(0))) return QLatin1String("@String(") + text + u')';
    if (text.startsWith(u'@')) return u'@' + text;
    return text;
}

// Control characters escaped, quotes and backslashes too; in a byte record
// every byte from 0x7f up as "\xHH", in a text the rest in UTF-8. A hex
// digit right after a numeric escape would be read as part of it, so it is
// escaped too. Quoted when the text holds ',', ';' or '=' or begins or ends
// with a blank.
void EscapeText(const QString& text, QByteArray& out) {
    const bool bytes = text.startsWith(QLatin1String("@ByteArray("));
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool afterNumber = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == ';' || ch == ',' || ch == '=') needsQuotes = true;
        if (afterNumber && HexValue(ch) >= 0) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        afterNumber = false;
        switch (ch) {
            case '\0':
                out += "\\0";
                afterNumber = true;
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\v':
                out += "\\v";
                break;
            case '"':
            case '\\':
                out += '\\';
                out += char(ch);
                break;
            default:
                if (ch <= 0x1f || (bytes && ch >= 0x7f)) {
                    out += "\\x" + QByteArray::number(ch, 16);
                    afterNumber = true;
                } else if (ch < 0x80) {
                    out += char(ch);
                } else {
                    const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() &&
                                                    text[i + 1].isLowSurrogate()
                                                ? 2
                                                : 1;
                    out += QStringView(text).sliced(i, units).toUtf8();
                    i += units - 1;
                }
        }
    }
    if (needsQuotes || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void EscapeValue(const QVariant& value, QByteArray& out) {
    const int type = value.typeId();
    const bool list = type == QMetaType::QStringList || type == QMetaType::QVariantList;
    if (list && value.toList().size() > 1) {
        bool first = true;
        for (const QVariant& item : value.toList()) {
            if (!first) out += ", ";
            first = false;
            EscapeText(StoredText(item), out);
        }
        return;
    }
    EscapeText(StoredText(value), out);
}

}  // namespace

bool Read(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray bytes = device.readAll();
    QByteArrayView data(bytes);
    if (data.startsWith("\xef\xbb\xbf")) data = data.sliced(3);
    QString section;
    qsizetype pos = 0;
    Line line;
    while (NextLine(data, pos, line)) {
        if (line.text.startsWith('[')) {
            section = SectionPrefix(line.text);
            continue;
        }
        if (line.equals < 0) continue;
        const QString key = section + UnescapeName(line.text.first(line.equals).trimmed());
        if (std::optional<QVariant> value =
                Decode(UnescapeValue(line.text.sliced(line.equals + 1))))
            map.insert(key, *value);
        else
            map.remove(key);
    }
    return true;
}

bool Write(QIODevice& device, const QSettings::SettingsMap& map) {
    // Section by section, the keys outside any under [General], first.
    QMap<QString, QList<QSettings::SettingsMap::const_iterator>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        sections[it.key().first(slash + 1)].append(it);
    }
    bool first = true;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        QByteArray block = first ? QByteArray() : QByteArray("\n");
        first = false;
        block += SectionHeader(section.key());
        for (const auto& it : section.value()) {
            const qsizetype slash = it.key().indexOf(u'/');
            EscapeName(it.key().sliced(slash + 1), block);
            block += '=';
            EscapeValue(it.value(), block);
            block += '\n';
        }
        if (device.write(block) != block.size()) return false;
    }
    return true;
}

}  // namespace profile_file
