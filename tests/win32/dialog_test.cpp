// The real dialog in this process, driven with window messages.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "ansi_text.h"
#include "app/command_line.h"
#include "dialog_harness.h"
#include "registered_messages.h"
#include "resource.h"
#include "ui/dialog_template.h"

using namespace std::chrono_literals;

using Dialog = DialogFixture;

// Walks the child windows and the template table side by side. The dialog manager creates controls
// in template order and the sibling chain keeps that order, so the table must list them in the
// same sequence as the resource.
TEST_F(Dialog, ControlsAreCreatedFromTheTemplate) {
    Open();
    char caption[64] = {};
    GetWindowTextA(Dlg(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Varez Velkin");
    EXPECT_TRUE(GetWindowLongA(Dlg(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_FALSE(GetWindowLongA(Dlg(), GWL_STYLE) & (WS_MAXIMIZEBOX | WS_THICKFRAME));

    HWND child = GetWindow(Dlg(), GW_CHILD);
    for (const auto& want : dialog_template::kControls) {
        SCOPED_TRACE("control " + std::to_string(want.id) + " \"" + std::string(want.text) + "\"");
        ASSERT_NE(child, nullptr);
        // The control id can come back as 65535 where the table says -1; the cast to short makes
        // both -1.
        EXPECT_EQ(static_cast<short>(GetDlgCtrlID(child)), want.id);
        const std::string cls = ClassOf(child);
        using K = dialog_template::ControlKind;
        switch (want.kind) {
            case K::TimePicker:
            case K::DatePicker:
                EXPECT_EQ(cls, "SysDateTimePick32");
                break;
            case K::Edit:
                EXPECT_EQ(cls, "Edit");
                break;
            case K::Label:
                EXPECT_EQ(cls, "Static");
                break;
            default:
                EXPECT_EQ(cls, "Button");
                break;
        }
        // Styles as created; the count rule disables "Repeat Timer" at start.
        // Styles as created: the count rule disables "Repeat Timer" at start,
        // and the dialog manager draws an edit's border as a sunken client edge.
        DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
        DWORD expected = want.style | (want.id == IDC_REPEAT ? WS_DISABLED : 0);
        if (want.kind == K::Edit && (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
            expected &= ~WS_BORDER;
        }
        // The mask leaves out bits 8 to 15 of the style. The window styles in the high half,
        // WS_DISABLED and WS_BORDER among them, are compared, which is why both are adjusted
        // above.
        EXPECT_EQ(style & 0xFFFF00FFu, expected & 0xFFFF00FFu) << std::hex << style;
        // Origin and size map from dialog units separately, as the dialog manager does.
        RECT origin{want.x, want.y, 0, 0}, size{0, 0, want.width, want.height};
        // One combined rectangle could differ by a pixel through rounding. With a horizontal base
        // unit of 6, x = 1 and width = 1 each map to 6/4, rounded to 2; a right edge of 2 maps to
        // 3, which would leave a width of 1.
        MapDialogRect(Dlg(), &origin);
        MapDialogRect(Dlg(), &size);
        RECT actual;
        GetWindowRect(child, &actual);
        // The rectangle is passed as two points, turning screen coordinates into the dialog's
        // client coordinates.
        MapWindowPoints(nullptr, Dlg(), reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, origin.left);
        EXPECT_EQ(actual.top, origin.top);
        EXPECT_EQ(actual.right - actual.left, size.right);
        EXPECT_EQ(actual.bottom - actual.top, size.bottom);
        // Edits and pickers hold a value rather than a caption, so their text is not compared with
        // the template.
        if (want.kind != K::Edit && want.kind != K::TimePicker && want.kind != K::DatePicker) {
            char text[128] = {};
            GetWindowTextA(child, text, sizeof text);
            EXPECT_EQ(std::string(text), want.text);
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr);
}

TEST_F(Dialog, FirstStartShowsTheDefaults) {
    Open();
    for (int id : {IDC_DAYS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS}) EXPECT_EQ(Text(id), "0");
    EXPECT_EQ(Text(IDC_MESSAGE), "");
    EXPECT_EQ(Text(IDC_RUN_PATH), "");
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder(exe);
    // Cuts at the last backslash: C:\T\t.exe becomes C:\T, and the separator is put back with the
    // file name.
    folder.resize(folder.rfind('\\'));
    EXPECT_EQ(Text(IDC_SOUND_PATH), folder + "\\alarm.wav");
    EXPECT_EQ(IsDlgButtonChecked(Dlg(), IDC_ENABLE_SOUND), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_REPEAT)));
    EXPECT_EQ(Text(IDC_START), "&Start Timer");
}

TEST_F(Dialog, SystemMenuLosesSizeAndMaximize) {
    Open();
    HMENU menu = GetSystemMenu(Dlg(), FALSE);
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> ids;
    // GetMenuItemID returns 0 for a separator, hence the 0 in the expected list and the check of
    // ids[5].
    for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
    // Wine appends a separator and an item of its own after Close.
    if (ids.size() == 7 && ids[5] == 0) ids.resize(5);
    EXPECT_EQ(ids, (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_MINIMIZE, 0, SC_CLOSE}));
}

TEST_F(Dialog, WindowIconsAreTheProgramIcon) {
    Open();
    // Each at its own size (the scale tests measure them).
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(Dlg(), WM_GETICON, ICON_BIG, 0)),
              Window().Icons().Big());
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(Dlg(), WM_GETICON, ICON_SMALL, 0)),
              Window().Icons().Small());
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(Dlg(), WM_QUERYDRAGICON, 0, 0)),
              Window().Icons().Big());
}

TEST_F(Dialog, HeldHiddenUntilTheStartupTimer) {
    Open();
    // Any show request during start-up, the tray's "Restore" included, is held back.
    ShowWindow(Dlg(), SW_SHOWNORMAL);
    EXPECT_FALSE(IsWindowVisible(Dlg()));
    SendMessageA(Dlg(), WM_COMMAND, ID_TRAY_RESTORE, 0);
    EXPECT_FALSE(IsWindowVisible(Dlg()));
    // Moves still take effect while held.
    SetWindowPos(Dlg(), nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    RECT r;
    GetWindowRect(Dlg(), &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_FALSE(IsWindowVisible(Dlg()));

    // Nothing in this test has read the queue since Open returned, so no timer message was
    // dispatched during the checks above. Pumping lets the timer arrive and the window appear.
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(Dlg()) != FALSE; }, 3000ms));
}

TEST_F(Dialog, CloseBoxHidesAndSavesWithTheKindsOfEachValue) {
    Open();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Dlg()) != FALSE; }));
    Type(IDC_MINUTES, "25");
    Type(IDC_RUN_PATH, "C:\\Tools\\x.exe");
    Type(IDC_MESSAGE, "Tea");
    SetCheck(IDC_REPEAT, true);
    SetCheck(IDC_ENABLE_SOUND, false);
    // Sent, not posted, so the handler has finished by the time the call returns and the registry
    // can be read at once without pumping.
    SendMessageA(Dlg(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindowVisible(Dlg()));
    EXPECT_TRUE(IsWindow(Dlg()));

    struct Expect {
        const char* section;
        const char* name;
        DWORD type;
        long number;
        const char* text;
    };
    // The number is compared for REG_DWORD rows and the text for REG_SZ rows; the other member is
    // a filler.
    const Expect values[] = {
        {"StopDate", "ButtonMode", REG_DWORD, 1, nullptr},
        {"Settings", "Edit Days", REG_DWORD, 0, nullptr},
        {"Settings", "Edit Minutes", REG_DWORD, 25, nullptr},
        {"Settings", "EnableSound", REG_DWORD, 0, nullptr},
        {"Settings", "EnableRepeat", REG_DWORD, 1, nullptr},
        {"Settings", "EnableMsg", REG_DWORD, 0, nullptr},
        {"Settings", "Run", REG_SZ, 0, "C:\\Tools\\x.exe"},
        {"Settings", "Msg", REG_SZ, 0, "Tea"},
        {"Settings", "Version", REG_SZ, 0, "1.1"},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(std::string(v.section) + "\\" + v.name);
        StoredValue stored;
        ASSERT_TRUE(ReadStoredValue(v.section, v.name, stored));
        EXPECT_EQ(stored.type, v.type);
        if (v.type == REG_DWORD) {
            // AsInt returns 0 for a value of the wrong size, which would pass unnoticed in the
            // rows that expect 0. The size is therefore checked first.
            EXPECT_EQ(stored.bytes.size(), 4u);
            EXPECT_EQ(stored.AsInt(), v.number);
        } else {
            // The terminating zero is stored with the text.
            EXPECT_EQ(stored.AsText(), std::string(v.text) + '\0');
        }
    }
    StoredValue placement;
    ASSERT_TRUE(ReadStoredValue("Settings", "WindowPos", placement));
    EXPECT_EQ(placement.type, static_cast<DWORD>(REG_BINARY));
    // A WINDOWPLACEMENT takes 44 bytes: three 4-byte members (12), two points (16) and a rectangle
    // (16). Its first member is its own length, so the first byte is 44 as well.
    ASSERT_EQ(placement.bytes.size(), 44u);
    EXPECT_EQ(placement.AsInt(), 0);  // AsInt reads only 4-byte values
    EXPECT_EQ(placement.bytes[0], 44);
    StoredValue loadDate;
    EXPECT_FALSE(ReadStoredValue("StopDate", "LoadDate", loadDate));  // only arming writes it
}

TEST_F(Dialog, StoredPlacementAndFieldsComeBack) {
    Open();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Dlg()) != FALSE; }));
    SetWindowPos(Dlg(), nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Type(IDC_HOURS, "3");
    SendMessageA(Dlg(), WM_SYSCOMMAND, SC_CLOSE, 0);
    // Destroys the window but leaves the registry alone, so the next Open starts from what
    // SC_CLOSE has just saved.
    Close();

    Open();
    RECT r;
    GetWindowRect(Dlg(), &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 90);
    // The stored position is in place while the window is still held hidden, so it does not jump
    // when it appears.
    EXPECT_FALSE(IsWindowVisible(Dlg()));
    EXPECT_EQ(Text(IDC_HOURS), "3");
}

TEST_F(Dialog, RelativeCountdownArmsPausesAndFinishesOnTheTimer) {
    Open();
    Type(IDC_SECONDS, "2");
    // Typing sends EN_CHANGE, and a count above zero lets the timer repeat, so the box is enabled
    // before the start button is pressed.
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_REPEAT)));
    SetCheck(IDC_ENABLE_SOUND, false);
    Click(IDC_START);
    EXPECT_EQ(Text(IDC_START), "&Stop Timer");
    // rfind with position 0 tests for a prefix; the date after it changes from run to run.
    EXPECT_EQ(Text(IDC_STOP_DATE).rfind("Stop Date: ", 0), 0u);
    StoredValue loadDate;
    ASSERT_TRUE(ReadStoredValue("StopDate", "LoadDate", loadDate));
    EXPECT_EQ(loadDate.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(loadDate.AsInt(), 1);

    // The countdown takes two seconds and advances only while messages are pumped. Five seconds
    // leaves room for a slow machine, and a failure prints the status last shown.
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_STATUS) == "Finished!"; }, 5000ms))
        << Text(IDC_STATUS);
    EXPECT_EQ(Text(IDC_START), "&Start Timer");

    Type(IDC_MINUTES, "5");
    Click(IDC_START);
    // The same button first arms and then pauses. Five minutes is long enough that the countdown
    // cannot finish between the two clicks.
    Click(IDC_START);
    EXPECT_EQ(Text(IDC_START), "Res&ume Timer");
    EXPECT_EQ(Text(IDC_STATUS), "Timer Stopped");
    // Longer than one second of the count, so a countdown still running would have replaced the
    // status text.
    PumpFor(1200ms);
    EXPECT_EQ(Text(IDC_STATUS), "Timer Stopped");  // no tick while paused
}

TEST_F(Dialog, InvalidCountShowsTheValidationMessageAndSelectsTheField) {
    Open();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Dlg()) != FALSE; }));
    Type(IDC_DAYS, "abc");
    // Enter: the exchange fails, the dialog stays.
    SendMessageA(Dlg(), WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindowVisible(Dlg()));
    // The box opens and closes inside the SendMessageA call above: the catcher posts OK to it, and
    // without that the call would wait for a user.
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    const auto& box = boxes_.Boxes()[0];
    EXPECT_EQ(box.text, "Please enter an integer.");
    EXPECT_EQ(box.caption, ApplicationNameFromPath(ModulePath()));
    EXPECT_EQ(box.owner, Dlg());
    EXPECT_TRUE(box.hasIcon);
    EXPECT_EQ(GetFocus(), Item(IDC_DAYS));
    DWORD start = 0, end = 0;
    SendMessageA(Item(IDC_DAYS), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    // The whole of "abc" is selected, from 0 to 3, so the next key typed replaces it.
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
}

TEST_F(Dialog, EnterEndsWithoutSavingAndEscapeToo) {
    for (int key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        Open();
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Dlg()) != FALSE; }));
        SetFocus(Item(IDC_MESSAGE));
        // Posted so that it passes through the pump, where IsDialogMessageA turns Enter into IDOK
        // and Escape into IDCANCEL. A sent key would go straight to the edit control and end
        // nothing.
        PostMessageA(Item(IDC_MESSAGE), WM_KEYDOWN, key, 0);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(Dlg()); }, 2000ms));
        StoredValue version;
        // Version is written by the close box and by the tray's Exit, so its absence shows that
        // nothing was saved.
        EXPECT_FALSE(ReadStoredValue("Settings", "Version", version));
        Close();
        // SetUp runs once for the whole test, not once per key, so the second pass needs its own
        // clean profile.
        DeleteProfile();
    }
}

TEST_F(Dialog, ExitFromTheTraySavesAndQuits) {
    Open();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Dlg()) != FALSE; }));
    SendMessageA(Dlg(), WM_COMMAND, ID_TRAY_EXIT, 0);
    // The pump sets quitPosted_ when it takes WM_QUIT off the queue, so the flag shows that the
    // dialog asked the program to end.
    EXPECT_TRUE(PumpUntil([&] { return quitPosted_; }, 2000ms));
    StoredValue version;
    EXPECT_TRUE(ReadStoredValue("Settings", "Version", version));
}

TEST_F(Dialog, TestNotificationsOpensTheRunTextAsOneName) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string record = std::string(temp) + "velkin-started.txt";
    // A file left by an earlier run would satisfy the wait below at once.
    DeleteFileA(record.c_str());
    // A started program inherits this process's environment, so the variable has to be set before
    // the first click on Test.
    SetEnvironmentVariableA("VELKIN_RECORD_FILE", record.c_str());
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string recorder(exe);
    recorder.resize(recorder.rfind('\\'));
    recorder += "\\record_start.exe";

    Open();
    SetCheck(IDC_ENABLE_SOUND, false);
    SetCheck(IDC_ENABLE_RUN, true);
    // A program followed by an argument is no file name: nothing starts.
    Type(IDC_RUN_PATH, recorder + " extra");
    Click(IDC_TEST);
    Type(IDC_RUN_PATH, recorder);
    Click(IDC_TEST);
    // The file's existence shows that the recorder started, not that it has finished writing.
    EXPECT_TRUE(PumpUntil(
        [&] { return GetFileAttributesA(record.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000ms));
    // Gives the recorder time to finish its line, and an unwanted second start time to show.
    PumpFor(500ms);
    std::ifstream in(record);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "started\n");  // once, with no arguments
    // Windows may refuse to delete a file that is still open, so the stream is closed first.
    in.close();
    DeleteFileA(record.c_str());
}
