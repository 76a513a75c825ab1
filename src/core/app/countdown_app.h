#pragma once

#include "ports/app_host.h"
#include "ports/process_facts.h"

// The application: reads the switches, then either shows the help box or
// runs the main dialog. The process exits with status 0 afterwards.
class CCountdownApp {
public:
    // Always false: the application runs no message loop of its own.
    bool InitInstance(AppHost& host, const ProcessFacts& process);
};
