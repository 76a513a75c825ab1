// The dialog as the platform's accessibility interface (oleacc) presents it:
// Tab visits the template's tab stops in template order, every button and
// check box reads its caption, the status lines read what they show. The
// fields are left out: oleacc names a field after the static text before it
// in Z order, and in the template's order every label comes after its field.
// The project's Windows headers first: they take away the macros that would
// rename the core's functions; oleacc.h after them brings no new ones.
#include "dialog_harness.h"
#include "ui/dialog_template.h"
// clang-format off: the interface identifiers need initguid.h first.
#include <initguid.h>
#include <oleacc.h>
// clang-format on

#include <string>
#include <vector>

namespace {

using dialog_template::ControlKind;
using dialog_template::kControls;

// The name oleacc gives a window, as UTF-8; empty when it has none.
std::string AccessibleName(HWND hwnd) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible))) ||
        !accessible)
        return {};
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string result;
    if (accessible->get_accName(self, &name) == S_OK && name) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
        result.resize(static_cast<std::size_t>(size > 0 ? size - 1 : 0));
        WideCharToMultiByte(CP_UTF8, 0, name, -1, result.data(), size, nullptr, nullptr);
        SysFreeString(name);
    }
    accessible->Release();
    return result;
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

TEST_F(Accessibility, ButtonsAndCheckBoxesReadTheirCaptions) {
    Open();
    for (const auto& c : kControls) {
        if (c.kind != ControlKind::PushButton && c.kind != ControlKind::CheckBox) continue;
        SCOPED_TRACE(std::string(c.text));
        std::string caption;
        for (std::size_t i = 0; i < c.text.size(); ++i) {
            if (c.text[i] == '&' && i + 1 < c.text.size()) ++i;
            caption += c.text[i];
        }
        EXPECT_EQ(AccessibleName(Item(c.id)), caption);
    }
}

TEST_F(Accessibility, StatusLinesReadWhatTheyShow) {
    Open();
    for (const int id : {IDC_STATUS, IDC_STOP_DATE}) {
        EXPECT_EQ(AccessibleName(Item(id)), WindowText(Item(id)));
    }
}

}  // namespace
