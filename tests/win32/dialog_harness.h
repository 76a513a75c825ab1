#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_session.h"
#include "windows_api.h"

// A window's text and its class name.
std::string WindowText(HWND hwnd);
std::string ClassOf(HWND hwnd);

// Every message box of this thread: its caption and text are recorded and
// the box is closed with OK as soon as it is activated.
class MessageBoxCatcher {
public:
    struct Box {
        std::string caption;
        std::string text;
        HWND owner;
        bool hasIcon;
    };

    MessageBoxCatcher();
    ~MessageBoxCatcher();
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

    const std::vector<Box>& Boxes() const { return boxes_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_;
    std::vector<Box> boxes_;
};

// Runs the real dialog, modeless, in this process, from the real resources.
// The profile lives under this test program's own name.
class DialogFixture : public ::testing::Test {
public:
    static std::string ApplicationKey();  // Software\Tandrel Software\<this program>

protected:
    void SetUp() override;
    void TearDown() override;

    void Open();
    void Close();
    HWND Dlg() const { return window_->Window(); }
    HWND Item(int id) const { return GetDlgItem(Dlg(), id); }
    DialogSession& Window() { return *window_; }

    std::string Text(int id) const;
    void Type(int id, const std::string& text);  // as the user would: EN_CHANGE follows
    void Click(int id);                          // the button's click notification
    void SetCheck(int id, bool checked);

    // Dispatches messages (dialog keys included) until the condition holds
    // or the deadline passes (an idle machine's, stretched by the time
    // scale); returns the condition's last value.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds deadline = std::chrono::milliseconds(5000));
    // Dispatches messages for DURATION, as it is: for what must not happen
    // within it.
    void PumpFor(std::chrono::milliseconds duration);

    static void DeleteProfile();

    MessageBoxCatcher boxes_;
    bool quitPosted_ = false;

private:
    bool Pump(const std::function<bool()>& done, std::chrono::steady_clock::time_point end);

    std::unique_ptr<DialogSession> window_;
};

// A value read back from the registry, kind and bytes as stored.
struct StoredValue {
    DWORD type = 0;
    std::vector<unsigned char> bytes;
    std::string AsText() const;
    long AsInt() const;
};
bool ReadStoredValue(const std::string& section, const std::string& name, StoredValue& out);
