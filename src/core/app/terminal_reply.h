#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the Linux program answers in a terminal, before any window, tray or
// profile exists: the usage for exactly "--help", the name and version for
// exactly "--version", each alone on the command line. Any other command
// line gets nothing here and is read for the switches as usual.
struct TerminalFacts {
    std::vector<std::string> arguments;  // after the program's own name
    std::string invokedAs;               // the command as typed: "velkin"
    std::string executablePath;          // the resolved executable
    std::string releaseVersion;          // the build's version: "1.0.0.2"
};

std::optional<std::string> TerminalReply(const TerminalFacts& facts);
