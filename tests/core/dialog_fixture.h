#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "dialog_rig.h"
#include "scoped_time_zone.h"

// The rig as a test fixture. Clock: 2027-01-15 08:00:00 UTC, a Friday; the
// pickers show 09:00 on that day.
class DialogTest : public ::testing::Test, public DialogRig {
public:
    ScopedTimeZone zone{"UTC0"};

    // Creates the dialog and runs its initialisation; what that wrote is not
    // part of the log the tests look at.
    void Open() {
        DialogRig::Open();
        log.clear();
    }

    // Seconds pass; the tick arrives once a second while its timer runs.
    void Wait(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock.Advance(1);
            if (host.TimerRuns(IDT_TICK)) dlg->OnTimer(IDT_TICK);
        }
    }

    void Type(int id, const std::string& text) { host.SetItemText(id, text); }
    void Check(int id, bool on = true) { host.CheckDlgButton(id, on); }

    std::string Text(int id) const { return host.GetItemText(id); }
    std::string Status() const { return Text(IDC_STATUS); }
    int StoredInt(std::string_view section, std::string_view entry) const {
        return profile.Int(section, entry);
    }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(log.begin(), log.end(), event));
    }
};
