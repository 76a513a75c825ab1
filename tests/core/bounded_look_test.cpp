#include "countdown/bounded_look.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "test_deadline.h"

using namespace std::chrono_literals;

namespace {

// Long enough for a look that answers at once to answer on a busy machine.
std::chrono::milliseconds InTime() {
    return std::chrono::milliseconds(velkin_test::ScaledMs(2000));
}

// A look held until the test lets it answer, as a share whose server came back.
struct HeldLook {
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    std::shared_ptr<std::promise<void>> answered = std::make_shared<std::promise<void>>();

    auto Look() const {
        return [released = released, answered = answered](const std::string& path) {
            released.wait();
            answered->set_value();
            return path.size();
        };
    }
};

}  // namespace

TEST(LookWithin, AnAnswerInTimeIsTheLooksOwn) {
    const auto size = [](const std::string& path) { return path.size(); };
    EXPECT_EQ(LookWithin<std::size_t>("/tmp/alarm.wav", size, InTime()), 14u);
}

TEST(LookWithin, AnUnansweredPathIsNothingAndIsNotAskedAgainUntilItAnswers) {
    HeldLook held;
    int asked = 0;
    const auto counted = [&asked](const std::string&) { return ++asked; };
    const std::string path = "//dead-host/share/alarm.wav";

    EXPECT_EQ(LookWithin<std::size_t>(path, held.Look(), 20ms), std::nullopt);
    // Still unanswered: nothing at once, and no second look waits.
    EXPECT_EQ(LookWithin<int>(path, counted, InTime()), std::nullopt);
    EXPECT_EQ(asked, 0);
    // Another path is asked as usual.
    EXPECT_EQ(LookWithin<int>("/tmp/other.wav", counted, InTime()), 1);

    held.release->set_value();
    held.answered->get_future().wait();
    // The path is free once its look answered; poll past the look's last step,
    // which a loaded machine (or Wine) may schedule a good while later.
    std::optional<int> again;
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(velkin_test::ScaledMs(10000));
    while (!again && std::chrono::steady_clock::now() < until) {
        again = LookWithin<int>(path, counted, InTime());
        if (!again) std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(again, 2) << "the path was still marked unanswered at the deadline";
}
