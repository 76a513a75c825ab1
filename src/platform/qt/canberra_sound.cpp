#include "canberra_sound.h"

#include <canberra.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// One id for every sound of the program, so that a cancel stops whichever plays.
constexpr std::uint32_t kSoundId = 1;

// The theme's own sounds for "something happened", tried in this order.
constexpr const char* kDefaultEvents[] = {"bell", "alarm-clock-elapsed"};

}  // namespace

struct CanberraSound::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<std::string> pending;
    bool stopping = false;
    std::string applicationName;

    void Run();
    static void PlayNow(ca_context* context, const std::string& name);
};

void CanberraSound::Worker::PlayNow(ca_context* context, const std::string& name) {
    // A second play with the same id would not replace the first.
    ca_context_cancel(context, kSoundId);
    if (ca_context_play(context, kSoundId, CA_PROP_EVENT_ID, name.c_str(), nullptr) == CA_SUCCESS)
        return;
    if (ca_context_play(context, kSoundId, CA_PROP_MEDIA_FILENAME, name.c_str(), nullptr) ==
        CA_SUCCESS)
        return;
    for (const char* event : kDefaultEvents) {
        if (ca_context_play(context, kSoundId, CA_PROP_EVENT_ID, event, nullptr) == CA_SUCCESS)
            return;
    }
}

void CanberraSound::Worker::Run() {
    ca_context* context = nullptr;
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || pending; });
        if (stopping) break;
        const std::string name = std::move(*pending);
        pending.reset();
        lock.unlock();
        if (!context && ca_context_create(&context) == CA_SUCCESS) {
            ca_context_change_props(context, CA_PROP_APPLICATION_NAME, applicationName.c_str(),
                                    nullptr);
        }
        if (context) PlayNow(context, name);
        lock.lock();
    }
    lock.unlock();
    if (context) ca_context_destroy(context);
}

CanberraSound::CanberraSound(const std::string& applicationName)
    : worker_(std::make_shared<Worker>()) {
    worker_->applicationName = applicationName;
    // The thread keeps its own share of the state: it may outlive this object
    // by the time a stuck server takes to answer.
    std::thread([worker = worker_] { worker->Run(); }).detach();
}

CanberraSound::~CanberraSound() {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
    }
    worker_->wake.notify_one();
}

void CanberraSound::Play(const std::string& name) {
    {
        std::lock_guard lock(worker_->mutex);
        // A sound not started yet is replaced outright by the newer one.
        worker_->pending = name;
    }
    worker_->wake.notify_one();
}
