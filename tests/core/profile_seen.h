#pragma once

// What the user sees of a loaded profile in the dialog, field by field: the
// hostile-value tests compare a load against a clean one with it.
#include <map>
#include <string>

#include "dialog_rig.h"

using ProfileSeen = std::map<std::string, std::string>;

inline ProfileSeen SeenInDialog(DialogRig& rig) {
    const CCountdownDlg& d = *rig.dlg;
    const auto box = [&rig](int id) { return rig.host.IsDlgButtonChecked(id) ? "1" : "0"; };
    std::string placement = "none";
    if (rig.host.appliedPlacement) {
        const auto bytes = rig.host.appliedPlacement->ToBytes();
        placement.assign(bytes.begin(), bytes.end());
    }
    return {
        {"mode", std::to_string(d.m_nButtonMode)},
        {"stop date", rig.host.texts[IDC_STOP_DATE]},
        {"start button", rig.host.texts[IDC_START]},
        {"days", std::to_string(d.m_nDays)},
        {"hours", std::to_string(d.m_nHours)},
        {"minutes", std::to_string(d.m_nMinutes)},
        {"seconds", std::to_string(d.m_nSeconds)},
        {"run", d.m_strRun},
        {"sound", d.m_strSound},
        {"message", d.m_strMessage},
        {"sound box", box(IDC_ENABLE_SOUND)},
        {"message box", box(IDC_ENABLE_MSG)},
        {"run box", box(IDC_ENABLE_RUN)},
        {"repeat box", box(IDC_REPEAT)},
        {"placement", placement},
    };
}
