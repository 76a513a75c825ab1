#pragma once

#include <memory>
#include <string>

#include "ports/alerts.h"

// Sounds through libcanberra (its PulseAudio backend on a normal desktop).
// A name is tried as a sound-theme event first, then as a file; when neither
// plays, the theme's default does. The calls run on a thread of their own,
// started with the first sound, so a slow or stuck sound server never holds
// up the dialog; a new sound stops the one still playing.
class QtSound final : public Sound {
public:
    explicit QtSound(const std::string& applicationName);
    ~QtSound() override;
    QtSound(const QtSound&) = delete;
    QtSound& operator=(const QtSound&) = delete;

    void Play(const std::string& name) override;

    struct Worker;

private:
    std::shared_ptr<Worker> worker_;
    bool started_ = false;
};
