#include "label_text.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace {

// One line of Latin letters, digits and signs without combining marks.
bool PlainLatinLine(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x300; });
}

bool PlainSpacing(const QFont& font) {
    const bool letters = font.letterSpacingType() == QFont::PercentageSpacing
                             ? font.letterSpacing() == 0 || font.letterSpacing() == 100
                             : font.letterSpacing() == 0;
    return letters && font.wordSpacing() == 0;
}

// The label draws its text from its left edge, one character after the
// other, each as wide as its own advance: unshaped (see DrawWithoutShaping),
// so without kerning or ligatures, and with no spacing of its own. A change
// then moves nothing before it, nor anything after it when its width stays.
bool PlacesEachCharacterByItself(const QLabel& label, const QString& before, const QString& after) {
    const Qt::Alignment shown = QStyle::visualAlignment(label.layoutDirection(), label.alignment());
    if ((shown & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) !=
        Qt::AlignLeft)
        return false;
    if (label.wordWrap() || label.frameWidth() != 0 || label.margin() != 0 || label.indent() > 0)
        return false;
    const QFont& font = label.font();
    if (!(font.styleStrategy() & QFont::PreferNoShaping) || !PlainSpacing(font)) return false;
    // A buddy turns "&" into an underline; rich or selectable text is laid
    // out as a document.
    if (label.buddy() || (label.textInteractionFlags() & Qt::TextEditorInteraction)) return false;
    if (label.textFormat() == Qt::RichText || label.textFormat() == Qt::MarkdownText) return false;
    if (label.textFormat() == Qt::AutoText &&
        (Qt::mightBeRichText(before) || Qt::mightBeRichText(after)))
        return false;
    return PlainLatinLine(before) && PlainLatinLine(after);
}

// How far a character's ink may reach past its advance.
qreal Overhang(const QFontMetricsF& metrics, QChar c) {
    return std::max({-metrics.leftBearing(c), -metrics.rightBearing(c), qreal(0)});
}

// Kept with the label: where the characters of its current text start, so
// that a change measures only the characters from its start on. Found among
// the label's children by its type.
class KeptPlaces : public QObject {
    Q_OBJECT

public:
    explicit KeptPlaces(QLabel& label) : QObject(&label) {}

    // What the places were measured for: another font or screen measures anew.
    QFont font;
    qreal pixelRatio = 0;
    int dpi = 0;
    QString text;
    QList<qreal> x;  // where each character starts, and where the text ends
};

KeptPlaces& KeptFor(QLabel& label) {
    auto* kept = label.findChild<KeptPlaces*>(QString(), Qt::FindDirectChildrenOnly);
    if (!kept) kept = new KeptPlaces(label);
    if (kept->font != label.font() || kept->pixelRatio != label.devicePixelRatioF() ||
        kept->dpi != label.logicalDpiX()) {
        kept->font = label.font();
        kept->pixelRatio = label.devicePixelRatioF();
        kept->dpi = label.logicalDpiX();
        kept->text.clear();
        kept->x.clear();
    }
    return *kept;
}

// Places the characters of the text from index `from` on, the first at `start`.
void Place(const QFontMetricsF& metrics, const QString& text, qsizetype from, qreal start,
           QList<qreal>& x) {
    x.resize(text.size() + 1);
    x[from] = start;
    for (qsizetype i = from; i < text.size(); ++i)
        x[i + 1] = x[i] + metrics.horizontalAdvance(text[i]);
}

}  // namespace

void SetLabelText(QLabel& label, const QString& text) {
    const QString before = label.text();
    if (text == before) return;
    if (!label.isVisible() || !label.updatesEnabled() ||
        !PlacesEachCharacterByItself(label, before, text)) {
        label.setText(text);
        return;
    }
    KeptPlaces& kept = KeptFor(label);
    const QFontMetricsF metrics(label.font(), &label);
    if (kept.text != before || kept.x.size() != before.size() + 1) {
        kept.text = before;
        Place(metrics, before, 0, 0, kept.x);
    }

    const qsizetype shorter = std::min(before.size(), text.size());
    qsizetype same = 0;
    while (same < shorter && before[same] == text[same]) ++same;
    qsizetype sameAtEnd = 0;
    while (sameAtEnd < shorter - same &&
           before[before.size() - 1 - sameAtEnd] == text[text.size() - 1 - sameAtEnd])
        ++sameAtEnd;
    QList<qreal> x = kept.x;
    Place(metrics, text, same, kept.x[same], x);
    const qsizetype oldEnd = before.size() - sameAtEnd;
    const qsizetype newEnd = text.size() - sameAtEnd;
    // The unchanged end stays where the change kept its width.
    const bool endStays = kept.x[oldEnd] == x[newEnd];
    const qreal right = endStays ? x[newEnd] : std::max(kept.x.back(), x.back());
    qreal overhang = 0;
    for (const auto& [drawn, end] : {std::pair{&before, endStays ? oldEnd : before.size()},
                                     std::pair{&text, endStays ? newEnd : text.size()}}) {
        for (qsizetype i = same; i < end; ++i)
            overhang = std::max(overhang, Overhang(metrics, drawn->at(i)));
    }
    overhang += 1;  // and the fraction of a pixel each edge falls in
    const QRect area = label.contentsRect();
    const QRect changed(
        QPoint(area.left() + static_cast<int>(std::floor(x[same] - overhang)), area.top()),
        QPoint(area.left() + static_cast<int>(std::ceil(right + overhang)), area.bottom()));

    // setText() asks for the whole label to be repainted; the characters
    // around the change stay where they are, so only the change is asked for.
    // Anything else that needs the label repainted still adds its own part.
    label.setAttribute(Qt::WA_UpdatesDisabled, true);
    label.setText(text);
    label.setAttribute(Qt::WA_UpdatesDisabled, false);
    label.update(changed & area);
    kept.text = text;
    kept.x = std::move(x);
}

#include "label_text.moc"
