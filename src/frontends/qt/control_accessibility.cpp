#include "control_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <algorithm>

#include "qt_text.h"
#include "ui/control_names.h"
#include "ui/dialog_template.h"

namespace {

using dialog_template::kControls;

// The digits stand for any digits: what is left is the kind of text.
QString Shape(QString text) {
    for (QChar& c : text) {
        if (c.isDigit()) c = u'0';
    }
    return text;
}

PoliteLabel* PoliteLabelOf(QObject* object) {
    return object ? object->findChild<PoliteLabel*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

class PoliteLabelAccessible : public QAccessibleWidget {
public:
    explicit PoliteLabelAccessible(QWidget* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Description) return QAccessibleWidget::text(t);
        // Looked up each time: while the label is destroyed, its children go first.
        const PoliteLabel* polite = PoliteLabelOf(object());
        return polite ? polite->Value() : QString();
    }
};

QAccessibleInterface* PoliteLabelFactory(const QString&, QObject* object) {
    if (!PoliteLabelOf(object) || !object->isWidgetType()) return nullptr;
    return new PoliteLabelAccessible(static_cast<QWidget*>(object));
}

}  // namespace

void NameControls(const std::vector<QWidget*>& controls) {
    for (std::size_t i = 0; i < controls.size() && i < kControls.size(); ++i) {
        // Qt would name a field by its buddy's text ("Days:"): the table's
        // names are set outright.
        if (control_names::NamedByTable(i))
            controls[i]->setAccessibleName(ToQString(control_names::NameOf(i)));
        const auto label = control_names::LabelOf(i);
        if (!label) continue;
        if (auto* plain = qobject_cast<QLabel*>(controls[*label])) plain->setBuddy(controls[i]);
    }
}

PoliteLabel::PoliteLabel(QLabel& label, std::size_t templateIndex)
    : QObject(&label), label_(label), index_(templateIndex) {
    static const bool installed = [] {
        QAccessible::installFactory(PoliteLabelFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // With a screen reader already running, Qt made the label's interface as
    // the label was created, before this object existed: made afresh, it is ours.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&label_);
    if (made && !dynamic_cast<PoliteLabelAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // A fixed name: a name that changed every second would be read every second.
    label_.setAccessibleName(ToQString(control_names::NameOf(index_)));
    toldShape_ = Shape(label_.text());
    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, &PoliteLabel::Tell);
}

QString PoliteLabel::Value() const {
    return ToQString(control_names::ValueOf(index_, ToStdString(label_.text())));
}

void PoliteLabel::TextChanged() {
    // Nobody listens: no event, and no timer that wakes the program.
    if (!QAccessible::isActive()) return;
    if (Shape(label_.text()) != toldShape_ || !sinceTold_.isValid() ||
        sinceTold_.elapsed() >= kQuietSpellMs) {
        pending_.stop();
        Tell();
        return;
    }
    // Pushed back at every change: a count that goes on changing is told by
    // its first change after the spell, at its own tick, and the timer only
    // tells a last change. Armed once for the spell's end, it would wake the
    // program between two ticks every spell.
    pending_.start(
        static_cast<int>(std::max<qint64>(kQuietSpellMs - sinceTold_.elapsed(), kLastChangeMs)));
}

void PoliteLabel::Tell() {
    toldShape_ = Shape(label_.text());
    sinceTold_.start();
    QAccessibleEvent event(&label_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}
