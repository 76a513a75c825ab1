/*
 * Answers the core's start-up with direct Win32 calls; the main dialog's object lives only as long
 * as RunMainDialog runs.
 */
#include "app_host.h"

#include "ansi_text.h"
#include "countdown_window.h"

std::string WinAppHost::CommandLine() const { return GetCommandLineA(); }

LowerCaseFunction WinAppHost::LowerCase() const { return AnsiLowerCase; }

std::string WinAppHost::LoadString(int id) const {
    char text[1024] = {};
    const int n = LoadStringA(instance_, static_cast<UINT>(id), text, sizeof text);
    // A missing string gives n = 0 and so an empty text.
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

void WinAppHost::ShowHelpBox(const std::string& text) {
    // No owner: no window of the program exists yet.
    MessageBoxA(nullptr, text.c_str(), ApplicationNameFromPath(ModulePath()).c_str(),
                MB_OK | MB_ICONEXCLAMATION);
}

// The leading :: reaches the Win32 function; without it the method would call itself.
void WinAppHost::InitCommonControls() { ::InitCommonControls(); }

void WinAppHost::RunMainDialog() {
    CountdownWindow window(instance_, registryRoot_);
    window.RunModal();
}
