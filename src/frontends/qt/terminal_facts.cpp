#include "terminal_facts.h"

#include <filesystem>
#include <system_error>

TerminalFacts TerminalFactsOf(int argc, char** argv) {
    TerminalFacts facts;
    for (int i = 1; i < argc; ++i) facts.arguments.emplace_back(argv[i]);
    const std::filesystem::path invoked = argc > 0 ? argv[0] : "velkin";
    facts.invokedAs = invoked.filename().string();
    // The resolved executable, as the dialog has it: started through the
    // velkin link, the guide is still the one beside Velkin.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    facts.executablePath = (error ? std::filesystem::absolute(invoked, error) : self).string();
    facts.releaseVersion = VELKIN_RELEASE_VERSION;
    return facts;
}
