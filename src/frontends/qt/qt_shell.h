#pragma once

#include "ports/alerts.h"

// Opens the run text as one name: an executable file is started with no
// arguments; anything else (a document, a folder, an address) goes to the
// desktop's opener. Nothing passes through a shell.
class QtShell final : public Shell {
public:
    void Open(const std::string& target) override;
};
