#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

// How long the look at a sound file may take before the file counts as out
// of reach: on a network share whose server went away it never answers, and
// a sound waiting there would keep every later sound from playing.
inline constexpr std::chrono::seconds kSoundFileLookLimit{2};

// The paths whose look has not answered yet, one set for every kind of look.
// Never destroyed: a look may still answer while the program exits.
struct UnansweredLooks {
    std::mutex mutex;
    std::set<std::string> paths;
};
inline UnansweredLooks& Unanswered() {
    static auto* const unanswered = new UnansweredLooks;
    return *unanswered;
}

// Starts a task on a thread that nobody joins.
struct DetachedStdThread {
    template <class Task>
    void operator()(Task task) const {
        std::thread(std::move(task)).detach();
    }
};

// Asks look(path) on a thread of its own (started by `spawn`, which a
// frontend may give when its system's threads serve better) and waits up to
// `limit` for the answer: nothing when it did not come in time. The thread
// of a look that does not answer stays until the path answers, and meanwhile
// the same path is not asked again but answered with nothing at once, so a
// repeating countdown does not pile threads up.
template <class Answer, class Look, class Spawn = DetachedStdThread>
std::optional<Answer> LookWithin(const std::string& path, Look look,
                                 std::chrono::milliseconds limit, Spawn spawn = {}) {
    {
        std::lock_guard lock(Unanswered().mutex);
        if (!Unanswered().paths.insert(path).second) return std::nullopt;
    }
    struct Result {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Answer> answer;
    };
    auto result = std::make_shared<Result>();
    spawn([result, path, look] {
        Answer answer = look(path);
        {
            std::lock_guard lock(Unanswered().mutex);
            Unanswered().paths.erase(path);
        }
        std::lock_guard lock(result->mutex);
        result->answer = std::move(answer);
        result->done.notify_one();
    });
    std::unique_lock lock(result->mutex);
    result->done.wait_for(lock, limit, [&] { return result->answer.has_value(); });
    return result->answer;
}
