#include "app/command_line.h"

#include <algorithm>

std::string AsciiLowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::string_view ArgumentsAfterProgram(std::string_view commandLine) {
    std::size_t end = 0;
    if (commandLine.starts_with('"')) {
        end = commandLine.find('"', 1);
        end = end == std::string_view::npos ? commandLine.size() : end + 1;
    } else {
        end = std::min(commandLine.find_first_of(" \t"), commandLine.size());
    }
    commandLine.remove_prefix(end);
    const std::size_t first = commandLine.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : commandLine.substr(first);
}

std::string NormalizeCommandLine(std::string_view commandLine, LowerCaseFunction lowerCase) {
    std::string normalized =
        (lowerCase != nullptr ? lowerCase : AsciiLowerCase)(ArgumentsAfterProgram(commandLine));
    std::replace(normalized.begin(), normalized.end(), '-', '/');
    return normalized;
}

bool HasSwitch(std::string_view normalizedCommandLine, std::string_view switchText) {
    return normalizedCommandLine.find(switchText) != std::string_view::npos;
}

std::string ApplicationNameFromPath(std::string_view executablePath) {
    const std::size_t lastSeparator = executablePath.find_last_of("/\\");
    if (lastSeparator != std::string_view::npos) {
        executablePath.remove_prefix(lastSeparator + 1);
    }
    // A leading dot starts the name, not an extension: ".velkin" keeps its
    // name rather than giving an empty profile key and caption.
    const std::size_t lastDot = executablePath.rfind('.');
    if (lastDot != std::string_view::npos && lastDot > 0) {
        executablePath = executablePath.substr(0, lastDot);
    }
    return std::string(executablePath);
}

std::string BuildHelpText(std::string_view productName, std::string_view version) {
    std::string text = "The following switches can be used with \"";
    text += productName;
    text += " Version ";
    text += version;
    text += "\"\r\n\r\n";
    text += kHelpLineMinimized;
    text += "\r\n";
    text += kHelpLineHelp;
    return text;
}
