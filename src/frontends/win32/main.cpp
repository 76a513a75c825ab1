// Velkin.exe: wires the process to the core's start routine.
#include "app/countdown_app.h"
#include "win32_app_host.h"
#include "windows_api.h"

namespace {
CCountdownApp theApp;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Win32AppHost host(instance);
    theApp.InitInstance(host);
    return 0;
}
