#pragma once

#include <string>

#include "app/countdown_app.h"
#include "windows_api.h"

// The process as the start routine sees it: the command line, the string
// table, the help box and the modal run of the main dialog.
class Win32AppHost final : public AppHost {
public:
    explicit Win32AppHost(HINSTANCE instance) : instance_(instance) {}

    std::string CommandLine() const override;
    LowerCaseFunction LowerCase() const override;
    std::string LoadString(int id) const override;
    void ShowHelpBox(const std::string& text) override;
    void InitCommonControls() override;
    void SetRegistryKey(const std::string& root) override { registryRoot_ = root; }
    void RunMainDialog() override;

private:
    HINSTANCE instance_;
    std::string registryRoot_;
};
