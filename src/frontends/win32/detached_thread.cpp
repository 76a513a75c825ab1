#include "detached_thread.h"

#include <memory>

#include "windows_api.h"

namespace {

DWORD WINAPI RunTask(void* parameter) {
    const std::unique_ptr<std::function<void()>> task(
        static_cast<std::function<void()>*>(parameter));
    (*task)();
    return 0;
}

}  // namespace

bool RunDetached(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    HANDLE thread = CreateThread(nullptr, 0, RunTask, owned.get(), 0, nullptr);
    if (!thread) return false;
    owned.release();  // the thread's now
    CloseHandle(thread);
    return true;
}
