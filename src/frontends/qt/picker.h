#pragma once

#include <QDateTimeEdit>

// A date-time picker: the full date and time of its creation, showing only
// the time (with up-down arrows) or only the short date (with a drop-down
// calendar). Tab leaves it at once instead of walking through its sections,
// as a picker does on the template's home platform.
class Picker : public QDateTimeEdit {
    Q_OBJECT
public:
    enum class Kind { Time, Date };
    Picker(Kind kind, QWidget* parent);

protected:
    bool focusNextPrevChild(bool next) override;
};
