#include "qt_sound.h"

#include <canberra.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include "countdown/bounded_look.h"

namespace {

// One id for every sound of the program, so that a cancel stops whichever plays.
constexpr std::uint32_t kSoundId = 1;

// The theme's own sounds for "something happened", tried in this order.
constexpr const char* kDefaultEvents[] = {"bell", "alarm-clock-elapsed"};

// libcanberra and the libraries it pulls in (Vorbis, Ogg, tdb, ltdl) cost
// about half a megabyte of memory in a run that may never play a sound, so
// it is opened on the first sound instead of linked. Never closed: the
// worker thread may still be inside it at exit.
struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_cancel) cancel = nullptr;

    // Null when the library or one of its functions is missing: no sound then.
    static const Canberra* Load() {
        static const Canberra loaded = [] {
            Canberra c;
            void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!library) return c;
            const auto find = [library](auto& function, const char* name) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                    dlsym(library, name));
            };
            find(c.create, "ca_context_create");
            find(c.destroy, "ca_context_destroy");
            find(c.changeProps, "ca_context_change_props");
            find(c.play, "ca_context_play");
            find(c.cancel, "ca_context_cancel");
            return c;
        }();
        const bool complete =
            loaded.create && loaded.destroy && loaded.changeProps && loaded.play && loaded.cancel;
        return complete ? &loaded : nullptr;
    }
};

// Whether the path names a regular file, within the time a sound file's
// look may take; one that does not answer counts as no file.
bool IsRegularFile(const std::string& path) {
    const auto regular = [](const std::string& p) {
        struct stat info = {};
        return stat(p.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    };
    return LookWithin<bool>(path, regular, kSoundFileLookLimit).value_or(false);
}

}  // namespace

struct QtSound::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<std::string> pending;
    bool stopping = false;
    std::string applicationName;

    void Run();
    static void PlayNow(const Canberra& ca, ca_context* context, const std::string& name);
};

void QtSound::Worker::PlayNow(const Canberra& ca, ca_context* context, const std::string& name) {
    // A second play with the same id would not replace the first.
    ca.cancel(context, kSoundId);
    if (ca.play(context, kSoundId, CA_PROP_EVENT_ID, name.c_str(), nullptr) == CA_SUCCESS) return;
    // Only a regular file within reach can be a sound file: the reader would
    // wait for ever on a pipe nobody writes, read a device without end or
    // wait on a share that no longer answers, and no later sound would play.
    if (IsRegularFile(name) &&
        ca.play(context, kSoundId, CA_PROP_MEDIA_FILENAME, name.c_str(), nullptr) == CA_SUCCESS)
        return;
    for (const char* event : kDefaultEvents) {
        if (ca.play(context, kSoundId, CA_PROP_EVENT_ID, event, nullptr) == CA_SUCCESS) return;
    }
}

void QtSound::Worker::Run() {
    const Canberra* ca = nullptr;
    ca_context* context = nullptr;
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || pending; });
        if (stopping) break;
        const std::string name = std::move(*pending);
        pending.reset();
        lock.unlock();
        if (!ca) ca = Canberra::Load();
        if (ca && !context && ca->create(&context) == CA_SUCCESS) {
            ca->changeProps(context, CA_PROP_APPLICATION_NAME, applicationName.c_str(), nullptr);
        }
        if (context) PlayNow(*ca, context, name);
        lock.lock();
    }
    lock.unlock();
    if (context) ca->destroy(context);
}

QtSound::QtSound(const std::string& applicationName) : worker_(std::make_shared<Worker>()) {
    worker_->applicationName = applicationName;
}

QtSound::~QtSound() {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
    }
    worker_->wake.notify_one();
}

void QtSound::Play(const std::string& name) {
    // Started with the first sound: most runs play none and need no thread.
    // It keeps its own share of the state: it may outlive this object by the
    // time a stuck server takes to answer.
    if (!started_) {
        started_ = true;
        std::thread([worker = worker_] { worker->Run(); }).detach();
    }
    {
        std::lock_guard lock(worker_->mutex);
        // A sound not started yet is replaced outright by the newer one.
        worker_->pending = name;
    }
    worker_->wake.notify_one();
}
