#pragma once

// A dialog over the unit tests' in-memory ports, for the fuzz targets that
// drive the dialog's own rules.

#include <memory>
#include <string>

#include "fakes.h"
#include "ui/countdown_dlg.h"
#include "ui/dialog_template.h"

struct FuzzDialog {
    EventLog log;
    FakeClock clock;
    FakeDialogHost host{log};
    MemoryProfile profile{log};
    RecordingShell shell{log};
    RecordingSound sound{log};
    FakeTrayShell tray{log};
    std::unique_ptr<CCountdownDlg> dlg;

    FuzzDialog() {
        for (const auto& c : dialog_template::kControls) {
            if (c.id != IDC_STATIC) host.texts[c.id] = std::string(c.text);
        }
    }

    // Creates the dialog and runs its initialisation, as a frontend does; a
    // count edit's change notification reaches the count rule. The profile
    // is the in-memory one unless another is given.
    void Open() { Open(profile); }
    void Open(Profile& storage) {
        dlg =
            std::make_unique<CCountdownDlg>(DialogPorts{host, storage, clock, shell, sound, tray});
        host.onTextChanged = [this](int id) {
            if (id == IDC_DAYS || id == IDC_HOURS || id == IDC_MINUTES || id == IDC_SECONDS) {
                dlg->OnCountChanged();
            }
        };
        dlg->OnInitDialog();
    }

    // Every running timer fires once, as the window system would deliver them.
    void FireTimers() {
        const auto running = host.timers;
        for (const auto& [id, period] : running) dlg->OnTimer(id);
    }

    ~FuzzDialog() {
        host.onTextChanged = nullptr;
        if (dlg) dlg->DestroyWindow();
    }
};
