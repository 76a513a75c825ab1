#pragma once

#include <functional>

// Runs TASK on a thread of its own that nobody waits for, made by the system
// itself. A detached std::thread of this toolchain (its POSIX thread layer)
// now and then never ran its task, or ran it with its state gone, when it
// started as another one ended: an alert that opened nothing, or a crash.
// False when no thread could be made; the task is then dropped.
bool RunDetached(std::function<void()> task);

// The same, for the core's looks that take a thread of their own.
struct DetachedSystemThread {
    void operator()(std::function<void()> task) const { RunDetached(std::move(task)); }
};
