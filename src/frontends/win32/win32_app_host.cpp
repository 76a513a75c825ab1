/*
 * Connects the start routine to the Win32 process: strings come from the module's resources, and
 * each dialog run gets a session of its own.
 */
#include "win32_app_host.h"

#include "ansi_text.h"
#include "app/command_line.h"
#include "dialog_session.h"

ProcessFacts CurrentProcessFacts() {
    return ProcessFacts{GetCommandLineA(), ModulePath(), '\\', AnsiLowerCase};
}

std::string Win32AppHost::LoadString(int id) const {
    char text[1024] = {};
    const int n = LoadStringA(instance_, static_cast<UINT>(id), text, sizeof text);
    // The count is 0 for an unknown id, which gives an empty string.
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

void Win32AppHost::ShowHelpBox(const std::string& text) {
    // No owner: no window of the program exists yet.
    MessageBoxA(nullptr, text.c_str(), ApplicationNameFromPath(ModulePath()).c_str(),
                MB_OK | MB_ICONEXCLAMATION);
}

void Win32AppHost::InitCommonControls() { ::InitCommonControls(); }

void Win32AppHost::RunMainDialog() {
    // The root is taken as it stands now, so SetRegistryKey must come first.
    DialogSession window(instance_, registryRoot_, process_);
    window.RunModal();
}
