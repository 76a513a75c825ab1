#pragma once

#include "app_info.h"
#include "ports/app_host.h"

// The process's side of the start routine: the product strings, the help
// box, the profile's root and the main dialog's run.
class QtAppHost final : public AppHost {
public:
    explicit QtAppHost(AppInfo app);

    std::string LoadString(int id) const override;
    void ShowHelpBox(const std::string& text) override;
    void InitCommonControls() override;
    void SetRegistryKey(const std::string& root) override;
    void RunMainDialog() override;

private:
    AppInfo app_;
};
