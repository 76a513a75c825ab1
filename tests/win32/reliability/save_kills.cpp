// Kills during saves of the Windows program's profile: the saver (the
// program's own adapter, saving two complete sets in turns without end) is
// ended with TerminateProcess at a random moment, COUNT times, by JOBS
// threads side by side, each with a copy of the saver under a name of its
// own (and so a profile key of its own). After each kill the profile is
// loaded, value by value through the adapter and whole into the dialog: each
// entry must hold the one set's value or the other's.
//   velkin_win32_save_kills SAVER.exe COUNT JOBS
// Prints the kills, those that left a mix of both sets (in the middle of a
// save) and the broken profiles; fails on any broken profile.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "dialog_rig.h"
#include "save_sets.h"
#include "test_deadline.h"
#include "win32_profile.h"
#include "windows_api.h"

namespace {

using Steady = std::chrono::steady_clock;
const std::string kRoot(profile_names::kRegistryRoot);

struct Tally {
    std::atomic<int> kills{0}, mixed{0}, broken{0}, failures{0};
    std::mutex mutex;
    std::vector<std::string> reasons;
    void Broken(std::string reason) {
        ++broken;
        std::lock_guard lock(mutex);
        if (reasons.size() < 5) reasons.push_back(std::move(reason));
    }
};

// Which set each value comes from (0 or 1), or why the profile is broken.
std::string Check(const std::string& application, int& fromA, int& fromB) {
    using namespace save_sets;
    Win32Profile profile(kRoot, application);
    fromA = fromB = 0;
    const auto count = [&](bool a, bool b) {
        fromA += a;
        fromB += b;
        return a || b;
    };
    for (const Value& v : kValues) {
        const std::string name = std::string(v.section) + "\\" + std::string(v.entry);
        switch (v.kind) {
            case Value::kInt: {
                const int n = profile.GetProfileInt(v.section, v.entry, -1);
                if (!count(n == Number(0), n == Number(1))) {
                    return name + " is " + std::to_string(n);
                }
                break;
            }
            case Value::kText: {
                const std::string text = profile.GetProfileString(v.section, v.entry, "(none)");
                if (!count(text == Text(0), text == Text(1))) {
                    return name + " is \"" + text.substr(0, 40) + "\" (" +
                           std::to_string(text.size()) + " characters)";
                }
                break;
            }
            case Value::kBytes: {
                const auto bytes = profile.GetProfileBinary(v.section, v.entry);
                if (!bytes || !count(*bytes == Bytes(0), *bytes == Bytes(1))) {
                    return name + " is " + (bytes ? std::to_string(bytes->size()) : "no") +
                           " bytes, neither set";
                }
                break;
            }
        }
    }
    // The whole load, as the program starts: the dialog shows one set's texts.
    DialogRig rig;
    rig.Open(profile);
    if (rig.dlg->m_strRun != Text(0) && rig.dlg->m_strRun != Text(1)) {
        return "the dialog's run text is neither set's";
    }
    return {};
}

void Job(const std::string& saver, int job, int count, Tally& tally) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    const std::string copy = std::string(folder) + "velkin_saver_" +
                             std::to_string(GetCurrentProcessId()) + "_" + std::to_string(job) +
                             ".exe";
    const std::string application = ApplicationNameFromPath(copy);
    const std::string key = "Software\\" + kRoot + "\\" + application;
    const std::string eventName = "velkin-saving-" + application;
    HANDLE saving = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    std::mt19937 random(static_cast<unsigned>(1000 * job + 1));
    std::uniform_int_distribution<int> delayUs(0, 30000);

    const auto start = [&](const std::string& argument, PROCESS_INFORMATION& info) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        std::string commandLine = "\"" + copy + "\" " + argument;
        return CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &info) != 0;
    };
    const auto close = [](PROCESS_INFORMATION& info) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    };

    PROCESS_INFORMATION info{};
    RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
    if (!saving || !CopyFileA(saver.c_str(), copy.c_str(), FALSE) || !start("--once", info)) {
        std::printf("job %d: cannot start the saver (%lu)\n", job, GetLastError());
        ++tally.failures;
        return;
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    close(info);

    // A saver that Wine failed to start, on a loaded machine, is started again.
    const auto startSaving = [&] {
        for (int attempt = 0; attempt < 3; ++attempt) {
            ResetEvent(saving);
            if (!start(eventName, info)) {
                std::printf("job %d: the saver does not start (%lu)\n", job, GetLastError());
                continue;
            }
            HANDLE both[] = {saving, info.hProcess};
            const DWORD woke = WaitForMultipleObjects(
                2, both, FALSE, static_cast<DWORD>(velkin_test::ScaledMs(30000)));
            if (woke == WAIT_OBJECT_0) return true;
            DWORD code = 0;
            GetExitCodeProcess(info.hProcess, &code);
            std::printf("job %d: the saver did not start saving (%s, exit code %lu)\n", job,
                        woke == WAIT_OBJECT_0 + 1 ? "it ended" : "no sign", code);
            TerminateProcess(info.hProcess, 1);
            WaitForSingleObject(info.hProcess, INFINITE);
            close(info);
        }
        return false;
    };

    for (int i = 0; i < count; ++i) {
        if (!startSaving()) {
            ++tally.failures;
            break;
        }
        // A random moment of the saves: whole milliseconds asleep, the rest spun.
        const auto until = Steady::now() + std::chrono::microseconds(delayUs(random));
        Sleep(static_cast<DWORD>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Steady::now()).count()));
        while (Steady::now() < until) {
        }
        TerminateProcess(info.hProcess, 9);
        WaitForSingleObject(info.hProcess, INFINITE);
        close(info);
        ++tally.kills;

        int fromA = 0, fromB = 0;
        const std::string reason = Check(application, fromA, fromB);
        if (!reason.empty()) {
            tally.Broken(reason);
        } else if (fromA && fromB) {
            ++tally.mixed;
        }
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
    DeleteFileA(copy.c_str());
    CloseHandle(saving);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SAVER.exe COUNT JOBS\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[2]);
    const int jobs = std::max(1, std::min(std::atoi(argv[3]), count));
    Tally tally;
    const auto started = Steady::now();
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) {
        const int share = count / jobs + (j < count % jobs ? 1 : 0);
        threads.emplace_back(Job, std::string(argv[1]), j, share, std::ref(tally));
    }
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Steady::now() - started).count();
    std::printf(
        "kills: %d, kills in the middle of a save (a mix of both sets): %d, broken profiles: "
        "%d (%d jobs, %.0f s)\n",
        tally.kills.load(), tally.mixed.load(), tally.broken.load(), jobs, seconds);
    for (const auto& reason : tally.reasons) std::printf("  broken: %s\n", reason.c_str());
    return tally.broken || tally.failures || tally.kills != count ? 1 : 0;
}
