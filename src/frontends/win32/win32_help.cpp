#include "win32_help.h"

#include <thread>

bool Win32HelpViewer::Exists(const std::string& path) const {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void Win32HelpViewer::Open(const std::string& path) {
    HWND owner = owner_();
    std::thread([owner, path] {
        ShellExecuteA(owner, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }).detach();
}
