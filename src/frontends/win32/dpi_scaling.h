#pragma once

#include <functional>

#include "windows_api.h"

// What a screen's scale asks of the program. The per-monitor functions are
// looked up at run time: Windows before 10, and older Wine, lack them.
namespace dpi {

UINT OfWindow(HWND window);  // the window's monitor, or the system's scale
UINT OfSystem();
int Metric(int index, UINT dpi);  // a system metric at that scale

}  // namespace dpi

// The program's icon at the sizes a scale asks for: the window's big and
// small icons at the dialog's scale, the notification area's at the
// system's (the taskbar's) scale.
class ProgramIcons {
public:
    ProgramIcons(HINSTANCE instance, int id);
    ~ProgramIcons();
    ProgramIcons(const ProgramIcons&) = delete;
    ProgramIcons& operator=(const ProgramIcons&) = delete;

    HICON Big() const { return big_; }
    HICON Small() const { return small_; }
    HICON Tray() const { return tray_; }

    // Loads the window icons for another scale, lets `apply` hand them to
    // the window, then frees the ones it replaced.
    void LoadWindowIcons(UINT dpi, const std::function<void()>& apply);

private:
    HICON Load(int metricX, int metricY, UINT dpi) const;

    HINSTANCE instance_;
    int id_;
    HICON big_ = nullptr;
    HICON small_ = nullptr;
    HICON tray_ = nullptr;
};

// The dialog laid out again for another scale, from the template: a font of
// the template's point size at that scale, each control placed from its
// dialog units measured with that font as the dialog manager measures them,
// and a client area of the template's size, at the place Windows suggests.
class DpiLayout {
public:
    DpiLayout() = default;
    ~DpiLayout();
    DpiLayout(const DpiLayout&) = delete;
    DpiLayout& operator=(const DpiLayout&) = delete;

    void Apply(HWND dialog, UINT dpi, const RECT& suggested);

private:
    HFONT font_ = nullptr;  // ours; the dialog manager frees only its own
};
