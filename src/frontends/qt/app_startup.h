#pragma once

#include "app_info.h"

// The process's facts for the program: its command line from the arguments
// as given (before Qt takes out its own), its path, name and icon. Call after
// the application object exists; it also names the application after the
// executable and keeps the program running while its dialog is hidden.
AppInfo GatherAppInfo(const std::string& commandLine);

// The command line the switches are read from: the program's file name in
// quotes, then the arguments, joined by spaces.
std::string JoinArguments(int argc, char** argv);

// Call before the application object exists: its X connection then sends
// the window's pictures as plain requests, not through shared memory. The
// dialog repaints a small label once a second, and with shared memory each
// repaint of a place painted before first waits for a round trip to the X
// server, which wakes two threads. True when the setting is ours (the user
// had none), to be taken back by EndPlainImageRequest once the connection
// exists, so programs the dialog starts do not inherit it.
bool RequestPlainImages();
void EndPlainImageRequest(bool ours);
