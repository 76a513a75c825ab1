#include "settings/default_sound.h"

std::string DefaultSoundPath(std::string_view executablePath, char separator) {
    const std::size_t lastSeparator = executablePath.rfind(separator);
    if (lastSeparator == std::string_view::npos) {
        // A bare file name: the sound is looked up beside it, in the
        // current folder.
        return "alarm.wav";
    }
    std::string path(executablePath.substr(0, lastSeparator));
    path += separator;
    path += "alarm.wav";
    return path;
}
