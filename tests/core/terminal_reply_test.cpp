#include "app/terminal_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::optional<std::string> Reply(std::vector<std::string> arguments) {
    return TerminalReply(
        TerminalFacts{std::move(arguments), "velkin", "/usr/lib/velkin/Velkin", "1.0.0.3"});
}

}  // namespace

TEST(TerminalReply, HelpPrintsTheSwitchesTheGuideAndTheManualPage) {
    const std::optional<std::string> help = Reply({"--help"});
    ASSERT_TRUE(help.has_value());
    for (const char* part : {"Usage: velkin [/m] [/?]\n",
                             "\n/m \t Minimizes the program to the System Tray on startup.\n",
                             "\n/? \t Display the command line help dialog box (this dialog)\n",
                             "/usr/lib/velkin/Velkin.html", "man velkin"}) {
        EXPECT_NE(help->find(part), std::string::npos) << part << " in:\n" << *help;
    }
    EXPECT_EQ(help->find('\r'), std::string::npos);
}

TEST(TerminalReply, VersionPrintsTheNameAndTheBuildsVersion) {
    EXPECT_EQ(Reply({"--version"}), "Velkin 1.0.0.3\n");
}

TEST(TerminalReply, OnlyTheExactSingleArgumentsAreAnswered) {
    const std::vector<std::vector<std::string>> others = {
        {},
        {"--HELP"},
        {"-help"},
        {"--help=x"},
        {"--versions"},
        {"--help", "--version"},
        {"--version", "/m"},
        {"/m", "--help"},
        {"/?"},
        {"-h"},
    };
    for (const auto& arguments : others) {
        EXPECT_FALSE(Reply(arguments).has_value()) << testing::PrintToString(arguments);
    }
}
