#pragma once

#include <string>

#include "ports/process_facts.h"

// What the start routine needs of the platform.
class AppHost {
public:
    virtual ~AppHost() = default;
    // A string resource (133, 134); the empty text when it cannot be had.
    virtual std::string LoadString(int id) const = 0;
    // The help box: one OK button, the exclamation icon, the application
    // name as caption, no owner. Returns when it is dismissed.
    virtual void ShowHelpBox(const std::string& text) = 0;
    virtual void InitCommonControls() = 0;
    virtual void SetRegistryKey(const std::string& root) = 0;
    // Constructs the main dialog, runs it modally and destroys it.
    virtual void RunMainDialog() = 0;
};
