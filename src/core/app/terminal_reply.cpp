#include "app/terminal_reply.h"

#include "app/command_line.h"
#include "app/help_file.h"
#include "resource_texts.h"

namespace {

std::string Usage(const TerminalFacts& facts) {
    const std::string& name = facts.invokedAs;
    std::string text = "Usage: " + name + " [/m] [/?]\n";
    text += "       " + name + " --help | --version\n\n";
    text += std::string(kHelpLineMinimized) + "\n";
    text += std::string(kHelpLineHelp) + "\n\n";
    text += "A switch may start with \"-\" instead of \"/\", in either case, and is\n";
    text += "found anywhere in the arguments. --help and --version, each given alone,\n";
    text += "print this text or the version and end.\n\n";
    text += "User guide: " + HelpFilePath(facts.executablePath) + " (F1 in the dialog)\n";
    text += "Manual page: man velkin\n";
    return text;
}

}  // namespace

std::optional<std::string> TerminalReply(const TerminalFacts& facts) {
    if (facts.arguments.size() != 1) return std::nullopt;
    if (facts.arguments[0] == "--help") return Usage(facts);
    if (facts.arguments[0] == "--version") {
        return std::string(VELKIN_PRODUCT_NAME) + " " + facts.releaseVersion + "\n";
    }
    return std::nullopt;
}
