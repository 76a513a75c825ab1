#include "app/countdown_app.h"

#include <gtest/gtest.h>

#include "resource.h"

namespace {

class RecordingAppHost final : public AppHost {
public:
    std::vector<std::string> calls;
    std::string LoadString(int id) const override {
        return id == IDS_APP_TITLE ? "Velkin" : id == IDS_APP_VERSION ? "1.0.0.1" : "";
    }
    void ShowHelpBox(const std::string& text) override { calls.push_back("help:" + text); }
    void InitCommonControls() override { calls.push_back("controls"); }
    void SetRegistryKey(const std::string& root) override { calls.push_back("root:" + root); }
    void RunMainDialog() override { calls.push_back("dialog"); }
};

}  // namespace

TEST(CountdownApp, HelpSwitchShowsOnlyTheBoxOtherwiseTheDialogRuns) {
    const std::string help =
        "help:The following switches can be used with \"Velkin Version 1.0.0.1\"\r\n\r\n"
        "/m \t Minimizes the program to the System Tray on startup.\r\n"
        "/? \t Display the command line help dialog box (this dialog)";
    const std::vector<std::string> run{"controls", "root:Tandrel Software", "dialog"};
    const struct {
        const char* line;
        std::vector<std::string> calls;
    } cases[] = {
        {"C:\\Tools\\Velkin.exe", run},          {"C:\\Tools\\Velkin.exe /?", {help}},
        {"C:\\Tools\\Velkin.exe -?", {help}},    {"C:\\Tools\\Velkin.exe /m /?", {help}},
        {"C:\\Tools\\Velkin.exe -? -m", {help}}, {"C:\\Tools\\Velkin.exe /m", run},
    };
    for (const auto& c : cases) {
        RecordingAppHost host;
        CCountdownApp app;
        EXPECT_FALSE(app.InitInstance(host, ProcessFacts{c.line, "C:\\Tools\\Velkin.exe", '\\'}));
        EXPECT_EQ(host.calls, c.calls) << c.line;
    }
}
