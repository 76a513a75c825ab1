#pragma once

#include "windows_api.h"

// The dialog's controls as a screen reader in another process reads them:
// each control, found in template order, answers WM_GETOBJECT for its client
// with the system's own accessible object, wrapped so that it gives the name
// the core's control-name table gives it, a role after its kind, and the
// value a field or status line shows. Everything else (place, focus, states)
// is the system's. Cross-process calls need COM on the dialog's thread: the
// object initialises it for as long as it lives, on the thread that made it.
class ControlAccessibility {
public:
    ControlAccessibility();
    ~ControlAccessibility();
    ControlAccessibility(const ControlAccessibility&) = delete;
    ControlAccessibility& operator=(const ControlAccessibility&) = delete;

    // Once the dialog's controls exist (WM_INITDIALOG).
    static void Attach(HWND dialog);

private:
    bool comStarted_;
};
