// Velkin.exe: wires the process to the core's start routine.
#include "app/countdown_app.h"
#include "win32_app_host.h"
#include "windows_api.h"

namespace {
CCountdownApp theApp;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const ProcessFacts process = CurrentProcessFacts();
    Win32AppHost host(instance, process);
    theApp.InitInstance(host, process);
    return 0;
}
