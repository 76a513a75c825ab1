#include "win32_accessibility.h"

// After the project's Windows headers, which take away the macros that would
// rename the core's functions; oleacc.h brings no new ones.
#include <oleacc.h>

// Interface ids by __uuidof only: mingw-w64's oleacc import library links
// IID_IAccessible to a call stub, whose code bytes then pass for the id and
// every query of it fails with E_NOINTERFACE.

#include <new>
#include <string>

#include "ui/control_names.h"
#include "ui/dialog_template.h"

namespace {

using dialog_template::ControlKind;
using dialog_template::kControls;

// Each control's own window procedure, by its place in the table, which the
// control keeps in its user data (the labels share one id). A plain
// window-procedure subclass: the common controls' SetWindowSubclass looks
// its data up in a window property at every message, and under Wine each
// look-up is a round trip to the server, three more at every tick for the
// status line alone.
WNDPROC g_controlProcs[kControls.size()] = {};

std::size_t IndexOf(HWND control) {
    const auto stored = static_cast<std::size_t>(GetWindowLongPtrW(control, GWLP_USERDATA));
    return stored >= 1 && stored <= kControls.size() ? stored - 1 : kControls.size();
}

std::string TextOf(HWND hwnd) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(hwnd, text.data(), int(text.size()))));
    return text;
}

// The program's texts are in the ANSI code page.
BSTR ToBstr(const std::string& text) {
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    BSTR result = SysAllocStringLen(nullptr, UINT(size));
    if (result && size > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), result, size);
    return result;
}

HRESULT Answer(const std::string& text, BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = ToBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

long RoleOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::TimePicker:
        case ControlKind::DatePicker:
            return ROLE_SYSTEM_SPINBUTTON;
        case ControlKind::Edit:
            return ROLE_SYSTEM_TEXT;
        case ControlKind::CheckBox:
            return ROLE_SYSTEM_CHECKBUTTON;
        case ControlKind::PushButton:
            return ROLE_SYSTEM_PUSHBUTTON;
        case ControlKind::GroupBox:
            return ROLE_SYSTEM_GROUPING;
        case ControlKind::Label:
            return ROLE_SYSTEM_STATICTEXT;
    }
    return ROLE_SYSTEM_CLIENT;
}

bool IsButton(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::CheckBox;
}

// The system's object for one control, with the table's name, the kind's
// role and the shown value; all else is passed on.
class ControlAccessible final : public IAccessible, public IOleWindow {
public:
    ControlAccessible(HWND control, std::size_t index, IAccessible* standard)
        : control_(control), index_(index), standard_(standard) {}
    ControlAccessible(const ControlAccessible&) = delete;
    ControlAccessible& operator=(const ControlAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
            iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
        } else if (iid == __uuidof(IOleWindow)) {
            *out = static_cast<IOleWindow*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return ULONG(left);
    }

    // IDispatch: the interface is called through its table, as screen
    // readers do; there is no late binding.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (!window) return E_POINTER;
        *window = control_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IAccessible: what this control says of itself
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (IsSelf(child) && control_names::NamedByTable(index_))
            return Answer(control_names::NameOf(index_), name);
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!IsSelf(child)) return standard_->get_accValue(child, value);
        switch (Kind()) {
            case ControlKind::TimePicker:
            case ControlKind::DatePicker:
            case ControlKind::Edit:
                return Answer(TextOf(control_), value);
            case ControlKind::Label:
                if (control_names::NamedByTable(index_))
                    return Answer(control_names::ValueOf(index_, TextOf(control_)), value);
                break;
            default:
                break;
        }
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child)) return standard_->get_accRole(child, role);
        if (!role) return E_INVALIDARG;
        VariantInit(role);
        role->vt = VT_I4;
        role->lVal = RoleOf(Kind());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT result = standard_->get_accState(child, state);
        if (!IsSelf(child) || FAILED(result) || !state || state->vt != VT_I4) return result;
        if (Kind() == ControlKind::CheckBox &&
            SendMessageA(control_, BM_GETCHECK, 0, 0) == BST_CHECKED)
            state->lVal |= STATE_SYSTEM_CHECKED;
        return result;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!IsSelf(child) || !IsButton(Kind()))
            return standard_->get_accDefaultAction(child, action);
        if (Kind() == ControlKind::PushButton) return Answer("Press", action);
        const bool checked = SendMessageA(control_, BM_GETCHECK, 0, 0) == BST_CHECKED;
        return Answer(checked ? "Uncheck" : "Check", action);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!IsSelf(child) || !IsButton(Kind())) return standard_->accDoDefaultAction(child);
        if (!IsWindowEnabled(control_)) return E_FAIL;
        // Posted: the caller, often in another process, is not kept waiting
        // for what the click starts (a file chooser, a message box).
        return PostMessageA(control_, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
    }

    // IAccessible: the system's answers
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return standard_->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        return standard_->get_accFocus(focus);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return standard_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    ~ControlAccessible() { standard_->Release(); }
    ControlKind Kind() const { return kControls[index_].kind; }

    HWND control_;
    std::size_t index_;
    IAccessible* standard_;
    LONG references_ = 1;
};

LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::size_t index = IndexOf(hwnd);
    if (index == kControls.size() || !g_controlProcs[index]) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == WM_GETOBJECT && static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
        IAccessible* standard = nullptr;
        if (SUCCEEDED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&standard))) &&
            standard) {
            // Nothing may throw out of a window procedure.
            auto* named = new (std::nothrow) ControlAccessible(hwnd, std::size_t(index), standard);
            if (!named) {
                standard->Release();
                return E_OUTOFMEMORY;
            }
            const LRESULT result =
                LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(named));
            named->Release();
            return result;
        }
    }
    return CallWindowProcW(g_controlProcs[index], hwnd, message, wParam, lParam);
}

}  // namespace

ControlAccessibility::ControlAccessibility()
    : comStarted_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ControlAccessibility::~ControlAccessibility() {
    if (comStarted_) CoUninitialize();
}

void ControlAccessibility::Attach(HWND dialog) {
    // The controls were made from the template in its order, which is their
    // Z order; a control in another place than the table says is left alone.
    HWND control = GetWindow(dialog, GW_CHILD);
    for (std::size_t i = 0; i < kControls.size() && control; ++i) {
        if (static_cast<short>(GetDlgCtrlID(control)) != kControls[i].id) break;
        SetWindowLongPtrW(control, GWLP_USERDATA, static_cast<LONG_PTR>(i + 1));
        const auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
        // A control made again from the template has its class's procedure
        // again; this one's own is never stored as the one to call.
        if (previous != ControlProc) g_controlProcs[i] = previous;
        control = GetWindow(control, GW_HWNDNEXT);
    }
}
