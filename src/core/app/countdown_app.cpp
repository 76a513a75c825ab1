#include "app/countdown_app.h"

#include "ports/profile.h"
#include "resource.h"

bool CCountdownApp::InitInstance(AppHost& host) {
    const std::string commandLine = NormalizeCommandLine(host.CommandLine(), host.LowerCase());

    // "/?" wins over everything: the box, and nothing else runs.
    if (HasSwitch(commandLine, kSwitchHelp)) {
        host.ShowHelpBox(
            BuildHelpText(host.LoadString(IDS_APP_TITLE), host.LoadString(IDS_APP_VERSION)));
        return false;
    }

    host.InitCommonControls();
    host.SetRegistryKey(std::string(profile_names::kRegistryRoot));
    host.RunMainDialog();
    return false;
}
