// Velkin.exe: wires the process to the core's start routine.
#include "app/countdown_app.h"
#include "app_host.h"
#include "windows_api.h"

namespace {
CCountdownApp theApp;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WinAppHost host(instance);
    theApp.InitInstance(host);
    return 0;
}
