#include "win32_alerts.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "countdown/bounded_look.h"
#include "detached_thread.h"

void Win32Shell::Open(const std::string& target) {
    // Finding the handler looks at the file: one on a share that does not
    // answer would hold the dialog for good. The sound and the message that
    // follow do not wait for the program to start.
    HWND owner = owner_();
    RunDetached([owner, target] {
        ShellExecuteA(owner, "open", target.c_str(), nullptr, nullptr, SW_SHOW);
    });
}

namespace {

enum class Kind { NoFile, DiskFile, Unplayable };

// What the name opens as. No file may still be a system sound's name.
Kind LookAt(const std::string& name) {
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Kind::NoFile;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type == FILE_TYPE_DISK ? Kind::DiskFile : Kind::Unplayable;
}

}  // namespace

// Only the latest sound may start: one asked for later replaces it, even
// while it is still being looked at. The dialog's thread only counts; the
// player is called by one sound's thread at a time.
struct Win32Sound::Requests {
    std::atomic<std::uint64_t> latest{0};
    std::mutex player;
};

void Win32Sound::Start(const std::shared_ptr<Requests>& requests, const std::string& name,
                       std::uint64_t request) {
    const Kind found = LookWithin<Kind>(name, LookAt, kSoundFileLookLimit, DetachedSystemThread{})
                           .value_or(Kind::Unplayable);

    std::lock_guard lock(requests->player);
    if (request != requests->latest) return;
    if (found == Kind::Unplayable) {
        PlaySoundA("SystemDefault", nullptr, SND_ALIAS | SND_ASYNC);
    } else {
        PlaySoundA(name.c_str(), nullptr, SND_ASYNC);
    }
}

Win32Sound::Win32Sound() : requests_(std::make_shared<Requests>()) {}

void Win32Sound::Play(const std::string& name) {
    const std::uint64_t request = ++requests_->latest;
    RunDetached([requests = requests_, name, request] { Start(requests, name, request); });
}
