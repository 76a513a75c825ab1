#pragma once

#include "app/terminal_reply.h"

// The command line as the terminal conventions read it, before the
// application object exists: no display is opened for it.
TerminalFacts TerminalFactsOf(int argc, char** argv);
