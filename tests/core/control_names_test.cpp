#include "ui/control_names.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>

namespace {

using dialog_template::kControls;

std::size_t IndexOf(int id) {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].id == id) return i;
    }
    ADD_FAILURE() << "no control " << id;
    return 0;
}

TEST(ControlNames, EveryControlAUserWorksWithReadsWhatStandsBesideIt) {
    const struct {
        int id;
        const char* name;
    } cases[] = {
        {IDC_TIME_PICKER, "Time"},
        {IDC_DATE_PICKER, "Date"},
        {IDC_DAYS, "Days"},
        {IDC_HOURS, "Hours"},
        {IDC_MINUTES, "Minutes"},
        {IDC_SECONDS, "Seconds"},
        {IDC_ENABLE_SOUND, "Play a Sound"},
        {IDC_SOUND_PATH, "Play a Sound"},
        {IDC_ENABLE_MSG, "Display a message"},
        {IDC_MESSAGE, "Display a message"},
        {IDC_ENABLE_RUN, "Run a program or open a website"},
        {IDC_RUN_PATH, "Run a program or open a website"},
        {IDC_BROWSE_SOUND, "Browse for the sound file"},
        {IDC_BROWSE_RUN, "Browse for the program or document"},
        {IDC_TEST, "Test Notifications"},
        {IDC_START, "Start Timer"},
        {IDC_CLEAR, "Clear Timer"},
        {IDC_REPEAT, "Repeat Timer"},
        {IDC_STATUS, "Time Remaining"},
        {IDC_STOP_DATE, "Stop Date"},
    };
    for (const auto& c : cases) EXPECT_EQ(control_names::NameOf(IndexOf(c.id)), c.name) << c.id;
}

TEST(ControlNames, TheTableNamesWhatShowsNoNameOfItsOwn) {
    // A caption that changes (the start button's) or already says it all
    // (the check boxes) stays what is read; a field shows only what was typed.
    const std::set<int> byTable = {IDC_TIME_PICKER, IDC_DATE_PICKER,  IDC_DAYS,       IDC_HOURS,
                                   IDC_MINUTES,     IDC_SECONDS,      IDC_RUN_PATH,   IDC_MESSAGE,
                                   IDC_SOUND_PATH,  IDC_BROWSE_SOUND, IDC_BROWSE_RUN, IDC_STATUS,
                                   IDC_STOP_DATE};
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        EXPECT_EQ(control_names::NamedByTable(i), byTable.count(kControls[i].id) == 1)
            << kControls[i].id << " " << kControls[i].text;
    }
}

TEST(ControlNames, EachLabelNamesOneFieldAndTheOthersNone) {
    std::set<std::size_t> used;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (const auto label = control_names::LabelOf(i)) {
            EXPECT_TRUE(used.insert(*label).second) << "label " << *label << " used twice";
        }
    }
    // Time, Date, Days, Hours, Minutes, Seconds and the three alert check boxes.
    EXPECT_EQ(used.size(), 9u);
    // "OR..." stands between the two frames and labels nothing.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].text == "OR...") {
            EXPECT_FALSE(used.count(i));
        }
    }
}

TEST(ControlNames, SpokenTextDropsMnemonicsAndTrailingMarks) {
    EXPECT_EQ(control_names::Spoken("B&rowse"), "Browse");
    EXPECT_EQ(control_names::Spoken("Salt && &Pepper..."), "Salt & Pepper");
    EXPECT_EQ(control_names::Spoken("Minutes:"), "Minutes");
    EXPECT_EQ(control_names::Spoken("a &"), "a &");
}

TEST(ControlNames, ValueOfARewrittenLabelIsWhatFollowsItsCaption) {
    const std::size_t status = IndexOf(IDC_STATUS);
    EXPECT_EQ(control_names::ValueOf(status, "Time Remaining: (00:24:59) 0 Days"),
              "(00:24:59) 0 Days");
    EXPECT_EQ(control_names::ValueOf(status, "Timer Stopped"), "Timer Stopped");
    EXPECT_EQ(control_names::ValueOf(status, "Time Remaining:"), "");
    EXPECT_EQ(control_names::ValueOf(IndexOf(IDC_STOP_DATE),
                                     "Stop Date: Wednesday 12/31/08  (12:00:00 AM)"),
              "Wednesday 12/31/08  (12:00:00 AM)");
}

}  // namespace
