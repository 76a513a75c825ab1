// How long the Windows program's dialog takes to answer while an alert runs,
// measured from another process: for each case of CASES it writes the
// program's profile (a countdown that finishes a second after the start),
// starts PROGRAM, sends the dialog WM_NULL every 5 ms for SECONDS with
// SendMessageTimeout and records the longest wait, then ends the program.
//   velkin_win32_alert_ping PROGRAM.exe CASES SECONDS
// CASES has one line per value: NAME <tab> SECTION <tab> ENTRY <tab> i|s
// <tab> VALUE, the lines of a case one after the other; "\n" in a text is a
// line end. A named pipe that nobody ever reads or writes is served here
// while the cases run (\\.\pipe\velkin-unserved).
// Prints per case: NAME: pings N unanswered N longest_ms X boxes N
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "settings/profile_layout.h"
#include "test_deadline.h"
#include "win32_profile.h"
#include "windows_api.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT kAnswerTimeoutMs = 5000;

struct Value {
    std::string section, entry;
    bool isText;
    std::string value;
};
struct Case {
    std::string name;
    std::vector<Value> values;
};

std::vector<std::string> Split(const std::string& line, char by, std::size_t parts) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (fields.size() + 1 < parts) {
        const std::size_t next = line.find(by, at);
        if (next == std::string::npos) break;
        fields.push_back(line.substr(at, next - at));
        at = next + 1;
    }
    fields.push_back(line.substr(at));
    return fields;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<Case> ReadCases(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<Case> cases;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto f = Split(line, '\t', 5);
        if (f.size() != 5) continue;
        if (cases.empty() || cases.back().name != f[0]) cases.push_back({f[0], {}});
        cases.back().values.push_back({f[1], f[2], f[3] == "s", Unescape(f[4])});
    }
    return cases;
}

struct Windows {
    DWORD process;
    HWND dialog = nullptr;
    int boxes = 0;
};

// The program's dialog, and how many other dialogs (message boxes) it shows.
BOOL CALLBACK Look(HWND hwnd, LPARAM param) {
    auto& found = *reinterpret_cast<Windows*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    char cls[16] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (process != found.process || std::string(cls) != "#32770" || !IsWindowVisible(hwnd)) {
        return TRUE;
    }
    if (GetWindow(hwnd, GW_OWNER)) {
        ++found.boxes;
    } else {
        found.dialog = hwnd;
    }
    return TRUE;
}

Windows Find(DWORD process) {
    Windows found{process};
    EnumWindows(Look, reinterpret_cast<LPARAM>(&found));
    return found;
}

void RunCase(const std::string& program, const Case& c, double seconds) {
    const std::string application = ApplicationNameFromPath(program);
    const std::string key =
        "Software\\" + std::string(profile_names::kRegistryRoot) + "\\" + application;
    RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
    Win32Profile profile(std::string(profile_names::kRegistryRoot), application);
    for (const Value& v : c.values) {
        if (v.isText) {
            profile.WriteProfileString(v.section, v.entry, v.value);
        } else {
            profile.WriteProfileInt(v.section, v.entry, std::atoi(v.value.c_str()));
        }
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::string commandLine = "\"" + program + "\"";
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        std::printf("%s: not started (%lu)\n", c.name.c_str(), GetLastError());
        return;
    }
    HWND dialog = nullptr;
    const auto shown = Clock::now() + std::chrono::milliseconds(velkin_test::ScaledMs(10000));
    while (!(dialog = Find(info.dwProcessId).dialog) && Clock::now() < shown) Sleep(10);
    long pings = 0, unanswered = 0;
    double longest = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (dialog && Clock::now() < end && IsWindow(dialog)) {
        const auto sent = Clock::now();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result)) {
            ++unanswered;
        }
        ++pings;
        const double waited =
            std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        if (waited > longest) longest = waited;
        Sleep(5);
    }
    const int boxes = Find(info.dwProcessId).boxes;
    const bool alive = WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT;
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
    std::printf("%s: pings %ld unanswered %ld longest_ms %.1f boxes %d dialog %d alive %d\n",
                c.name.c_str(), pings, unanswered, longest, boxes, dialog ? 1 : 0, alive ? 1 : 0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PROGRAM.exe CASES SECONDS\n", argv[0]);
        return 2;
    }
    // Created and never connected, read or written.
    HANDLE pipe =
        CreateNamedPipeA("\\\\.\\pipe\\velkin-unserved", PIPE_ACCESS_DUPLEX,
                         PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "no named pipe (%lu)\n", GetLastError());
        return 2;
    }
    const std::vector<Case> cases = ReadCases(argv[2]);
    if (cases.empty()) {
        std::fprintf(stderr, "no cases in %s\n", argv[2]);
        return 2;
    }
    for (const Case& c : cases) RunCase(argv[1], c, std::atof(argv[3]));
    CloseHandle(pipe);
    return 0;
}
