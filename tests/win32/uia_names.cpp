// The running Velkin.exe through UI Automation from another process, the way
// a screen reader on Windows 10 and 11 reads it: the dialog's element from
// its window, its controls by FindAll, and each one's name, control type and
// Value pattern. The controls are the ones of heard_controls.h; their control
// types are what UI Automation makes of the roles there.
#include "uia_names.h"

#include <cstdio>

#if VELKIN_HAVE_UIA_CLIENT

#include "heard_controls.h"
// After heard_controls.h, which includes windows.h:
#include <ole2.h>
#include <uiautomation.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Holds one reference of an interface.
template <class T>
class Ref {
public:
    Ref() = default;
    ~Ref() {
        if (p_) p_->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    T** Out() { return &p_; }
    void** OutVoid() { return reinterpret_cast<void**>(&p_); }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(hr));
    return text;
}

std::string Take(BSTR text) {
    std::string result;
    if (text) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        result.assign(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
        SysFreeString(text);
    }
    return result;
}

// UI Automation's control types (UIA_*ControlTypeId) for the roles a
// control's accessible object gives.
constexpr struct {
    long role;
    CONTROLTYPEID type;
    const char* name;
} kTypes[] = {
    {ROLE_SYSTEM_PUSHBUTTON, 50000, "button"}, {ROLE_SYSTEM_CHECKBUTTON, 50002, "check box"},
    {ROLE_SYSTEM_TEXT, 50004, "edit"},         {ROLE_SYSTEM_SPINBUTTON, 50016, "spinner"},
    {ROLE_SYSTEM_STATICTEXT, 50020, "text"},   {ROLE_SYSTEM_WINDOW, 50032, "window"}};

CONTROLTYPEID TypeOf(long role) {
    for (const auto& t : kTypes)
        if (t.role == role) return t.type;
    return 0;
}

std::string TypeName(CONTROLTYPEID type) {
    for (const auto& t : kTypes)
        if (t.type == type) return t.name;
    return std::to_string(type);
}

struct Read {
    std::string name, value, valueNote;
    CONTROLTYPEID type = 0;
    bool valueRead = false, notImplemented = false;
};

Read ReadElement(IUIAutomationElement* element) {
    Read r;
    BSTR name = nullptr;
    if (SUCCEEDED(element->get_CurrentName(&name))) r.name = Take(name);
    element->get_CurrentControlType(&r.type);
    Ref<IUIAutomationValuePattern> pattern;
    const HRESULT hr = element->GetCurrentPatternAs(
        UIA_ValuePatternId, __uuidof(IUIAutomationValuePattern), pattern.OutVoid());
    if (hr == E_NOTIMPL) {
        r.notImplemented = true;
        r.valueNote = "(E_NOTIMPL)";
    } else if (FAILED(hr)) {
        r.valueNote = "(" + Hex(hr) + ")";
    } else if (!pattern) {
        r.valueRead = true;  // no Value pattern: a control without a value
    } else {
        BSTR value = nullptr;
        const HRESULT got = pattern->get_CurrentValue(&value);
        r.valueRead = SUCCEEDED(got);
        r.value = Take(value);
        if (!r.valueRead) r.valueNote = "(" + Hex(got) + ")";
    }
    return r;
}

}  // namespace

int UiaNames(const char* title) {
    HWND dialog = FindWindowA(nullptr, title);
    if (!dialog || !IsWindowVisible(dialog)) {
        std::fprintf(stderr, "FAIL: no dialog %s\n", title);
        return 1;
    }
    if (!heard::AwaitFirstTick(dialog)) {
        std::fprintf(stderr, "FAIL: the countdown never wrote its first tick\n");
        return 1;
    }
    Ref<IUIAutomation> uia;
    HRESULT hr = CoCreateInstance(__uuidof(CUIAutomation), nullptr, CLSCTX_INPROC_SERVER,
                                  __uuidof(IUIAutomation), uia.OutVoid());
    if (FAILED(hr) || !uia) {
        std::printf(
            "SKIP: no UI Automation client here: CoCreateInstance(CLSID_CUIAutomation) "
            "answered %s\n",
            Hex(hr).c_str());
        return 77;
    }
    Ref<IUIAutomationElement> root;
    hr = uia->ElementFromHandle(dialog, root.Out());
    if (FAILED(hr) || !root) {
        std::printf("SKIP: ElementFromHandle of the dialog answered %s\n", Hex(hr).c_str());
        return 77;
    }
    std::vector<std::string> wrong;
    const Read top = ReadElement(root.Get());
    std::printf("the dialog: \"%s\", %s\n", top.name.c_str(), TypeName(top.type).c_str());
    if (top.name != title || top.type != TypeOf(ROLE_SYSTEM_WINDOW))
        wrong.push_back("the dialog reads \"" + top.name + "\", " + TypeName(top.type));

    // The controls under the dialog, by the window each one stands for.
    Ref<IUIAutomationCondition> all;
    uia->CreateTrueCondition(all.Out());
    Ref<IUIAutomationElementArray> found;
    hr = root->FindAll(TreeScope_Descendants, all.Get(), found.Out());
    int count = 0;
    if (found) found->get_Length(&count);
    std::map<HWND, Ref<IUIAutomationElement>> byWindow;
    for (int i = 0; i < count; ++i) {
        Ref<IUIAutomationElement> element;
        UIA_HWND window = nullptr;
        if (SUCCEEDED(found->GetElement(i, element.Out())) && element &&
            SUCCEEDED(element->get_CurrentNativeWindowHandle(&window)) && window)
            byWindow.emplace(static_cast<HWND>(window), std::move(element));
    }
    std::printf("FindAll of the dialog's descendants: %s, %d elements\n", Hex(hr).c_str(), count);
    // Wine 10's window provider does not lead to child windows (Navigate to
    // the first child is unimplemented): each control is then read from its
    // own window, the way a screen reader reads where the focus goes.
    const bool fromFindAll = count > 0;
    if (!fromFindAll)
        std::printf(
            "NOTE: FindAll reached no control; each is read by ElementFromHandle of its "
            "own window\n");

    std::printf("| control | name | control type | value |\n|---|---|---|---|\n");
    int notImplemented = 0;
    for (const heard::Expected& want : heard::kExpected) {
        HWND control = GetDlgItem(dialog, want.id);
        Ref<IUIAutomationElement> own;
        IUIAutomationElement* element = nullptr;
        if (fromFindAll) {
            const auto it = byWindow.find(control);
            if (it != byWindow.end()) element = it->second.Get();
        } else if (SUCCEEDED(uia->ElementFromHandle(control, own.Out())) && own) {
            element = own.Get();
        }
        if (!element) {
            std::printf("| %d | | | |\n", want.id);
            wrong.push_back(std::to_string(want.id) +
                            (fromFindAll ? ": not among FindAll's elements" : ": no element"));
            continue;
        }
        const Read r = ReadElement(element);
        std::printf("| %d | %s | %s | %s |\n", want.id, r.name.c_str(), TypeName(r.type).c_str(),
                    r.valueRead ? r.value.c_str() : r.valueNote.c_str());
        notImplemented += r.notImplemented;
        const bool valueWrong =
            r.valueRead ? !heard::ValueFits(want, r.value, control) : !r.notImplemented;
        if (r.name != want.name || r.type != TypeOf(want.role) || valueWrong)
            wrong.push_back(std::to_string(want.id) + ": read \"" + r.name + "\", " +
                            TypeName(r.type) + ", value \"" + r.value + r.valueNote +
                            "\"; wanted \"" + want.name + "\", " + TypeName(TypeOf(want.role)));
    }
    if (notImplemented)
        std::printf(
            "NOTE: the Value pattern answered E_NOTIMPL for %d of %zu controls: their "
            "values are not read\n",
            notImplemented, std::size(heard::kExpected));
    for (const auto& w : wrong) std::fprintf(stderr, "FAIL: %s\n", w.c_str());
    return wrong.empty() ? 0 : 1;
}

#else

int UiaNames(const char*) {
    std::printf(
        "SKIP: built without UI Automation: this toolchain's mingw-w64 headers lack "
        "IUIAutomation\n");
    return 77;
}

#endif
