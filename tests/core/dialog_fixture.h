#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fakes.h"
#include "scoped_time_zone.h"
#include "ui/countdown_dlg.h"
#include "ui/dialog_template.h"

// A dialog wired to in-memory ports. Clock: 2027-01-15 08:00:00 UTC, a
// Friday; the pickers show 09:00 on that day.
class DialogTest : public ::testing::Test {
public:
    ScopedTimeZone zone{"UTC0"};
    EventLog log;
    FakeClock clock;
    FakeDialogHost host{log};
    MemoryProfile profile{log};
    RecordingShell shell{log};
    RecordingSound sound{log};
    FakeTrayShell tray{log};
    std::unique_ptr<CCountdownDlg> dlg;

    DialogTest() {
        // The window is created with the template's texts.
        for (const auto& c : dialog_template::kControls) {
            if (c.id != IDC_STATIC) host.texts[c.id] = std::string(c.text);
        }
    }

    // Creates the dialog and runs its initialisation, as the frontend does.
    void Open() {
        dlg = std::make_unique<CCountdownDlg>(
            DialogPorts{host, profile, clock, shell, sound, tray});
        host.onTextChanged = [this](int id) {
            if (id == IDC_DAYS || id == IDC_HOURS || id == IDC_MINUTES || id == IDC_SECONDS) {
                dlg->OnCountChanged();
            }
        };
        dlg->OnInitDialog();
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
