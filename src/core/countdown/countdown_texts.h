/*
 * Fixed English strings, of which the two formats use different code sets: CTimeSpan::Format reads
 * the remaining time's, strftime the stop date's.
 */
#pragma once

// The texts the countdown writes into the dialog.
namespace countdown_texts {
// %D is a day count here, not strftime's date: 90061 seconds give "(01:01:01) 1 Days".
inline constexpr const char* kRemainingFormat = "Time Remaining: (%H:%M:%S) %D Days";
inline constexpr const char* kStopDateFormat = "Stop Date: %A %x  (%I:%M:%S %p)";

inline constexpr const char* kStartButton = "&Start Timer";
inline constexpr const char* kStopButton = "&Stop Timer";
inline constexpr const char* kResumeButton = "Res&ume Timer";

inline constexpr const char* kFinished = "Finished!";
inline constexpr const char* kStopped = "Timer Stopped";
inline constexpr const char* kCleared = "Timer Cleared";
inline constexpr const char* kStopDateEmpty = "Stop Date:";

inline constexpr const char* kNotAnInteger = "Please enter an integer.";
}  // namespace countdown_texts
