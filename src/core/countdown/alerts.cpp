// The alert actions at the stop time (and on "Test Notifications"): open,
// sound, message, always in that order, then the re-arm of a repeating timer.
#include "countdown/countdown_texts.h"
#include "ui/countdown_dlg.h"

using namespace countdown_texts;

void CCountdownDlg::OnTestNotifications() { FireAlerts(); }

void CCountdownDlg::FireAlerts() {
    // The texts are those in the edits now, including edits made while the
    // countdown ran.
    UpdateData(true);

    m_nButtonMode = ModeIdle;
    SetStartButton(ModeIdle);

    if (!m_strRun.empty() && IsChecked(IDC_ENABLE_RUN)) ports_.shell.Open(m_strRun);
    if (!m_strSound.empty() && IsChecked(IDC_ENABLE_SOUND)) ports_.sound.Play(m_strSound);
    if (!m_strMessage.empty() && IsChecked(IDC_ENABLE_MSG)) ports_.host.MessageBox(m_strMessage);

    if (IsChecked(IDC_REPEAT)) RearmAfterAlerts();
}

void CCountdownDlg::RearmAfterAlerts() {
    // A re-arm to a stop time that is not in the future would finish in its
    // own first tick and re-arm again without end, running the alerts each
    // time (counts that add up to zero or less, or an absolute stop time that
    // has just passed). Such a finish ends here: the alerts have run once,
    // the countdown is idle and nothing new is armed.
    const COleDateTime previousStop = m_timeStop;
    ComputeStopTime();
    if (COleDateTime::GetCurrentTime(ports_.clock) >= m_timeStop) {
        m_timeStop = previousStop;
        ports_.host.KillTimer(IDT_TICK);
        ports_.host.SetItemText(IDC_STATUS, kFinished);
        return;
    }
    ArmComputedStopTime();
}
