// The real dialog at the screen's scale. dpi.sh runs these tests in Wine
// prefixes whose LogPixels are 96, 120, 144 and 192, and compares the
// layout each run prints after a scale change with the one the dialog
// manager made at that scale.
#include <cstdio>
#include <string>
#include <vector>

#include "dialog_harness.h"
#include "resource.h"
#include "ui/dialog_template.h"

namespace {

template <typename Function>
Function User32(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

// The scale the prefix was given, as the tests' script set it.
UINT PrefixDpi() {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", RRF_RT_REG_DWORD,
                     nullptr, &value, &size) != ERROR_SUCCESS) {
        return USER_DEFAULT_SCREEN_DPI;
    }
    return value;
}

int Metric(int index, UINT dpi) {
    static const auto forDpi = User32<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    return forDpi ? forDpi(index, dpi) : -1;
}

int Scaled(int pixelsAt96, UINT dpi) { return MulDiv(pixelsAt96, static_cast<int>(dpi), 96); }

RECT RectInDialog(HWND dialog, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE IconSize(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {0, 0};
    BITMAP bitmap{};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    // A monochrome icon's mask holds two images, one above the other.
    return {bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
}

// What a control shows and the room it has for it.
struct TextFit {
    std::string control;
    SIZE text;    // extent in the control's own font, '&' marks dropped
    SIZE room;    // its client rectangle less glyph and margins
    SIZE client;  // its client rectangle
};

std::string PlainText(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// A picker shows its time or date as the user's locale writes it.
std::string PickerText(HWND picker, dialog_template::ControlKind kind) {
    SYSTEMTIME st{};
    SendMessageA(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    // The widest hour and month, so that the test does not pass by the clock.
    st.wHour = 22;
    st.wMonth = 12;
    st.wDay = 28;
    char text[128] = {};
    if (kind == dialog_template::ControlKind::TimePicker) {
        GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, text, sizeof text);
    } else {
        GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, sizeof text);
    }
    return text;
}

// Every control that shows a text, but the edit fields, which scroll.
std::vector<TextFit> MeasureTexts(HWND dialog, UINT dpi) {
    std::vector<TextFit> fits;
    HWND child = GetWindow(dialog, GW_CHILD);
    using K = dialog_template::ControlKind;
    for (const auto& c : dialog_template::kControls) {
        if (!child) break;
        HWND control = child;
        child = GetWindow(child, GW_HWNDNEXT);
        if (c.kind == K::Edit) continue;
        const bool picker = c.kind == K::TimePicker || c.kind == K::DatePicker;
        const std::string shown = picker ? PickerText(control, c.kind) : WindowText(control);

        HDC dc = GetDC(control);
        HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
        RECT extent{0, 0, 0, 0};
        DrawTextA(dc, shown.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(control, dc);

        RECT client;
        GetClientRect(control, &client);
        SIZE room{client.right, client.bottom};
        switch (c.kind) {
            case K::CheckBox:
                // The box is 13 pixels at 96 dpi, the text half a digit after it.
                room.cx -= Scaled(13, dpi) + metrics.tmAveCharWidth / 2;
                break;
            case K::PushButton:
                // The raised edge and the focus rectangle inside it.
                room.cx -= 2 * Scaled(3, dpi);
                room.cy -= 2 * Scaled(3, dpi);
                break;
            case K::GroupBox:
                // The caption sits in the frame's top line, a character in.
                room.cx -= 2 * metrics.tmAveCharWidth;
                break;
            case K::TimePicker:
            case K::DatePicker:
                // The up-down or drop-down button, and a margin each side.
                room.cx -= Metric(SM_CXVSCROLL, dpi) + 2 * Scaled(2, dpi);
                break;
            default:
                break;
        }
        std::string name;
        if (picker) name.append(c.kind == K::TimePicker ? "time picker " : "date picker ");
        name.append(1, '"').append(picker ? shown : PlainText(shown)).append(1, '"');
        fits.push_back({name, {extent.right, extent.bottom}, room, {client.right, client.bottom}});
    }
    return fits;
}

void ExpectTextsFit(HWND dialog, UINT dpi, const char* when) {
    for (const TextFit& f : MeasureTexts(dialog, dpi)) {
        std::printf("fit %s %u %s|%ldx%ld|%ldx%ld|%ldx%ld\n", when, dpi, f.control.c_str(),
                    f.text.cx, f.text.cy, f.room.cx, f.room.cy, f.client.cx, f.client.cy);
        EXPECT_LE(f.text.cx, f.room.cx) << f.control << " at " << dpi << " dpi";
        EXPECT_LE(f.text.cy, f.room.cy) << f.control << " at " << dpi << " dpi";
    }
}

// No two controls overlap; a frame holds a control wholly or not at all.
void ExpectNoOverlap(HWND dialog) {
    struct Placed {
        std::string name;
        RECT rect;
        bool frame;
    };
    std::vector<Placed> placed;
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const auto& c : dialog_template::kControls) {
        if (!child) break;
        placed.push_back({std::to_string(c.id) + " \"" + std::string(c.text) + "\"",
                          RectInDialog(dialog, child),
                          c.kind == dialog_template::ControlKind::GroupBox});
        child = GetWindow(child, GW_HWNDNEXT);
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& a = placed[i];
            const Placed& b = placed[j];
            RECT both;
            if (!IntersectRect(&both, &a.rect, &b.rect)) continue;
            if (a.frame != b.frame) {
                // Wholly inside the frame is where a framed control belongs.
                const RECT& frame = a.frame ? a.rect : b.rect;
                const RECT& inner = a.frame ? b.rect : a.rect;
                RECT inside;
                UnionRect(&inside, &frame, &inner);
                if (EqualRect(&inside, &frame)) continue;
            }
            ADD_FAILURE() << a.name << " and " << b.name << " overlap";
        }
    }
}

void ExpectIconSizes(DialogSession& session, UINT windowDpi, UINT systemDpi) {
    HWND dialog = session.Window();
    const auto big = reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0));
    const auto small = reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0));
    const HICON tray = session.Tray().LastRecord().hIcon;
    const struct {
        const char* which;
        HICON icon;
        int metric;
        UINT dpi;
    } cases[] = {
        {"big window icon", big, SM_CXICON, windowDpi},
        {"small window icon", small, SM_CXSMICON, windowDpi},
        {"tray icon", tray, SM_CXSMICON, systemDpi},
    };
    for (const auto& c : cases) {
        const SIZE size = IconSize(c.icon);
        const int want = Metric(c.metric, c.dpi);
        std::printf("icon %u %s %ldx%ld (asked %d)\n", c.dpi, c.which, size.cx, size.cy, want);
        EXPECT_EQ(size.cx, want) << c.which << " at " << c.dpi << " dpi";
        EXPECT_EQ(size.cy, want) << c.which << " at " << c.dpi << " dpi";
    }
}

void PrintLayout(HWND dialog, const std::string& when) {
    RECT client;
    GetClientRect(dialog, &client);
    std::printf("layout %s client %ldx%ld\n", when.c_str(), client.right, client.bottom);
    int index = 0;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const RECT r = RectInDialog(dialog, c);
        std::printf("layout %s control %d %ld,%ld %ldx%ld\n", when.c_str(), index++, r.left, r.top,
                    r.right - r.left, r.bottom - r.top);
    }
}

int FontHeight(HWND control) {
    LOGFONTA face{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof face,
               &face);
    return face.lfHeight;
}

// The face the dialog's font was given, which decides every width.
void PrintFont(HWND control, UINT dpi) {
    HDC dc = GetDC(control);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof face, face);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    std::printf("font %u \"%s\", %ld pixels high\n", dpi, face, metrics.tmHeight);
}

// Where a scale change takes the dialog from each scale tested.
UINT OtherDpi(UINT dpi) {
    switch (dpi) {
        case 96:
            return 144;
        case 120:
            return 192;
        case 144:
            return 96;
        default:
            return 120;
    }
}

}  // namespace

using Scale = DialogFixture;

TEST_F(Scale, DialogIsDrawnAtTheScreensScale) {
    Open();
    const UINT dpi = PrefixDpi();
    const auto forWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    ASSERT_NE(forWindow, nullptr);
    const auto context =
        User32<DPI_AWARENESS_CONTEXT(WINAPI*)(HWND)>("GetWindowDpiAwarenessContext");
    const auto awareness = User32<DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT)>(
        "GetAwarenessFromDpiAwarenessContext");
    ASSERT_TRUE(context && awareness);
    std::printf("awareness %u %d\n", dpi, static_cast<int>(awareness(context(Dlg()))));
    EXPECT_EQ(awareness(context(Dlg())), DPI_AWARENESS_PER_MONITOR_AWARE);
    // A program that does not declare itself aware is told 96 and stretched.
    EXPECT_EQ(forWindow(Dlg()), dpi);
    EXPECT_EQ(FontHeight(Item(IDC_START)),
              -MulDiv(dialog_template::kFontPointSize, static_cast<int>(dpi), 72));
    PrintFont(Item(IDC_START), dpi);
    ExpectTextsFit(Dlg(), dpi, "created");
    ExpectNoOverlap(Dlg());
    ExpectIconSizes(Window(), dpi, dpi);
    PrintLayout(Dlg(), "created " + std::to_string(dpi));
}

std::vector<RECT> Layout(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    std::vector<RECT> rects{client};
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        rects.push_back(RectInDialog(dialog, c));
    }
    return rects;
}

TEST_F(Scale, MovedToAnotherScaleTheDialogIsLaidOutAgain) {
    Open();
    const UINT from = PrefixDpi(), to = OtherDpi(from);
    const std::vector<RECT> created = Layout(Dlg());
    RECT before;
    GetWindowRect(Dlg(), &before);
    const RECT suggested{before.left + 7, before.top + 5,
                         before.left + 7 + MulDiv(before.right - before.left, to, from),
                         before.top + 5 + MulDiv(before.bottom - before.top, to, from)};
    SendMessageA(Dlg(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));

    RECT after;
    GetWindowRect(Dlg(), &after);
    EXPECT_EQ(after.left, suggested.left);
    EXPECT_EQ(after.top, suggested.top);
    for (HWND c = GetWindow(Dlg(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        EXPECT_EQ(FontHeight(c), -MulDiv(dialog_template::kFontPointSize, static_cast<int>(to), 72))
            << GetDlgCtrlID(c);
    }
    ExpectTextsFit(Dlg(), to, "moved");
    ExpectNoOverlap(Dlg());
    // The notification area stays at the system's scale.
    ExpectIconSizes(Window(), to, from);
    PrintLayout(Dlg(), "moved " + std::to_string(to));

    // And back: the dialog manager's own layout again.
    const RECT back{after.left, after.top, after.left + before.right - before.left,
                    after.top + before.bottom - before.top};
    SendMessageA(Dlg(), WM_DPICHANGED, MAKEWPARAM(from, from), reinterpret_cast<LPARAM>(&back));
    ExpectIconSizes(Window(), from, from);
    const std::vector<RECT> again = Layout(Dlg());
    ASSERT_EQ(again.size(), created.size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_TRUE(EqualRect(&again[i], &created[i]))
            << (i == 0 ? "client area" : "control " + std::to_string(i - 1)) << ": "
            << again[i].left << "," << again[i].top << " " << again[i].right << ","
            << again[i].bottom << " where the dialog manager made " << created[i].left << ","
            << created[i].top << " " << created[i].right << "," << created[i].bottom;
    }
}

TEST_F(Scale, StoredPlacementFromAnotherScaleKeepsOnlyItsPlace) {
    static constexpr char kProfileMark[] = "1.1";
    // A placement saved at another scale: a 60 by 40 window at 30, 40.
    WINDOWPLACEMENT stored{};
    stored.length = sizeof stored;
    stored.showCmd = SW_SHOWNORMAL;
    stored.rcNormalPosition = {30, 40, 90, 80};
    HKEY key;
    const std::string path = ApplicationKey() + "\\Settings";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "WindowPos", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&stored),
                   sizeof stored);
    // The mark of a profile that this program wrote, without which no place is read.
    RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(kProfileMark),
                   sizeof kProfileMark);
    RegCloseKey(key);

    Open();
    RECT frame, client, wanted{0, 0, dialog_template::kWidth, dialog_template::kHeight};
    GetWindowRect(Dlg(), &frame);
    GetClientRect(Dlg(), &client);
    MapDialogRect(Dlg(), &wanted);
    EXPECT_EQ(frame.left, 30);
    EXPECT_EQ(frame.top, 40);
    EXPECT_EQ(client.right, wanted.right);
    EXPECT_EQ(client.bottom, wanted.bottom);
}
