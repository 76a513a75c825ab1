// The data exchange between the dialog's fields and its members, with the
// integer validation of the four counts.
#include <utility>

#include "countdown/countdown_texts.h"
#include "ui/count_text.h"
#include "ui/countdown_dlg.h"

namespace {

// While an exchange runs the dialog acts on no notification of its own
// controls (writing a count edit must not run the count rule). Exchanges can
// nest: a tick inside the validation message box may run another one.
class ExchangeScope {
public:
    explicit ExchangeScope(bool& flag) : flag_(flag), previous_(std::exchange(flag, true)) {}
    ~ExchangeScope() { flag_ = previous_; }
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

}  // namespace

bool CCountdownDlg::UpdateData(bool saveAndValidate) {
    ExchangeScope scope(exchanging_);
    if (saveAndValidate) return ExchangeCountsAndTexts();

    WriteField(IDC_DAYS, std::to_string(m_nDays));
    WriteField(IDC_MINUTES, std::to_string(m_nMinutes));
    WriteField(IDC_HOURS, std::to_string(m_nHours));
    WriteField(IDC_SECONDS, std::to_string(m_nSeconds));
    WriteField(IDC_SOUND_PATH, m_strSound);
    WriteField(IDC_MESSAGE, m_strMessage);
    WriteField(IDC_RUN_PATH, m_strRun);
    return true;
}

bool CCountdownDlg::ExchangeCountsAndTexts() {
    // The binding order: a failing count stops the exchange, so the members
    // before it hold their new values and the ones after it their old.
    const std::pair<int, std::int32_t*> counts[] = {
        {IDC_DAYS, &m_nDays},
        {IDC_MINUTES, &m_nMinutes},
        {IDC_HOURS, &m_nHours},
        {IDC_SECONDS, &m_nSeconds},
    };
    for (const auto& [id, member] : counts) {
        const std::optional<std::int32_t> value = ReadExchangedCount(ports_.host.GetItemText(id));
        if (!value) {
            if (!quietExchange_) {
                ports_.host.MessageBox(countdown_texts::kNotAnInteger);
                ports_.host.FocusAndSelectAll(id);
            }
            return false;
        }
        *member = *value;
    }
    m_strSound = ports_.host.GetItemText(IDC_SOUND_PATH);
    m_strMessage = ports_.host.GetItemText(IDC_MESSAGE);
    m_strRun = ports_.host.GetItemText(IDC_RUN_PATH);
    return true;
}

void CCountdownDlg::WriteField(int id, const std::string& text) {
    // An unchanged field is left alone so that it sees no change at all.
    // Long texts are not compared and always written.
    constexpr std::size_t kComparedLength = 256;
    if (text.size() > kComparedLength || ports_.host.GetItemText(id) != text) {
        ports_.host.SetItemText(id, text);
    }
}

void CCountdownDlg::OnOK() {
    if (UpdateData(true)) ports_.host.EndDialog(IDOK);
}
