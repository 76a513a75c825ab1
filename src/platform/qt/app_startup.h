#pragma once

#include "app_info.h"

// The process's facts for the program: its command line from the arguments
// as given (before Qt takes out its own), its path, name and icon. Call after
// the application object exists; it also names the application after the
// executable and keeps the program running while its dialog is hidden.
AppInfo GatherAppInfo(const std::string& commandLine);

// The command line the switches are read from: the program's file name,
// then the arguments, joined by spaces.
std::string JoinArguments(int argc, char** argv);
