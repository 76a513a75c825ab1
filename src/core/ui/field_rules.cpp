// The rules that tie the dialog's fields together: the counts decide whether
// "Repeat Timer" can be used, a picker change clears the counts, the browse
// buttons fill their edits.
#include "ui/count_text.h"
#include "ui/countdown_dlg.h"

void CCountdownDlg::OnCountChanged() {
    if (exchanging_) return;
    // The edits, not the members: this sees what the user typed before any
    // exchange.
    bool anyNonzero = false;
    for (const int id : {IDC_DAYS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS}) {
        anyNonzero = CountTextIsNonzero(ports_.host.GetItemText(id)) || anyNonzero;
    }
    if (anyNonzero) {
        ports_.host.EnableItem(IDC_REPEAT, true);
    } else {
        ports_.host.EnableItem(IDC_REPEAT, false);
        ports_.host.CheckDlgButton(IDC_REPEAT, false);
    }
}

long CCountdownDlg::OnPickerChanged() {
    if (exchanging_) return 0;
    m_nDays = 0;
    m_nHours = 0;
    m_nMinutes = 0;
    m_nSeconds = 0;
    UpdateData(false);
    // With every count at zero a checked "Repeat Timer" would re-arm to the
    // passed picker time; the count rule takes its check mark away.
    OnCountChanged();
    return 0;
}

void CCountdownDlg::OnBrowseRun() { BrowseInto(m_strRun, IDC_RUN_PATH); }

void CCountdownDlg::OnBrowseSound() { BrowseInto(m_strSound, IDC_SOUND_PATH); }

void CCountdownDlg::BrowseInto(std::string& member, int editId) {
    if (const auto path = ports_.host.ChooseFile()) {
        member = *path;
        ports_.host.SetItemText(editId, member);
    }
}
