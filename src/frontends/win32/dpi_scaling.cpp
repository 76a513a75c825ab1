/*
 * Finds the scale of a window or of the system, loads the program's icons to match and lays the
 * dialog out again when its scale changes. Functions that some Windows versions lack are looked up
 * by name on first use and kept in statics, each with an older call to fall back on.
 * DpiLayout::Apply works in a fixed order: font, base units measured with it, controls, then the
 * frame around the client area.
 */
#include "dpi_scaling.h"

#include "ui/dialog_template.h"
#include "ui/dialog_units.h"

namespace {

template <typename Function>
Function Resolve(const char* module, const char* name) {
    // Finds only a module that is already loaded and takes no reference to it. A null result, for
    // a missing module or function, sends the caller to its fallback.
    HMODULE handle = GetModuleHandleA(module);
    if (!handle) return nullptr;
    // Through the generic function type, which converts to any other.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using LoadIconWithScaleDownFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);

UINT ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int value = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return value > 0 ? static_cast<UINT>(value) : USER_DEFAULT_SCREEN_DPI;
}

// Measures the font without the dialog using it yet. It must be selected into the device context
// for both measurements, and the previous one put back before the context is released.
dialog_units::BaseUnits MeasureBaseUnits(HWND window, HFONT font) {
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE alphabet{};
    GetTextExtentPoint32A(dc, dialog_units::kAlphabet.data(),
                          static_cast<int>(dialog_units::kAlphabet.size()), &alphabet);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return {static_cast<double>(dialog_units::RoundedAverageWidth(alphabet.cx)),
            static_cast<int>(metrics.tmHeight)};
}

}  // namespace

namespace dpi {

UINT OfWindow(HWND window) {
    static const auto forWindow = Resolve<GetDpiForWindowFn>("user32.dll", "GetDpiForWindow");
    if (forWindow) {
        // Zero means that the window handle is not valid; the system's scale then stands in.
        if (const UINT value = forWindow(window)) return value;
    }
    return OfSystem();
}

UINT OfSystem() {
    static const auto forSystem = Resolve<GetDpiForSystemFn>("user32.dll", "GetDpiForSystem");
    return forSystem ? forSystem() : ScreenDpi();
}

int Metric(int index, UINT dpi) {
    static const auto forDpi =
        Resolve<GetSystemMetricsForDpiFn>("user32.dll", "GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, dpi);
    // GetSystemMetrics answers at the system's scale, hence the divisor: 32 pixels on a system at
    // 96 become 32 * 144 / 96 = 48 for a dpi of 144.
    return dialog_units::MulDiv(GetSystemMetrics(index), static_cast<int>(dpi),
                                static_cast<int>(OfSystem()));
}

}  // namespace dpi

ProgramIcons::ProgramIcons(HINSTANCE instance, int id) : instance_(instance), id_(id) {
    const UINT system = dpi::OfSystem();
    big_ = Load(SM_CXICON, SM_CYICON, system);
    small_ = Load(SM_CXSMICON, SM_CYSMICON, system);
    // A handle of its own, though loaded just like small_: LoadWindowIcons destroys the old
    // small_, and the notification area's icon must outlast that.
    tray_ = Load(SM_CXSMICON, SM_CYSMICON, system);
}

ProgramIcons::~ProgramIcons() {
    for (HICON icon : {big_, small_, tray_}) {
        if (icon) DestroyIcon(icon);
    }
}

HICON ProgramIcons::Load(int metricX, int metricY, UINT dpi) const {
    const int cx = dpi::Metric(metricX, dpi), cy = dpi::Metric(metricY, dpi);
    // Scaled down from a larger image where the icon lacks the size, which
    // looks better than the nearest smaller one scaled up.
    static const auto scaleDown =
        Resolve<LoadIconWithScaleDownFn>("comctl32.dll", "LoadIconWithScaleDown");
    HICON icon = nullptr;
    // Both a missing function and a failed call lead on to LoadImageA.
    if (scaleDown && SUCCEEDED(scaleDown(instance_, MAKEINTRESOURCEW(id_), cx, cy, &icon)) &&
        icon) {
        return icon;
    }
    // Loaded without LR_SHARED, so the handle belongs to this object and has to be destroyed by
    // it.
    return static_cast<HICON>(
        LoadImageA(instance_, MAKEINTRESOURCEA(id_), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
}

void ProgramIcons::LoadWindowIcons(UINT dpi, const std::function<void()>& apply) {
    HICON oldBig = big_, oldSmall = small_;
    big_ = Load(SM_CXICON, SM_CYICON, dpi);
    small_ = Load(SM_CXSMICON, SM_CYSMICON, dpi);
    // Must come between loading and freeing: the window has to take the new icons before the old
    // handles go.
    apply();
    if (oldBig) DestroyIcon(oldBig);
    if (oldSmall) DestroyIcon(oldSmall);
}

DpiLayout::~DpiLayout() {
    if (font_) DeleteObject(font_);
}

void DpiLayout::Apply(HWND dialog, UINT dpi, const RECT& suggested) {
    // The dialog keeps the font the dialog manager made from the template;
    // only its height changes with the scale.
    LOGFONTA face{};
    // Fails when the dialog has no font of its own set; the layout then stays as it is.
    if (!GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof face,
                    &face)) {
        return;
    }
    // A negative height asks for the character height without internal leading, which is what a
    // point size means. A 9-point font at 144 dpi would give -(9 * 144 / 72) = -18.
    face.lfHeight =
        -dialog_units::MulDiv(dialog_template::kFontPointSize, static_cast<int>(dpi), 72);
    HFONT font = CreateFontIndirectA(&face);
    if (!font) return;
    const dialog_units::BaseUnits base = MeasureBaseUnits(dialog, font);

    // The children are the template's controls in its order.
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const auto& c : dialog_template::kControls) {
        // Controls are matched by position and checked by id; the first mismatch ends the loop and
        // leaves the rest unplaced. The cast makes an id of 65535 equal to the template's -1.
        if (!child || static_cast<short>(GetDlgCtrlID(child)) != c.id) break;
        const auto r = dialog_units::ToPixels(c.x, c.y, c.width, c.height, base);
        SetWindowPos(child, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
        // FALSE holds back the repaint; the RedrawWindow at the end paints everything once.
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // Freed only now that the controls have been given the new font. On the first call there is
    // nothing to free, as the font in use was the dialog manager's.
    if (font_) DeleteObject(font_);
    font_ = font;

    const int width = dialog_units::ToPixelsX(dialog_template::kWidth, base);
    const int height = dialog_units::ToPixelsY(dialog_template::kHeight, base);
    RECT frame{0, 0, width, height};
    const auto style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE));
    static const auto adjustForDpi =
        Resolve<AdjustWindowRectExForDpiFn>("user32.dll", "AdjustWindowRectExForDpi");
    if (adjustForDpi) {
        adjustForDpi(&frame, style, FALSE, exStyle, dpi);
    } else {
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    }
    // The adjusted rectangle starts at negative coordinates, so the size is a difference: -8 to
    // 408 is a width of 416 around a client of 400.
    int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    SetWindowPos(dialog, nullptr, suggested.left, suggested.top, frameWidth, frameHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the frame keeps one scale for every window (Wine), the client
    // area comes out other than asked: the frame is widened by the rest.
    RECT client;
    GetClientRect(dialog, &client);
    if (client.right != width || client.bottom != height) {
        // Asked for 400 and given 396, the frame grows by 4; a client area that came out too large
        // makes it shrink.
        frameWidth += width - client.right;
        frameHeight += height - client.bottom;
        SetWindowPos(dialog, nullptr, 0, 0, frameWidth, frameHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
