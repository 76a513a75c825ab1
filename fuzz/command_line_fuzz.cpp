// Any bytes as the command line and as the executable's path.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "settings/default_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string path = input.ConsumeRandomLengthString();
    const std::string commandLine = input.ConsumeRemainingBytesAsString();

    const std::string normalized = NormalizeCommandLine(commandLine);
    if (normalized.size() > commandLine.size()) std::abort();
    if (normalized.find('-') != std::string::npos) std::abort();
    // Normalised arguments stay as they are when normalised again behind a path.
    if (NormalizeCommandLine("Velkin.exe " + normalized) != normalized) std::abort();
    const bool help = HasSwitch(normalized, kSwitchHelp);
    const bool minimized = HasSwitch(normalized, kSwitchMinimized);
    if (help && normalized.find("/?") == std::string::npos) std::abort();
    (void)minimized;

    const std::string name = ApplicationNameFromPath(path);
    if (name.find_first_of("/\\") != std::string::npos) std::abort();
    if (name.size() > path.size()) std::abort();
    (void)DefaultSoundPath(path, '/');
    (void)DefaultSoundPath(path, '\\');
    return 0;
}
