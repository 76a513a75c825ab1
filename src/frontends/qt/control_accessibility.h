#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

class QLabel;
class QWidget;

// Gives the dialog's controls, in template order, the names the template
// implies (control_names): each field its label, as buddy too where the
// label is a plain label, so its relation and mnemonic work; each browse
// button what it browses for.
void NameControls(const std::vector<QWidget*>& controls);

// A label the dialog rewrites, as a screen reader sees it: named by its
// caption, its value (what follows the caption) read afresh at every query.
// Changes are told politely: a new kind of text ("Timer Stopped") at once,
// a text that changes only in its digits, as a running countdown does every
// second, at most once per kQuietSpell.
class PoliteLabel : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuietSpellMs = 10000;
    // How long after a change within the spell no further change means the
    // count has stopped: longer than a running count's step of a second.
    static constexpr int kLastChangeMs = 2000;

    PoliteLabel(QLabel& label, std::size_t templateIndex);

    // The label's text has just been set.
    void TextChanged();

    // The value a screen reader reads now.
    QString Value() const;
    std::size_t TemplateIndex() const { return index_; }

private:
    void Tell();

    QLabel& label_;
    std::size_t index_;
    QString toldShape_;
    QElapsedTimer sinceTold_;
    QTimer pending_;
};
