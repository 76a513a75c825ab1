// LD_PRELOAD shim: makes the disk under VELKIN_FULL_DIR look full (writes fail
// with ENOSPC) or read-only (creating or opening a file there for writing
// fails with EROFS, VELKIN_FULL_MODE=readonly). Root ignores a folder's
// permissions, so a read-only folder cannot be had by chmod in these tests.
// Each refusal adds a line to VELKIN_FULL_LOG when it is set, so that a test
// sees the program's writes being refused, and when.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* Folder() { return std::getenv("VELKIN_FULL_DIR"); }

bool ReadOnlyMode() {
    const char* mode = std::getenv("VELKIN_FULL_MODE");
    return mode != nullptr && std::strcmp(mode, "readonly") == 0;
}

bool InFolder(const std::string& path) {
    const char* folder = Folder();
    if (folder == nullptr || *folder == '\0') return false;
    const std::size_t n = std::strlen(folder);
    return path.compare(0, n, folder) == 0 && (path.size() == n || path[n] == '/');
}

bool PathInFolder(const char* path) {
    if (path == nullptr) return false;
    if (path[0] == '/') return InFolder(path);
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) != nullptr && InFolder(std::string(cwd) + "/" + path);
}

bool FdInFolder(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    return InFolder(target);
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Notes one refusal and fails the call with `error`: returns -1.
int Refuse(const char* call, int error) {
    if (const char* log = std::getenv("VELKIN_FULL_LOG")) {
        static const auto realOpen = Next<int (*)(const char*, int, ...)>("open");
        static const auto realWrite = Next<ssize_t (*)(int, const void*, size_t)>("write");
        const int fd = realOpen(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // One short write to a file opened for appending: the lines of
            // two threads never mix.
            const std::string line = std::string(call) + "\n";
            realWrite(fd, line.data(), line.size());
            close(fd);
        }
    }
    errno = error;
    return -1;
}

bool RefusedOpen(const char* path, int flags) {
    return ReadOnlyMode() && (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0 && PathInFolder(path);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (count > 0 && FdInFolder(fd)) return Refuse("write", ENOSPC);
    return real(fd, buffer, count);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    static const auto real = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (count > 0 && FdInFolder(fd)) return Refuse("writev", ENOSPC);
    return real(fd, iov, count);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    if (count > 0 && FdInFolder(fd)) return Refuse("pwrite64", ENOSPC);
    return real(fd, buffer, count, offset);
}

int open(const char* path, int flags, ...) {
    static const auto real = Next<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (RefusedOpen(path, flags)) return Refuse("open", EROFS);
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static const auto real = Next<int (*)(const char*, int, ...)>("open64");
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (RefusedOpen(path, flags)) return Refuse("open64", EROFS);
    return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if ((dirfd == AT_FDCWD || path[0] == '/') && RefusedOpen(path, flags))
        return Refuse("openat", EROFS);
    return real(dirfd, path, flags, mode);
}

int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    if (ReadOnlyMode() && (PathInFolder(from) || PathInFolder(to))) return Refuse("rename", EROFS);
    return real(from, to);
}

}  // extern "C"
