// The end of the session as the real dialog's window gets it.
#include "dialog_harness.h"
#include "resource.h"

using namespace std::chrono_literals;
using SessionEnd = DialogFixture;

TEST_F(SessionEnd, IsNeverRefusedAndSavesOnceWhenItComes) {
    Open();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Dlg()) != FALSE; }));
    Type(IDC_MESSAGE, "Tea is ready");
    StoredValue message;

    // Asked whether the session may end: always yes, and nothing saved yet.
    EXPECT_EQ(SendMessageA(Dlg(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    // Called off after all: nothing happens.
    SendMessageA(Dlg(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    PumpFor(100ms);
    EXPECT_FALSE(ReadStoredValue("Settings", "Msg", message));
    EXPECT_FALSE(quitPosted_);

    SendMessageA(Dlg(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    ASSERT_TRUE(ReadStoredValue("Settings", "Msg", message));
    EXPECT_EQ(message.AsText(), std::string("Tea is ready") + '\0');
    EXPECT_TRUE(PumpUntil([&] { return quitPosted_; }, 2000ms));

    // Told again (each of the program's windows may be): saved only once.
    DeleteProfile();
    SendMessageA(Dlg(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_FALSE(ReadStoredValue("Settings", "Msg", message));
}
