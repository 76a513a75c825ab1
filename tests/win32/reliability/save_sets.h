#pragma once

// Two complete profiles that differ in every value, for the kills during
// saves: the saver writes them in turns, the checker accepts either value of
// each entry and nothing else.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ports/profile.h"
#include "profile_values.h"

namespace save_sets {

using profile_values::kValues;
using profile_values::Value;

inline int Number(int set) { return set == 0 ? 1 : 2; }

// Long enough that a write is more than a few bytes; characters of code page 1252.
inline std::string Text(int set) {
    std::string text =
        set == 0 ? "A: tea is ready; \"quoted\" \xfcmlaut \x80" : "B: back\\slash %20";
    text.append(static_cast<std::size_t>(set == 0 ? 3000 : 5000), set == 0 ? 'a' : 'b');
    return text;
}

inline std::vector<std::uint8_t> Bytes(int set) {
    return std::vector<std::uint8_t>(44, set == 0 ? 0x0a : 0xb0);
}

inline void Write(Profile& profile, const Value& v, int set) {
    switch (v.kind) {
        case Value::kInt:
            profile.WriteProfileInt(v.section, v.entry, Number(set));
            break;
        case Value::kText:
            profile.WriteProfileString(v.section, v.entry, Text(set));
            break;
        case Value::kBytes:
            profile.WriteProfileBinary(v.section, v.entry, Bytes(set));
            break;
    }
}

}  // namespace save_sets
