// LD_PRELOAD shim: the fuzzer's memory limit for the real program. A single
// allocation larger than VELKIN_MALLOC_LIMIT_MB (default 2048, libFuzzer's
// default) ends the process at once with SIGABRT, as libFuzzer's
// -malloc_limit_mb does, where the program would otherwise get the room on
// a large machine, or a null pointer under a low limit, and run on. The
// size asked for goes to stderr and, when VELKIN_MALLOC_LIMIT_REPORT names a
// file, into that file.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* old, std::size_t size);
}

namespace {

std::size_t Limit() {
    static const std::size_t limit = [] {
        const char* mb = std::getenv("VELKIN_MALLOC_LIMIT_MB");
        const unsigned long long value = mb != nullptr ? std::strtoull(mb, nullptr, 10) : 0;
        return static_cast<std::size_t>(value > 0 ? value : 2048) << 20;
    }();
    return limit;
}

// No allocation here: the allocator is what failed.
[[noreturn]] void Refuse(std::size_t size) {
    char line[160];
    const int n = std::snprintf(
        line, sizeof line, "malloc limit: one allocation of %zu bytes, over the limit of %zu\n",
        size, Limit());
    if (n > 0) {
        ssize_t ignored = write(2, line, static_cast<std::size_t>(n));
        if (const char* report = std::getenv("VELKIN_MALLOC_LIMIT_REPORT")) {
            const int fd = open(report, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ignored = write(fd, line, static_cast<std::size_t>(n));
                close(fd);
            }
        }
        (void)ignored;
    }
    std::abort();
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    if (size > Limit()) Refuse(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > Limit() / size) Refuse(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* old, std::size_t size) {
    if (size > Limit()) Refuse(size);
    return __libc_realloc(old, size);
}

}  // extern "C"
