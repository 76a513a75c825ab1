#include "app/help_file.h"

#include "app/command_line.h"

std::string HelpFilePath(std::string_view executablePath) {
    const std::size_t lastSeparator = executablePath.find_last_of("/\\");
    const std::size_t folderLength =
        lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    return std::string(executablePath.substr(0, folderLength)) +
           ApplicationNameFromPath(executablePath) + ".html";
}

void ShowHelp(std::string_view executablePath, HelpViewer& viewer, DialogHost& host) {
    const std::string path = HelpFilePath(executablePath);
    if (viewer.Exists(path)) {
        viewer.Open(path);
    } else {
        host.MessageBox("The user guide was not found. It was looked for here:\n\n" + path);
    }
}
