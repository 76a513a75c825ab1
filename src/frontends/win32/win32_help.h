#pragma once

#include "ports/alerts.h"
#include "ports/help_viewer.h"

// The guide in the user's browser, opened the way the run alert opens its
// text (the shell's "open" on a thread of its own): the browser may take a
// while to come up, and the dialog never waits for it.
class Win32HelpViewer final : public HelpViewer {
public:
    explicit Win32HelpViewer(Shell& shell) : shell_(shell) {}
    bool Exists(const std::string& path) const override;
    void Open(const std::string& path) override { shell_.Open(path); }

private:
    Shell& shell_;
};
