// The profile's load at start-up and the full save on close and exit. The
// stored stop time itself is written by the countdown when it arms or clears.
#include "countdown/countdown_texts.h"
#include "settings/default_sound.h"
#include "settings/profile_layout.h"
#include "ui/countdown_dlg.h"

using namespace countdown_texts;
namespace names = profile_names;

void CCountdownDlg::LoadSettings() {
    Profile& p = ports_.profile;
    DialogHost& host = ports_.host;

    m_nButtonMode = p.GetProfileInt(names::kStopDate, names::kButtonMode, ModeIdle);
    if (p.GetProfileInt(names::kStopDate, names::kLoadDate, 0) == 1) {
        const int hour = p.GetProfileInt(names::kStopDate, names::kHour, 0);
        const int minute = p.GetProfileInt(names::kStopDate, names::kMinute, 0);
        const int second = p.GetProfileInt(names::kStopDate, names::kSecond, 0);
        const int year = p.GetProfileInt(names::kStopDate, names::kYear, 0);
        const int month = p.GetProfileInt(names::kStopDate, names::kMonth, 0);
        const int day = p.GetProfileInt(names::kStopDate, names::kDay, 0);
        m_timeStop.SetDateTime(year, month, day, hour, minute, second);
        host.SetItemText(IDC_STOP_DATE, m_timeStop.Format(kStopDateFormat));

        if (m_nButtonMode == ModeRunning) {
            // No tick now: the first one comes a second after start.
            SetStartButton(ModeRunning);
            host.SetTimer(IDT_TICK, kTickPeriodMs);
        } else if (m_nButtonMode == ModeStopped) {
            SetStartButton(ModeStopped);
            host.SetItemText(IDC_STATUS, kStopped);
        }
    } else {
        m_nButtonMode = ModeIdle;
    }

    if (p.GetProfileString(names::kSettings, names::kVersion, "") == names::kVersionMark) {
        LoadWindowPos();
    }

    m_nDays = p.GetProfileInt(names::kSettings, names::kEditDays, 0);
    m_nHours = p.GetProfileInt(names::kSettings, names::kEditHours, 0);
    m_nMinutes = p.GetProfileInt(names::kSettings, names::kEditMinutes, 0);
    m_nSeconds = p.GetProfileInt(names::kSettings, names::kEditSeconds, 0);

    const std::string defaultSound =
        DefaultSoundPath(ports_.process.executablePath, ports_.process.pathSeparator);
    m_strRun = p.GetProfileString(names::kSettings, names::kRun, "");
    m_strSound = p.GetProfileString(names::kSettings, names::kSound, defaultSound);
    m_strMessage = p.GetProfileString(names::kSettings, names::kMsg, "");

    // Every box is unchecked at this point, so a zero leaves it unchecked.
    const std::pair<std::string_view, int> boxes[] = {
        {names::kEnableSound, IDC_ENABLE_SOUND},
        {names::kEnableMsg, IDC_ENABLE_MSG},
        {names::kEnableLink, IDC_ENABLE_RUN},
        {names::kEnableRepeat, IDC_REPEAT},
    };
    for (const auto& [entry, id] : boxes) {
        const int defaultValue = id == IDC_ENABLE_SOUND ? 1 : 0;
        if (p.GetProfileInt(names::kSettings, entry, defaultValue) != 0) {
            host.CheckDlgButton(id, true);
        }
    }

    UpdateData(false);
}

void CCountdownDlg::SaveSettings() {
    SaveWindowPos();
    // A count that fails here keeps its last member value, and that is saved.
    UpdateData(true);

    Profile& p = ports_.profile;
    p.WriteProfileInt(names::kStopDate, names::kButtonMode, m_nButtonMode);
    p.WriteProfileInt(names::kSettings, names::kEditDays, m_nDays);
    p.WriteProfileInt(names::kSettings, names::kEditHours, m_nHours);
    p.WriteProfileInt(names::kSettings, names::kEditMinutes, m_nMinutes);
    p.WriteProfileInt(names::kSettings, names::kEditSeconds, m_nSeconds);
    p.WriteProfileString(names::kSettings, names::kRun, m_strRun);
    p.WriteProfileString(names::kSettings, names::kSound, m_strSound);
    p.WriteProfileString(names::kSettings, names::kMsg, m_strMessage);
    p.WriteProfileInt(names::kSettings, names::kEnableSound, IsChecked(IDC_ENABLE_SOUND) ? 1 : 0);
    p.WriteProfileInt(names::kSettings, names::kEnableMsg, IsChecked(IDC_ENABLE_MSG) ? 1 : 0);
    p.WriteProfileInt(names::kSettings, names::kEnableLink, IsChecked(IDC_ENABLE_RUN) ? 1 : 0);
    p.WriteProfileInt(names::kSettings, names::kEnableRepeat, IsChecked(IDC_REPEAT) ? 1 : 0);
    p.WriteProfileString(names::kSettings, names::kVersion, names::kVersionMark);
}

void CCountdownDlg::LoadWindowPos() {
    const auto bytes = ports_.profile.GetProfileBinary(names::kSettings, names::kWindowPos);
    if (!bytes) return;
    // A record of any other size than 44 bytes is not applied.
    if (auto placement = WindowPlacement::FromBytes(*bytes)) {
        placement->length = WindowPlacement::kSize;
        ports_.host.SetWindowPlacement(*placement);
    }
}

void CCountdownDlg::SaveWindowPos() {
    // A place the program could not know would replace the one stored.
    if (!ports_.host.KnowsWindowPosition()) return;
    WindowPlacement placement = ports_.host.GetWindowPlacement();
    placement.length = WindowPlacement::kSize;
    // A minimised dialog's placement is not stored: the one before stays.
    if (placement.showCmd == SW_SHOWMINIMIZED) return;
    const auto bytes = placement.ToBytes();
    ports_.profile.WriteProfileBinary(names::kSettings, names::kWindowPos,
                                      std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}
