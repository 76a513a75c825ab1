#pragma once

#include <string>

// The user guide's viewer: the user's browser, started without waiting for it.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual bool Exists(const std::string& path) const = 0;
    // Opens the file; returns at once, whatever the browser does.
    virtual void Open(const std::string& path) = 0;
};
