/*
 * Hands targets to the shell and starts sounds without waiting for their end.
 */
#include "shell_alerts.h"

void ShellOpener::Open(const std::string& target) {
    ShellExecuteA(owner_(), "open", target.c_str(), nullptr, nullptr, SW_SHOW);
}

void AsyncSound::Play(const std::string& name) { PlaySoundA(name.c_str(), nullptr, SND_ASYNC); }
