#pragma once

#include <cstddef>

// The number of bytes of the character that starts at text: a UTF-8 lead
// byte together with the continuation bytes that follow it, otherwise one.
// Stops at the terminating zero, which is never a continuation byte, so a
// caller that skips this many bytes never steps past the end or splits a
// character.
inline std::size_t CharacterLength(const char* text) {
    const auto lead = static_cast<unsigned char>(*text);
    if (lead < 0xC0) {
        return 1;
    }
    const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    std::size_t length = 1;
    while (length < expected && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        ++length;
    }
    return length;
}
