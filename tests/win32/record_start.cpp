// Stands in for the user's program in the tests: appends "started" to the
// file named by VELKIN_RECORD_FILE, and how many arguments it was given.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
    const char* record = std::getenv("VELKIN_RECORD_FILE");
    if (!record) return 1;
    std::FILE* out = std::fopen(record, "a");
    if (!out) return 1;
    std::fprintf(out, arguments && *arguments ? "started with %s\n" : "started\n", arguments);
    std::fclose(out);
    return 0;
}
