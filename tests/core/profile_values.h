#pragma once

// Every value of the profile, with the kind it is stored as: for the tests
// that write or read back a whole profile through a frontend's adapter.
#include <string_view>

#include "settings/profile_layout.h"

namespace profile_values {

namespace names = profile_names;

struct Value {
    std::string_view section;
    std::string_view entry;
    enum Kind { kInt, kText, kBytes } kind;
};

inline constexpr Value kValues[] = {
    {names::kStopDate, names::kButtonMode, Value::kInt},
    {names::kStopDate, names::kLoadDate, Value::kInt},
    {names::kStopDate, names::kHour, Value::kInt},
    {names::kStopDate, names::kMinute, Value::kInt},
    {names::kStopDate, names::kSecond, Value::kInt},
    {names::kStopDate, names::kYear, Value::kInt},
    {names::kStopDate, names::kMonth, Value::kInt},
    {names::kStopDate, names::kDay, Value::kInt},
    {names::kSettings, names::kVersion, Value::kText},
    {names::kSettings, names::kWindowPos, Value::kBytes},
    {names::kSettings, names::kEditDays, Value::kInt},
    {names::kSettings, names::kEditHours, Value::kInt},
    {names::kSettings, names::kEditMinutes, Value::kInt},
    {names::kSettings, names::kEditSeconds, Value::kInt},
    {names::kSettings, names::kRun, Value::kText},
    {names::kSettings, names::kSound, Value::kText},
    {names::kSettings, names::kMsg, Value::kText},
    {names::kSettings, names::kEnableSound, Value::kInt},
    {names::kSettings, names::kEnableMsg, Value::kInt},
    {names::kSettings, names::kEnableLink, Value::kInt},
    {names::kSettings, names::kEnableRepeat, Value::kInt},
};

}  // namespace profile_values
