// What a screen reader must hear of each control of the running dialog,
// whichever interface it reads through (oleacc in screen_reader.cpp, UI
// Automation in uia_names.cpp).
#pragma once

#include <windows.h>
// After windows.h:
#include <oleacc.h>

#include <chrono>
#include <regex>
#include <string>

#include "resource.h"
#include "test_deadline.h"

namespace heard {

enum class Value { None, Shown, Remaining, StopDate };

struct Expected {
    int id;
    const char* name;
    long role;
    Value value;
};

// What a sighted user reads beside each control, and the same words the
// Linux program gives its controls. The start button reads its caption of
// the moment: a countdown runs.
constexpr Expected kExpected[] = {
    {IDC_TIME_PICKER, "Time", ROLE_SYSTEM_SPINBUTTON, Value::Shown},
    {IDC_DATE_PICKER, "Date", ROLE_SYSTEM_SPINBUTTON, Value::Shown},
    {IDC_DAYS, "Days", ROLE_SYSTEM_TEXT, Value::Shown},
    {IDC_HOURS, "Hours", ROLE_SYSTEM_TEXT, Value::Shown},
    {IDC_MINUTES, "Minutes", ROLE_SYSTEM_TEXT, Value::Shown},
    {IDC_SECONDS, "Seconds", ROLE_SYSTEM_TEXT, Value::Shown},
    {IDC_ENABLE_SOUND, "Play a Sound...", ROLE_SYSTEM_CHECKBUTTON, Value::None},
    {IDC_ENABLE_MSG, "Display a message...", ROLE_SYSTEM_CHECKBUTTON, Value::None},
    {IDC_ENABLE_RUN, "Run a program or open a website...", ROLE_SYSTEM_CHECKBUTTON, Value::None},
    {IDC_BROWSE_SOUND, "Browse for the sound file", ROLE_SYSTEM_PUSHBUTTON, Value::None},
    {IDC_BROWSE_RUN, "Browse for the program or document", ROLE_SYSTEM_PUSHBUTTON, Value::None},
    {IDC_TEST, "Test Notifications", ROLE_SYSTEM_PUSHBUTTON, Value::None},
    {IDC_RUN_PATH, "Run a program or open a website", ROLE_SYSTEM_TEXT, Value::Shown},
    {IDC_START, "Stop Timer", ROLE_SYSTEM_PUSHBUTTON, Value::None},
    {IDC_CLEAR, "Clear Timer", ROLE_SYSTEM_PUSHBUTTON, Value::None},
    {IDC_MESSAGE, "Display a message", ROLE_SYSTEM_TEXT, Value::Shown},
    {IDC_SOUND_PATH, "Play a Sound", ROLE_SYSTEM_TEXT, Value::Shown},
    {IDC_REPEAT, "Repeat Timer", ROLE_SYSTEM_CHECKBUTTON, Value::None},
    {IDC_STATUS, "Time Remaining", ROLE_SYSTEM_STATICTEXT, Value::Remaining},
    {IDC_STOP_DATE, "Stop Date", ROLE_SYSTEM_STATICTEXT, Value::StopDate},
};

inline std::string ShownText(HWND hwnd) {
    char text[512] = {};
    SendMessageA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// VALUE, read from the control, is what WANT says it reads.
inline bool ValueFits(const Expected& want, const std::string& value, HWND control) {
    switch (want.value) {
        case Value::None:
            return value.empty();
        case Value::Shown:
            return value == ShownText(control);
        case Value::Remaining:
            return std::regex_match(value, std::regex(R"(\(\d\d:\d\d:\d\d\) \d+ Days)"));
        case Value::StopDate:
            return std::regex_match(
                value, std::regex(R"(\w+day \d\d/\d\d/\d\d  \(\d\d?:\d\d:\d\d [AP]M\))"));
    }
    return false;
}

// The names are read with a countdown running: the first tick writes the
// remaining time a second after the start.
inline bool AwaitFirstTick(HWND dialog) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(velkin_test::ScaledMs(10000));
    while (ShownText(GetDlgItem(dialog, IDC_STATUS)).find('(') == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(20);
    }
    return true;
}

}  // namespace heard
