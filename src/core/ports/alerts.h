#pragma once

#include <string>

// Opens a program, document or address with its registered handler, without
// waiting. The whole text is one name: it is never split into a program and
// arguments and never handed to a shell.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void Open(const std::string& target) = 0;
};

// Starts a sound without waiting, stopping one still playing. The name is a
// system sound name first and a file name second; when neither plays, the
// platform's default sound does.
class Sound {
public:
    virtual ~Sound() = default;
    virtual void Play(const std::string& name) = 0;
};
