#include "dialog_session.h"

#include <algorithm>

#include "ansi_text.h"
#include "app/command_line.h"
#include "app/help_file.h"
#include "registered_messages.h"
#include "resource.h"

namespace {

void RegisterPickerClass() {
    // A template with a date-time picker needs its class before the dialog
    // is created; under common controls 6 InitCommonControls alone does not
    // register it.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_DATE_CLASSES};
    InitCommonControlsEx(&icc);
}

}  // namespace

DialogSession::DialogSession(HINSTANCE instance, const std::string& registryRoot,
                             ProcessFacts process)
    : instance_(instance),
      process_(std::move(process)),
      icons_(instance, IDR_MAINFRAME),
      host_(ApplicationNameFromPath(process_.executablePath), icons_),
      profile_(registryRoot, ApplicationNameFromPath(process_.executablePath)),
      shell_([this] { return host_.Window(); }),
      help_(shell_),
      tray_(instance, icons_),
      dialog_(DialogPorts{host_, profile_, clock_, shell_, sound_, tray_, process_}) {}

INT_PTR DialogSession::RunModal() {
    RegisterPickerClass();
    // The session's address travels as the lParam of WM_INITDIALOG, where DialogProc picks it up.
    return DialogBoxParamA(instance_, MAKEINTRESOURCEA(IDD_MAIN), nullptr, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

// Returns with the window still alive, so the session must outlive it: the window keeps a bare
// pointer to the session.
HWND DialogSession::CreateModeless() {
    RegisterPickerClass();
    return CreateDialogParamA(instance_, MAKEINTRESOURCEA(IDD_MAIN), nullptr, DialogProc,
                              reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK DialogSession::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Stored before anything else, because the calls below may send messages that re-enter
        // this procedure and need the pointer.
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        auto* self = reinterpret_cast<DialogSession*>(lParam);
        self->host_.Attach(hwnd);
        ControlAccessibility::Attach(hwnd);
        self->tray_.Attach(hwnd, [self](std::uintptr_t w, std::uintptr_t l) {
            return self->dialog_.OnTrayCallback(w, l);
        });
    }
    // Some messages, WM_SETFONT among them, come before WM_INITDIALOG; the pointer is still null
    // then and they get the default handling.
    auto* self = reinterpret_cast<DialogSession*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    return self ? self->Handle(message, wParam, lParam) : FALSE;
}

// A notification's result goes back through the dialog's message result.
INT_PTR DialogSession::Result(LRESULT result) {
    // TRUE from a dialog procedure only says that the message was handled; the sender reads its
    // answer from this slot.
    SetWindowLongPtrA(host_.Window(), DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR DialogSession::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == g_nTaskbarCreatedMsg) return Result(dialog_.OnTaskbarCreated());

    switch (message) {
        case WM_INITDIALOG: {
            RECT before;
            GetWindowRect(host_.Window(), &before);
            const BOOL result = dialog_.OnInitDialog() ? TRUE : FALSE;
            CentreIfUnplaced(before);
            return result;
        }
        case WM_PAINT:
            return PaintMinimised() ? TRUE : FALSE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(icons_.Big());
        case WM_TIMER:
            dialog_.OnTimer(static_cast<unsigned>(wParam));
            // For a debugger, and the tests that drive the program: the end of
            // the start-up hold cannot be seen from outside when the dialog
            // stays hidden.
            if (wParam == IDT_STARTUP)
                OutputDebugStringA(IsWindowVisible(host_.Window())
                                       ? "Velkin: start-up over, the dialog shown\n"
                                       : "Velkin: start-up over, the dialog hidden\n");
            return TRUE;
        case WM_SYSCOMMAND:
            // The low four bits are the system's own.
            return dialog_.OnSysCommand(static_cast<unsigned>(wParam & 0xFFF0)) ? TRUE : FALSE;
        case WM_WINDOWPOSCHANGING: {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            unsigned flags = pos->flags;
            dialog_.OnWindowPosChanging(flags);
            pos->flags = flags;
            return FALSE;  // the rest of the change goes on as usual
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->code == static_cast<UINT>(DTN_DATETIMECHANGE) &&
                (header->idFrom == IDC_TIME_PICKER || header->idFrom == IDC_DATE_PICKER)) {
                return Result(dialog_.OnPickerChanged());
            }
            return FALSE;
        }
        case WM_COMMAND:
            return OnCommand(LOWORD(wParam), HIWORD(wParam));
        case WM_HELP:
            // F1 in any control: the window that has the focus passes it up.
            ShowHelp(process_.executablePath, help_, host_);
            return TRUE;
        case WM_QUERYENDSESSION:
            // Never in the way of a logout; the save waits for its end.
            return Result(TRUE);
        case WM_ENDSESSION:
            if (wParam) dialog_.OnEndSession();
            return Result(0);
        case WM_DPICHANGED: {
            // Handled here in full, so that Windows does not scale the
            // dialog a second time.
            const UINT dpi = HIWORD(wParam);
            layout_.Apply(host_.Window(), dpi, *reinterpret_cast<const RECT*>(lParam));
            icons_.LoadWindowIcons(dpi, [this] { host_.SetWindowIcons(); });
            return Result(0);
        }
        case WM_DESTROY:
            dialog_.DestroyWindow();  // the tray icon goes before the window
            return FALSE;
        default:
            return FALSE;
    }
}

INT_PTR DialogSession::OnCommand(int id, int code) {
    if (code == EN_CHANGE) {
        switch (id) {
            case IDC_DAYS:
            case IDC_HOURS:
            case IDC_MINUTES:
            case IDC_SECONDS:
                dialog_.OnCountChanged();
                return TRUE;
            default:
                return FALSE;
        }
    }
    if (code != BN_CLICKED) return FALSE;  // menu commands carry 0 as well
    switch (id) {
        case IDC_START:
            dialog_.OnStartButton();
            return TRUE;
        case IDC_BROWSE_RUN:
            dialog_.OnBrowseRun();
            return TRUE;
        case IDC_BROWSE_SOUND:
            dialog_.OnBrowseSound();
            return TRUE;
        case IDC_TEST:
            dialog_.OnTestNotifications();
            return TRUE;
        case IDC_CLEAR:
            dialog_.ClearTimer();
            return TRUE;
        case ID_TRAY_RESTORE:
        case ID_TRAY_EXIT:
            dialog_.OnCommand(id);
            return TRUE;
        // Enter and Escape arrive here too: the dialog manager turns them into IDOK and IDCANCEL
        // commands.
        case IDOK:
            dialog_.OnOK();
            return TRUE;
        case IDCANCEL:
            dialog_.OnCancel();
            return TRUE;
        default:
            return FALSE;
    }
}

// As the dialog framework does: a dialog that its initialisation neither
// showed nor moved, and that has no owner, appears centred in the work area
// of its monitor.
void DialogSession::CentreIfUnplaced(const RECT& before) {
    HWND hwnd = host_.Window();
    RECT now;
    GetWindowRect(hwnd, &now);
    if (IsWindowVisible(hwnd) || !EqualRect(&before, &now) || GetWindow(hwnd, GW_OWNER)) return;
    MONITORINFO monitor{};
    // GetMonitorInfoA fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    const int width = now.right - now.left, height = now.bottom - now.top;
    // On a monitor whose work area runs from 1920 to 3840, a dialog 400 wide goes to 1920 + 1520 /
    // 2 = 2680.
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    // The left and top limits are applied last, so a dialog larger than the work area keeps its
    // caption in reach. With an area from 0 to 800 and a width of 1000, x goes from -100 to -200
    // and then to 0.
    x = std::max<int>(area.left, std::min<int>(x, area.right - width));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - height));
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool DialogSession::PaintMinimised() {
    HWND hwnd = host_.Window();
    // Left before BeginPaint, which would validate the update region and leave the default
    // painting nothing to draw.
    if (!IsIconic(hwnd)) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    SendMessageA(hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int cx = GetSystemMetrics(SM_CXICON);
    const int cy = GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(hwnd, &client);
    // The added 1 rounds half a pixel up: a client width of 37 and an icon of 32 give (5 + 1) / 2
    // = 3.
    DrawIcon(dc, (client.right - client.left - cx + 1) / 2,
             (client.bottom - client.top - cy + 1) / 2, icons_.Big());
    EndPaint(hwnd, &ps);
    return true;
}
