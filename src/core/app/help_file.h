#pragma once

#include <string>
#include <string_view>

#include "ports/dialog_host.h"
#include "ports/help_viewer.h"

// The user guide lies beside the executable and is named after it, as the
// profile and the captions are: "C:\Tools\Velkin.html" for
// "C:\Tools\Velkin.exe", "/usr/lib/velkin/Velkin.html" for
// "/usr/lib/velkin/Velkin". A renamed executable looks for its own name.
std::string HelpFilePath(std::string_view executablePath);

// F1: the guide in the browser, or a box that names the file looked for.
void ShowHelp(std::string_view executablePath, HelpViewer& viewer, DialogHost& host);
