#pragma once

#include <QObject>

// Gives back what the shown dialog held once none of the program's dialogs
// is shown any more: the pictures the style cached for its controls (the
// cache would otherwise wake a program left in the tray 30 s later to age
// them) and the heap pages they leave free. A window that shows again makes
// what it needs afresh.
class ReleaseWhenHidden : public QObject {
public:
    ReleaseWhenHidden();
    ~ReleaseWhenHidden() override;
    ReleaseWhenHidden(const ReleaseWhenHidden&) = delete;
    ReleaseWhenHidden& operator=(const ReleaseWhenHidden&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
