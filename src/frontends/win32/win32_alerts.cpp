#include "win32_alerts.h"

void Win32Shell::Open(const std::string& target) {
    ShellExecuteA(owner_(), "open", target.c_str(), nullptr, nullptr, SW_SHOW);
}

void Win32Sound::Play(const std::string& name) { PlaySoundA(name.c_str(), nullptr, SND_ASYNC); }
