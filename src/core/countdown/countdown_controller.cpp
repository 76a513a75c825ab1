// Arming, pausing, resuming and clearing the countdown, and its tick. The
// remaining time is never counted down: every tick recomputes it from the
// clock, so a pause, a late tick or a clock change never moves the stop time.
#include "countdown/countdown_texts.h"
#include "settings/profile_layout.h"
#include "ui/countdown_dlg.h"

using namespace countdown_texts;
namespace names = profile_names;

void CCountdownDlg::OnStartButton() {
    switch (m_nButtonMode) {
        case ModeRunning:
            StopTimer();
            break;
        case ModeStopped:
            ResumeTimer();
            break;
        default:
            StartTimer();
            break;
    }
}

void CCountdownDlg::StartTimer() {
    ComputeStopTime();
    ArmComputedStopTime();
}

void CCountdownDlg::ComputeStopTime() {
    // The time of day comes from the time picker, the date from the date picker.
    const COleDateTime time = ports_.host.GetPickerTime(IDC_TIME_PICKER);
    const COleDateTime date = ports_.host.GetPickerTime(IDC_DATE_PICKER);
    m_timeStop.SetDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(),
                           time.GetMinute(), time.GetSecond());

    // A failed exchange has shown its message; the counts hold what it left.
    UpdateData(true);

    if (m_nDays != 0 || m_nHours != 0 || m_nMinutes != 0 || m_nSeconds != 0) {
        const COleDateTimeSpan span(m_nDays, m_nHours, m_nMinutes, m_nSeconds);
        m_timeStop = COleDateTime::GetCurrentTime(ports_.clock) + span;
    }
}

void CCountdownDlg::ArmComputedStopTime() {
    ports_.host.SetItemText(IDC_STOP_DATE, m_timeStop.Format(kStopDateFormat));
    WriteStopDate();
    m_nButtonMode = ModeRunning;
    SetStartButton(ModeRunning);
    // Restarting the timer makes the next tick come a full second from now.
    ports_.host.KillTimer(IDT_TICK);
    ports_.host.SetTimer(IDT_TICK, kTickPeriodMs);
    UpdateRemaining();
}

void CCountdownDlg::SetStartButton(int mode) {
    ports_.host.SetItemText(IDC_START, mode == ModeRunning   ? kStopButton
                                       : mode == ModeStopped ? kResumeButton
                                                             : kStartButton);
}

void CCountdownDlg::WriteStopDate() {
    Profile& p = ports_.profile;
    p.WriteProfileInt(names::kStopDate, names::kLoadDate, 1);
    p.WriteProfileInt(names::kStopDate, names::kHour, m_timeStop.GetHour());
    p.WriteProfileInt(names::kStopDate, names::kMinute, m_timeStop.GetMinute());
    p.WriteProfileInt(names::kStopDate, names::kSecond, m_timeStop.GetSecond());
    p.WriteProfileInt(names::kStopDate, names::kYear, m_timeStop.GetYear());
    p.WriteProfileInt(names::kStopDate, names::kMonth, m_timeStop.GetMonth());
    p.WriteProfileInt(names::kStopDate, names::kDay, m_timeStop.GetDay());
}

void CCountdownDlg::StopTimer() {
    ports_.host.KillTimer(IDT_TICK);
    m_nButtonMode = ModeStopped;
    SetStartButton(ModeStopped);
    ports_.host.SetItemText(IDC_STATUS, kStopped);
}

void CCountdownDlg::ResumeTimer() {
    m_nButtonMode = ModeRunning;
    SetStartButton(ModeRunning);
    ports_.host.SetTimer(IDT_TICK, kTickPeriodMs);
    UpdateRemaining();
}

void CCountdownDlg::ClearTimer() {
    ports_.host.KillTimer(IDT_TICK);
    ports_.host.SetItemText(IDC_STATUS, kCleared);
    ports_.host.SetItemText(IDC_STOP_DATE, kStopDateEmpty);
    m_nButtonMode = ModeIdle;
    SetStartButton(ModeIdle);
    ports_.profile.WriteProfileInt(names::kStopDate, names::kLoadDate, 0);
}

void CCountdownDlg::UpdateRemaining() {
    const COleDateTime now = COleDateTime::GetCurrentTime(ports_.clock);
    // Two separate tests: with an invalid value neither holds and the tick
    // changes nothing.
    if (now < m_timeStop) {
        ports_.host.SetItemText(IDC_STATUS, (m_timeStop - now).Format(kRemainingFormat));
    }
    if (now >= m_timeStop) {
        ports_.host.KillTimer(IDT_TICK);
        ports_.host.SetItemText(IDC_STATUS, kFinished);
        FireAlerts();
    }
}

void CCountdownDlg::OnTimer(unsigned id) {
    if (id == IDT_TICK) {
        UpdateRemaining();
    } else if (id == IDT_STARTUP) {
        OnStartupTimer();
    }
}
