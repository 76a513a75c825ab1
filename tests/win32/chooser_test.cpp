// The file chooser behind both "Browse" buttons: the system's own open
// dialog, driven in this thread by a timer that finds it, types into its
// file name field and presses one of its buttons.
#include <chrono>
#include <string>
#include <vector>

#include "dialog_harness.h"
#include "resource.h"
#include "test_deadline.h"

// clang-format off
#include <dlgs.h>  // after windows.h, which it needs
// clang-format on

namespace {

// The file name field: a combo box on Windows, a plain edit under Wine.
HWND FileNameField(HWND chooser) {
    if (HWND edit = GetDlgItem(chooser, edt1)) return edit;
    return GetDlgItem(chooser, cmb13);
}

class ChooserDriver {
public:
    struct Step {
        std::string typed;  // nothing typed when empty
        int button;         // IDOK or IDCANCEL
    };
    struct Seen {
        HWND owner = nullptr;
        std::string filter;
        bool hookChild = false;  // the Explorer-style chooser's child for the hook
    };

    explicit ChooserDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 50, Tick);
    }
    ~ChooserDriver() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    ChooserDriver(const ChooserDriver&) = delete;
    ChooserDriver& operator=(const ChooserDriver&) = delete;

    std::size_t StepsDone() const { return done_; }
    const Seen& Chooser() const { return seen_; }

private:
    static BOOL CALLBACK FindChooser(HWND hwnd, LPARAM found) {
        if (IsWindowVisible(hwnd) && ClassOf(hwnd) == "#32770" && FileNameField(hwnd)) {
            *reinterpret_cast<HWND*>(found) = hwnd;
            return FALSE;
        }
        return TRUE;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current_) current_->Advance();
    }

    void Advance() {
        HWND chooser = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindChooser, reinterpret_cast<LPARAM>(&chooser));
        const auto now = std::chrono::steady_clock::now();
        if (!chooser) return;
        if (done_ == 0 && !seenOnce_) {
            seenOnce_ = true;
            seen_.owner = GetWindow(chooser, GW_OWNER);
            char filter[64] = {};
            GetDlgItemTextA(chooser, cmb1, filter, sizeof filter);
            seen_.filter = filter;
            seen_.hookChild = FindWindowExA(chooser, nullptr, "#32770", nullptr) != nullptr;
            started_ = now;
        }
        // Disabled while a box of its own is up; and a press needs its moment.
        if (!IsWindowEnabled(chooser) || now - lastStep_ < std::chrono::milliseconds(300)) return;
        if (done_ == steps_.size() ||
            now - started_ > std::chrono::milliseconds(velkin_test::ScaledMs(10000))) {
            PostMessageA(GetDlgItem(chooser, IDCANCEL), BM_CLICK, 0, 0);  // stuck: let the test end
            lastStep_ = now;
            return;
        }
        const Step& step = steps_[done_++];
        if (!step.typed.empty()) SetWindowTextA(FileNameField(chooser), step.typed.c_str());
        PostMessageA(GetDlgItem(chooser, step.button), BM_CLICK, 0, 0);
        lastStep_ = now;
    }

    static ChooserDriver* current_;
    std::vector<Step> steps_;
    std::size_t done_ = 0;
    bool seenOnce_ = false;
    Seen seen_;
    UINT_PTR timer_ = 0;
    std::chrono::steady_clock::time_point started_{}, lastStep_{};
};

ChooserDriver* ChooserDriver::current_ = nullptr;

std::string TempFolder() {
    char temp[MAX_PATH];
    const DWORD n = GetTempPathA(MAX_PATH, temp);
    std::string folder(temp, n);
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

}  // namespace

class Chooser : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        existing_ = TempFolder() + "\\velkin-chosen.wav";
        HANDLE file = CreateFileA(existing_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    void TearDown() override {
        DeleteFileA(existing_.c_str());
        DialogFixture::TearDown();
    }
    std::string existing_;
};

TEST_F(Chooser, IsTheExplorerStyleOpenDialogOwnedByTheDialog) {
    Open();
    ChooserDriver driver({{"", IDCANCEL}});
    Click(IDC_BROWSE_SOUND);
    ASSERT_EQ(driver.StepsDone(), 1u);
    EXPECT_EQ(driver.Chooser().owner, Dlg());
    EXPECT_EQ(driver.Chooser().filter, "All Files (*.*)");
    EXPECT_TRUE(driver.Chooser().hookChild);
}

TEST_F(Chooser, PathTypedAndConfirmedFillsTheFieldAndCancelKeepsIt) {
    const std::string folder = TempFolder();
    const std::string missingFile = folder + "\\velkin-not-there-yet.wav";
    struct Case {
        const char* what;
        int button;
        int field;
        std::vector<ChooserDriver::Step> steps;
        std::string expected;  // empty: the field keeps its text
        std::size_t boxes;     // the chooser's own complaints
    };
    const Case cases[] = {
        {"an existing sound file",
         IDC_BROWSE_SOUND,
         IDC_SOUND_PATH,
         {{existing_, IDOK}},
         existing_,
         0},
        {"an existing program", IDC_BROWSE_RUN, IDC_RUN_PATH, {{existing_, IDOK}}, existing_, 0},
        // Only the folder must exist.
        {"a new file in an existing folder",
         IDC_BROWSE_RUN,
         IDC_RUN_PATH,
         {{missingFile, IDOK}},
         missingFile,
         0},
        {"cancel after typing", IDC_BROWSE_SOUND, IDC_SOUND_PATH, {{existing_, IDCANCEL}}, "", 0},
        {"a missing folder, refused, then cancel",
         IDC_BROWSE_SOUND,
         IDC_SOUND_PATH,
         {{"C:\\velkin-no-such-folder\\x.wav", IDOK}, {"", IDCANCEL}},
         "",
         1},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Type(c.field, "before");
        const std::size_t boxesBefore = boxes_.Boxes().size();
        ChooserDriver driver(c.steps);
        Click(c.button);
        EXPECT_EQ(driver.StepsDone(), c.steps.size());
        EXPECT_EQ(Text(c.field), c.expected.empty() ? "before" : c.expected);
        EXPECT_EQ(boxes_.Boxes().size() - boxesBefore, c.boxes);
    }
}
