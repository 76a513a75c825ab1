#include "ansi_text.h"

#include "windows_api.h"

std::string AnsiLowerCase(std::string_view text) {
    std::string copy(text);
    if (!copy.empty()) CharLowerBuffA(copy.data(), static_cast<DWORD>(copy.size()));
    return copy;
}

std::string ModulePath() {
    // The buffer grows until the path fits: folders may be longer than MAX_PATH.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}
