#include "app/countdown_app.h"

#include "app/command_line.h"
#include "resource.h"
#include "settings/profile_layout.h"

bool CCountdownApp::InitInstance(AppHost& host, const ProcessFacts& process) {
    const std::string commandLine = NormalizeCommandLine(process.commandLine, process.lowerCase);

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
