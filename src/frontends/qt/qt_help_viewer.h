#pragma once

#include <functional>

#include "ports/help_viewer.h"

class QWidget;

// The guide in the user's browser, through the desktop's opener (xdg-open
// and its kin), as the run alert opens a document: never through a shell.
// The opener is started as a process of its own and not waited for, so a
// browser that is slow to come up never holds the dialog.
class QtHelpViewer final : public HelpViewer {
public:
    bool Exists(const std::string& path) const override;
    void Open(const std::string& path) override;
};

// F1 anywhere in the window, in a field, a picker or the date picker's
// calendar too, calls the action. Not while a modal box of the program is
// open: that box is the user's business first.
void CallOnF1(QWidget& window, std::function<void()> action);
