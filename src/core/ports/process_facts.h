#pragma once

#include <string>
#include <string_view>

// Lower-cases 8-bit text the way the platform does: ASCII letters only on
// Linux (the bytes of multi-byte characters stay), the ANSI code page's own
// conversion on Windows.
using LowerCaseFunction = std::string (*)(std::string_view);

// What the program knows of its own process, gathered once by main() and
// handed to the start routine and the dialog.
struct ProcessFacts {
    std::string commandLine;     // the program as typed, then the arguments
    std::string executablePath;  // the executable's full path
    char pathSeparator = '/';
    LowerCaseFunction lowerCase = nullptr;  // nullptr: ASCII letters only
};
