#pragma once

#include <functional>

#include "ports/alerts.h"
#include "windows_api.h"

// Opens the run text with its registered handler: the whole text is the file
// name, never split into a program and arguments.
class Win32Shell final : public Shell {
public:
    explicit Win32Shell(std::function<HWND()> owner) : owner_(std::move(owner)) {}
    void Open(const std::string& target) override;

private:
    std::function<HWND()> owner_;
};

// A system sound name first, a file second, the default sound last; a new
// sound stops the one still playing.
class Win32Sound final : public Sound {
public:
    void Play(const std::string& name) override;
};
