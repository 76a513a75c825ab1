#pragma once

#include <string>

#include "ports/app_host.h"
#include "ports/process_facts.h"
#include "windows_api.h"

// The process's command line, executable and ANSI lower-casing, as main()
// hands them to the start routine.
ProcessFacts CurrentProcessFacts();

// The process as the start routine sees it: the string table, the help box
// and the modal run of the main dialog.
class Win32AppHost final : public AppHost {
public:
    Win32AppHost(HINSTANCE instance, ProcessFacts process)
        : instance_(instance), process_(std::move(process)) {}

    std::string LoadString(int id) const override;
    void ShowHelpBox(const std::string& text) override;
    void InitCommonControls() override;
    void SetRegistryKey(const std::string& root) override { registryRoot_ = root; }
    void RunMainDialog() override;

private:
    HINSTANCE instance_;
    ProcessFacts process_;
    std::string registryRoot_;
};
