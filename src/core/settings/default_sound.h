#pragma once

#include <string>
#include <string_view>

// The executable's folder, its separator and "alarm.wav": the sound used when
// the profile names none.
std::string DefaultSoundPath(std::string_view executablePath, char separator);
