#include "win32_dialog_host.h"

#include "ansi_text.h"

namespace {

// The chooser's hook: present only because the Explorer-style chooser with
// a hook is the one the program has always shown; it changes nothing.
UINT_PTR CALLBACK ChooserHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace

// Under Wine every GetDlgItem asks the server for the list of the dialog's
// 32 controls and then reads each one's id: a round trip at every tick for
// the status line. The controls live as long as their dialog.
HWND Win32DialogHost::Item(int id) const {
    for (const auto& [itemId, item] : items_) {
        if (itemId == id) return item;
    }
    HWND item = GetDlgItem(dialog_, id);
    if (item) items_.emplace_back(id, item);
    return item;
}

std::string Win32DialogHost::GetItemText(int id) const {
    HWND item = Item(id);
    if (!item) return {};
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(item)) + 1, '\0');
    const int n = GetWindowTextA(item, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return text;
}

void Win32DialogHost::SetItemText(int id, const std::string& text) {
    if (HWND item = Item(id)) SetWindowTextA(item, text.c_str());
}

bool Win32DialogHost::IsDlgButtonChecked(int id) const {
    return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32DialogHost::CheckDlgButton(int id, bool checked) {
    SendMessageA(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32DialogHost::EnableItem(int id, bool enabled) {
    EnableWindow(Item(id), enabled ? TRUE : FALSE);
}

COleDateTime Win32DialogHost::GetPickerTime(int id) const {
    SYSTEMTIME st{};
    if (SendMessageA(Item(id), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) {
        COleDateTime none;
        none.m_status = COleDateTime::invalid;
        return none;
    }
    return COleDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

void Win32DialogHost::FocusAndSelectAll(int id) {
    HWND item = Item(id);
    SetFocus(item);
    SendMessageA(item, EM_SETSEL, 0, -1);
}

void Win32DialogHost::SetTimer(unsigned id, unsigned periodMs) {
    ::SetTimer(dialog_, id, periodMs, nullptr);
}

void Win32DialogHost::KillTimer(unsigned id) { ::KillTimer(dialog_, id); }

void Win32DialogHost::MessageBox(const std::string& text) {
    MessageBoxA(dialog_, text.c_str(), applicationName_.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

std::optional<std::string> Win32DialogHost::ChooseFile() {
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn{};
    // The record's first form, as wide as the build's pointers make it.
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = dialog_;
    ofn.lpstrFilter = "All Files (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLEHOOK;
    ofn.lpfnHook = ChooserHook;
    if (!GetOpenFileNameA(&ofn)) return std::nullopt;
    return std::string(file);
}

void Win32DialogHost::ShowWindow(int showCmd) { ::ShowWindow(dialog_, showCmd); }

WindowPlacement Win32DialogHost::GetWindowPlacement() const {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ::GetWindowPlacement(dialog_, &wp);
    WindowPlacement p;
    p.length = WindowPlacement::kSize;
    p.flags = wp.flags;
    p.showCmd = wp.showCmd;
    p.minX = wp.ptMinPosition.x;
    p.minY = wp.ptMinPosition.y;
    p.maxX = wp.ptMaxPosition.x;
    p.maxY = wp.ptMaxPosition.y;
    p.normalLeft = wp.rcNormalPosition.left;
    p.normalTop = wp.rcNormalPosition.top;
    p.normalRight = wp.rcNormalPosition.right;
    p.normalBottom = wp.rcNormalPosition.bottom;
    return p;
}

void Win32DialogHost::SetWindowPlacement(const WindowPlacement& p) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.flags = p.flags;
    wp.showCmd = p.showCmd;
    wp.ptMinPosition = {p.minX, p.minY};
    wp.ptMaxPosition = {p.maxX, p.maxY};
    // The size is the dialog's own at this scale: one stored at another
    // scale would cut its controls off or leave a margin.
    WINDOWPLACEMENT now{};
    now.length = sizeof now;
    ::GetWindowPlacement(dialog_, &now);
    const RECT& size = now.rcNormalPosition;
    wp.rcNormalPosition = {p.normalLeft, p.normalTop, p.normalLeft + (size.right - size.left),
                           p.normalTop + (size.bottom - size.top)};
    ::SetWindowPlacement(dialog_, &wp);
}

void Win32DialogHost::TrimSystemMenu() {
    if (HMENU menu = GetSystemMenu(dialog_, FALSE)) {
        RemoveMenu(menu, 2, MF_BYPOSITION);
        RemoveMenu(menu, 3, MF_BYPOSITION);
    }
}

void Win32DialogHost::SetWindowIcons() {
    SendMessageA(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons_.Big()));
    SendMessageA(dialog_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons_.Small()));
}

void Win32DialogHost::EndDialog(int result) { ::EndDialog(dialog_, result); }

void Win32DialogHost::PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }
