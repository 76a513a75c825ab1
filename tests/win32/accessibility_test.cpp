// The dialog's controls as the platform's accessibility interface (oleacc)
// presents them in this process: Tab visits the template's tab stops in
// template order; what the wrapper over the system's objects adds follows the
// control as it changes (the start button's caption, a status line's text, a
// check mark) and outlives the window it describes. The full table of names,
// roles and values is read from another process by screen_reader.sh.
// The project's Windows headers first: they take away the macros that would
// rename the core's functions; oleacc.h after them brings no new ones.
#include "dialog_harness.h"
#include "resource.h"
#include "ui/dialog_template.h"
// clang-format off
#include <oleacc.h>
// clang-format on

#include <string>
#include <vector>

namespace {

using dialog_template::ControlKind;
using dialog_template::kControls;

// A window's client object from oleacc; null when it has none. The id by
// __uuidof: mingw-w64's import library makes IID_IAccessible a call stub.
IAccessible* ObjectOf(HWND hwnd) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible))))
        return nullptr;
    return accessible;
}

VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

std::string Utf8(BSTR text) {
    if (!text) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    SysFreeString(text);
    return result;
}

struct Read {
    std::string name, value, action;
    long role = 0, state = 0;
};

// What a screen reader asks of the object; "?" for a call that failed.
Read ReadObject(IAccessible* accessible) {
    Read r;
    BSTR text = nullptr;
    r.name = accessible->get_accName(Self(), &text) == S_OK ? Utf8(text) : "?";
    text = nullptr;
    r.value = SUCCEEDED(accessible->get_accValue(Self(), &text)) ? Utf8(text) : "?";
    text = nullptr;
    r.action = SUCCEEDED(accessible->get_accDefaultAction(Self(), &text)) ? Utf8(text) : "?";
    VARIANT v;
    VariantInit(&v);
    if (accessible->get_accRole(Self(), &v) == S_OK && v.vt == VT_I4) r.role = v.lVal;
    VariantInit(&v);
    if (accessible->get_accState(Self(), &v) == S_OK && v.vt == VT_I4) r.state = v.lVal;
    return r;
}

Read ReadWindow(HWND hwnd) {
    IAccessible* accessible = ObjectOf(hwnd);
    if (!accessible) return {"no object", "", "", 0, 0};
    const Read r = ReadObject(accessible);
    accessible->Release();
    return r;
}

class Accessibility : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        CoInitialize(nullptr);
    }
    void TearDown() override {
        DialogFixture::TearDown();
        CoUninitialize();
    }
};

TEST_F(Accessibility, TabVisitsTheTabStopsInTemplateOrder) {
    Open();
    std::vector<int> expected;
    for (const auto& c : kControls) {
        // "Repeat Timer" starts disabled (all counts 0), which Tab skips.
        if ((c.style & WS_TABSTOP) && c.id != IDC_REPEAT) expected.push_back(c.id);
    }
    std::vector<int> visited;
    HWND first = GetNextDlgTabItem(Dlg(), nullptr, FALSE);
    for (HWND at = first; at && visited.size() <= expected.size();) {
        visited.push_back(GetDlgCtrlID(at));
        at = GetNextDlgTabItem(Dlg(), at, FALSE);
        if (at == first) break;
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(Accessibility, ButtonsReadTheirCaptionAsItChanges) {
    Open();
    Type(IDC_SECONDS, "30");
    SetCheck(IDC_ENABLE_SOUND, false);
    const struct {
        const char* name;
        const char* action;
    } steps[] = {{"Start Timer", "Press"}, {"Stop Timer", "Press"}, {"Resume Timer", "Press"}};
    for (const auto& step : steps) {
        const Read start = ReadWindow(Item(IDC_START));
        EXPECT_EQ(start.name, step.name);
        EXPECT_EQ(start.role, ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(start.action, step.action);
        Click(IDC_START);
    }
    EXPECT_EQ(ReadWindow(Item(IDC_BROWSE_RUN)).name, "Browse for the program or document");
}

TEST_F(Accessibility, StatusLinesKeepTheirNameAndReadWhatFollowsIt) {
    Open();
    const struct {
        int id;
        const char* shown;
        const char* name;
        const char* value;
    } cases[] = {
        {IDC_STATUS, "Time Remaining: (00:24:59) 0 Days", "Time Remaining", "(00:24:59) 0 Days"},
        {IDC_STATUS, "Timer Stopped", "Time Remaining", "Timer Stopped"},
        {IDC_STOP_DATE, "Stop Date: Friday 12/25/26  (10:24:59 AM)", "Stop Date",
         "Friday 12/25/26  (10:24:59 AM)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        SetWindowTextA(Item(c.id), c.shown);
        const Read line = ReadWindow(Item(c.id));
        EXPECT_EQ(line.name, c.name);
        EXPECT_EQ(line.value, c.value);
        EXPECT_EQ(line.role, ROLE_SYSTEM_STATICTEXT);
    }
}

TEST_F(Accessibility, CheckBoxesTellTheirMarkAndToggleByTheirAction) {
    Open();
    SetCheck(IDC_ENABLE_MSG, false);
    IAccessible* box = ObjectOf(Item(IDC_ENABLE_MSG));
    ASSERT_NE(box, nullptr);
    Read r = ReadObject(box);
    EXPECT_EQ(r.name, "Display a message...");
    EXPECT_EQ(r.role, ROLE_SYSTEM_CHECKBUTTON);
    EXPECT_FALSE(r.state & STATE_SYSTEM_CHECKED);
    EXPECT_EQ(r.action, "Check");
    EXPECT_EQ(box->accDoDefaultAction(Self()), S_OK);
    EXPECT_TRUE(
        PumpUntil([&] { return IsDlgButtonChecked(Dlg(), IDC_ENABLE_MSG) == BST_CHECKED; }));
    r = ReadObject(box);
    EXPECT_TRUE(r.state & STATE_SYSTEM_CHECKED);
    EXPECT_EQ(r.action, "Uncheck");
    box->Release();
}

TEST_F(Accessibility, AnObjectKeptPastItsWindowAnswersWithoutIt) {
    // A screen reader may hold an object after the dialog has gone.
    Open();
    IAccessible* field = ObjectOf(Item(IDC_DAYS));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(ReadObject(field).name, "Days");
    Close();
    const Read r = ReadObject(field);
    EXPECT_EQ(r.name, "Days");
    EXPECT_EQ(r.value, "");
    EXPECT_EQ(field->accDoDefaultAction(Self()) == S_OK, false);
    field->Release();
}

}  // namespace
