/*
 * Gives loading and saving one shared spelling for each stored name, so both reach the same value
 * in the profile. Changing a string here makes a value stored under the old one read as missing,
 * and loading then falls back to its default without any error.
 */
#pragma once

#include <string_view>

// The profile's layout: section and value names as they are stored.
namespace profile_names {
inline constexpr std::string_view kStopDate = "StopDate";
inline constexpr std::string_view kSettings = "Settings";

inline constexpr std::string_view kButtonMode = "ButtonMode";
// Must be 1 for loading to read the six date and time values; otherwise the mode becomes ModeIdle,
// whatever ButtonMode holds.
inline constexpr std::string_view kLoadDate = "LoadDate";
inline constexpr std::string_view kHour = "Hour";
inline constexpr std::string_view kMinute = "Minute";
inline constexpr std::string_view kSecond = "Second";
inline constexpr std::string_view kYear = "Year";
inline constexpr std::string_view kMonth = "Month";
inline constexpr std::string_view kDay = "Day";

inline constexpr std::string_view kVersion = "Version";
inline constexpr std::string_view kWindowPos = "WindowPos";
inline constexpr std::string_view kEditDays = "Edit Days";
inline constexpr std::string_view kEditHours = "Edit Hours";
inline constexpr std::string_view kEditMinutes = "Edit Minutes";
inline constexpr std::string_view kEditSeconds = "Edit Seconds";
inline constexpr std::string_view kRun = "Run";
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kMsg = "Msg";
inline constexpr std::string_view kEnableSound = "EnableSound";
inline constexpr std::string_view kEnableMsg = "EnableMsg";
inline constexpr std::string_view kEnableLink = "EnableLink";
inline constexpr std::string_view kEnableRepeat = "EnableRepeat";

// Loading applies the stored window position only when Version equals this text, so a new mark
// leaves older positions unused.
inline constexpr std::string_view kVersionMark = "1.1";
inline constexpr std::string_view kRegistryRoot = "Tandrel Software";
}  // namespace profile_names
