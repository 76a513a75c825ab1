#pragma once

#include <string>

#include "app/command_line.h"

// What the start routine needs of the process and its platform.
class AppHost {
public:
    virtual ~AppHost() = default;
    virtual std::string CommandLine() const = 0;
    virtual LowerCaseFunction LowerCase() const { return AsciiLowerCase; }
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

// The application: reads the switches, then either shows the help box or
// runs the main dialog. The process exits with status 0 afterwards.
class CCountdownApp {
public:
    // Always false: the application runs no message loop of its own.
    bool InitInstance(AppHost& host);
};
