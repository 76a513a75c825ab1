#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ports/alerts.h"
#include "windows_api.h"

// Opens the run text with its registered handler, on a thread of its own:
// the whole text is the file name, never split into a program and arguments.
class Win32Shell final : public Shell {
public:
    explicit Win32Shell(std::function<HWND()> owner) : owner_(std::move(owner)) {}
    void Open(const std::string& target) override;

private:
    std::function<HWND()> owner_;
};

// A system sound name first, a file second, the default sound last; a new
// sound stops the one still playing. The name is looked at and the sound
// started on a thread of their own, never the dialog's: opening a file on a
// share that does not answer waits for good, and the player waits for the
// sound before to end before it starts the next one. Only a file on a disk
// reaches the player; a pipe or a device, or a file that does not open
// within 2 s, plays the default sound.
class Win32Sound final : public Sound {
public:
    Win32Sound();
    void Play(const std::string& name) override;

private:
    struct Requests;
    static void Start(const std::shared_ptr<Requests>& requests, const std::string& name,
                      std::uint64_t request);
    std::shared_ptr<Requests> requests_;
};
