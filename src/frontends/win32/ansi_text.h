#pragma once

#include <string>
#include <string_view>

// Lower-cases text of the ANSI code page as the system does: a double-byte
// character is converted as one character and never split.
std::string AnsiLowerCase(std::string_view text);

// The full path of the running executable.
std::string ModulePath();
