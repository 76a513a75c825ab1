#pragma once

#include <string>
#include <string_view>

#include "ports/process_facts.h"

// Lower-cases ASCII letters only, leaving the bytes of multi-byte characters.
std::string AsciiLowerCase(std::string_view text);

// What follows the program's own path on a command line, split as Windows
// splits it: a path that starts with a quote ends at the next quote, any
// other at the first space or tab. The blanks after it are left out.
std::string_view ArgumentsAfterProgram(std::string_view commandLine);

// The arguments after the program's own path, lower-cased, with every "-"
// turned into "/": the text the switches are looked for in. The path is
// never searched, so a folder such as "jean-marc" is not "/m".
std::string NormalizeCommandLine(std::string_view commandLine,
                                 LowerCaseFunction lowerCase = AsciiLowerCase);

// A switch is present when its characters occur anywhere in the normalised
// text; nothing is required before or after them.
bool HasSwitch(std::string_view normalizedCommandLine, std::string_view switchText);

inline constexpr std::string_view kSwitchHelp = "/?";
inline constexpr std::string_view kSwitchMinimized = "/m";

// The executable's file name without folder and extension: "Velkin" for
// "C:\Tools\Velkin.exe" or "/usr/lib/velkin/Velkin". Both separators count.
std::string ApplicationNameFromPath(std::string_view executablePath);

// The switches' lines of the "/?" box, also printed by "--help".
inline constexpr std::string_view kHelpLineMinimized =
    "/m \t Minimizes the program to the System Tray on startup.";
inline constexpr std::string_view kHelpLineHelp =
    "/? \t Display the command line help dialog box (this dialog)";

// The text of the "/?" box, from the product name and version strings.
std::string BuildHelpText(std::string_view productName, std::string_view version);
