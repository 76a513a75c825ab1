#pragma once

#include <memory>
#include <string>

#include "fakes.h"
#include "ui/countdown_dlg.h"
#include "ui/dialog_template.h"

// The dialog wired to in-memory ports, as a frontend wires it to real ones:
// the window starts with the template's texts, and a count edit's change
// notification reaches the count rule. Shared by the unit tests and the
// fuzz targets.
struct DialogRig {
    EventLog log;
    FakeClock clock;
    FakeDialogHost host{log};
    MemoryProfile profile{log};
    RecordingShell shell{log};
    RecordingSound sound{log};
    FakeTrayShell tray{log};
    ProcessFacts process{"/usr/lib/velkin/Velkin", "/usr/lib/velkin/Velkin"};
    std::unique_ptr<CCountdownDlg> dlg;

    DialogRig() {
        for (const auto& c : dialog_template::kControls) {
            if (c.id != IDC_STATIC) host.texts[c.id] = std::string(c.text);
        }
    }
    ~DialogRig() { host.onTextChanged = nullptr; }
    DialogRig(const DialogRig&) = delete;
    DialogRig& operator=(const DialogRig&) = delete;

    // Creates the dialog and runs its initialisation; the in-memory profile
    // unless another is given.
    void Open() { Open(profile); }
    void Open(Profile& storage) {
        dlg = std::make_unique<CCountdownDlg>(
            DialogPorts{host, storage, clock, shell, sound, tray, process});
        host.onTextChanged = [this](int id) {
            if (id == IDC_DAYS || id == IDC_HOURS || id == IDC_MINUTES || id == IDC_SECONDS) {
                dlg->OnCountChanged();
            }
        };
        dlg->OnInitDialog();
    }
};
