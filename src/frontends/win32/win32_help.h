#pragma once

#include <functional>

#include "ports/help_viewer.h"
#include "windows_api.h"

// The guide in the user's browser, through the shell's "open" on a thread
// of its own, as the run alert opens its text: the browser may take a
// while to come up, and the dialog never waits for it.
class Win32HelpViewer final : public HelpViewer {
public:
    explicit Win32HelpViewer(std::function<HWND()> owner) : owner_(std::move(owner)) {}
    bool Exists(const std::string& path) const override;
    void Open(const std::string& path) override;

private:
    std::function<HWND()> owner_;
};
