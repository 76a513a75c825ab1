#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "resource.h"

// The main dialog's template: caption, font, size and its 32 controls in
// template order, which is also the Z order and the Tab order. Places are in
// dialog units. Frontends build their window from this table; the Windows
// resource script must agree with it, and its tests check that it does.
namespace dialog_template {

enum class ControlKind { TimePicker, DatePicker, Edit, CheckBox, PushButton, GroupBox, Label };

struct Control {
    int id;
    ControlKind kind;
    std::string_view text;
    int x, y, width, height;
    std::uint32_t style;
};

inline constexpr std::string_view kCaption = "Varez Velkin";
inline constexpr std::string_view kFontFace = "MS Shell Dlg";
inline constexpr int kFontPointSize = 8;
inline constexpr int kWidth = 252;
inline constexpr int kHeight = 274;
inline constexpr std::uint32_t kStyle = 0x80CA00C8;
inline constexpr std::uint32_t kExStyle = 0x00040000;

inline constexpr std::string_view kCredit = "Written by the Velkin developers";

using K = ControlKind;
inline constexpr std::array<Control, 32> kControls{{
    {IDC_TIME_PICKER, K::TimePicker, "", 51, 21, 64, 15, 0x50010029},
    {IDC_DATE_PICKER, K::DatePicker, "", 153, 21, 69, 15, 0x50010020},
    {IDC_DAYS, K::Edit, "", 69, 70, 40, 14, 0x50810080},
    {IDC_HOURS, K::Edit, "", 155, 69, 40, 14, 0x50810080},
    {IDC_MINUTES, K::Edit, "", 69, 86, 40, 14, 0x50810080},
    {IDC_SECONDS, K::Edit, "", 155, 86, 40, 14, 0x50810080},
    {IDC_ENABLE_SOUND, K::CheckBox, "&Play a Sound...", 17, 121, 65, 10, 0x50010003},
    {IDC_ENABLE_MSG, K::CheckBox, "&Display a message...", 17, 152, 83, 10, 0x50010003},
    {IDC_ENABLE_RUN, K::CheckBox, "&Run a program or open a website...", 17, 182, 133, 10,
     0x50010003},
    {IDC_BROWSE_SOUND, K::PushButton, "&Browse", 201, 132, 35, 14, 0x50010000},
    {IDC_BROWSE_RUN, K::PushButton, "B&rowse", 201, 194, 35, 14, 0x50010000},
    {IDC_TEST, K::PushButton, "&Test Notifications", 171, 115, 65, 14, 0x50010000},
    {IDC_RUN_PATH, K::Edit, "", 17, 194, 180, 14, 0x50810080},
    {IDC_START, K::PushButton, "&Start Timer", 187, 230, 53, 14, 0x50010000},
    {IDC_CLEAR, K::PushButton, "Clear &Timer", 187, 246, 53, 14, 0x50010000},
    {IDC_STATIC, K::GroupBox, "Select time for timer to activate", 12, 8, 229, 37, 0x50000307},
    {IDC_STATIC, K::GroupBox, "Set timer to activate in X number of...", 12, 57, 229, 48,
     0x50000307},
    {IDC_STATIC, K::Label, "Hours:", 132, 72, 22, 8, 0x50020000},
    {IDC_STATIC, K::Label, "Minutes:", 40, 89, 28, 8, 0x50020000},
    {IDC_STATIC, K::Label, "Seconds:", 123, 89, 30, 8, 0x50020000},
    {IDC_STATIC, K::Label, "OR...", 118, 48, 19, 8, 0x50020000},
    {IDC_STATUS, K::Label, "Time Remaining:", 19, 236, 160, 8, 0x50020000},
    {IDC_STATIC, K::GroupBox, "Timer Status", 12, 226, 172, 35, 0x50000007},
    {IDC_STATIC, K::Label, "Time:", 31, 24, 18, 8, 0x50020000},
    {IDC_STATIC, K::Label, "Date:", 133, 24, 19, 8, 0x50020000},
    {IDC_STATIC, K::Label, "Days:", 48, 73, 20, 8, 0x50020000},
    {IDC_STATIC, K::GroupBox, "On Timer", 12, 107, 229, 105, 0x50000307},
    {IDC_STOP_DATE, K::Label, "Stop Date:", 19, 247, 160, 8, 0x50020000},
    {IDC_STATIC, K::Label, kCredit, 55, 263, 143, 8, 0x58020000},
    {IDC_MESSAGE, K::Edit, "", 17, 163, 180, 14, 0x50810080},
    {IDC_SOUND_PATH, K::Edit, "", 18, 132, 180, 14, 0x50810080},
    {IDC_REPEAT, K::CheckBox, "Repeat Timer", 17, 216, 59, 10, 0x50010003},
}};

// Disabled controls carry WS_DISABLED in their style.
inline constexpr bool IsDisabled(const Control& c) { return (c.style & 0x08000000u) != 0; }

}  // namespace dialog_template
