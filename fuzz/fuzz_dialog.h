#pragma once

// A dialog over the unit tests' in-memory ports, for the fuzz targets that
// drive the dialog's own rules.

#include "dialog_rig.h"

struct FuzzDialog : DialogRig {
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
