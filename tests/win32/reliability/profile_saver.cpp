// Saves the Windows program's profile through its own adapter without end:
// every value, in turns from two complete sets, under the key of this
// executable's own name. The kill driver ends it at random moments.
//   velkin_win32_profile_saver EVENT     signals EVENT once saving, then saves
//   velkin_win32_profile_saver --once    writes set A once and ends
#include <cstring>

#include "ansi_text.h"
#include "app/command_line.h"
#include "save_sets.h"
#include "win32_profile.h"
#include "windows_api.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Win32Profile profile(std::string(profile_names::kRegistryRoot),
                         ApplicationNameFromPath(ModulePath()));
    if (!std::strcmp(argv[1], "--once")) {
        for (const auto& v : save_sets::kValues) save_sets::Write(profile, v, 0);
        return 0;
    }
    HANDLE saving = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (!saving) return 3;
    for (int set = 1;; set ^= 1) {
        for (const auto& v : save_sets::kValues) {
            save_sets::Write(profile, v, set);
            if (saving) {
                SetEvent(saving);
                CloseHandle(saving);
                saving = nullptr;
            }
        }
    }
}
