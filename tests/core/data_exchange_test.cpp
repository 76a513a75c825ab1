#include "dialog_fixture.h"
#include "ui/count_text.h"

TEST(CountText, ExchangeReadsLikeScanfAndRejectsWhatDoesNotFit) {
    const std::string sixtyThreeBlanks(63, ' ');
    const struct {
        std::string text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"12", 12},
        {"  -7", -7},
        {"+4", 4},
        {"12abc", 12},
        {"\t\n 3 4", 3},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"2147483648", std::nullopt},  // would wrap to a negative count
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {sixtyThreeBlanks + "5", std::nullopt},  // only 63 characters are read
        {std::string(62, ' ') + "5", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadExchangedCount(c.text), c.value) << '"' << c.text << '"';
}

TEST(CountText, CountRuleReadsLikeAtoi) {
    const struct {
        const char* text;
        bool nonzero;
    } cases[] = {
        {"0", false}, {"", false},  {"abc", false}, {"-0", false},   {"000", false},
        {"5", true},  {"-3", true}, {" 7x", true},  {"0x10", false}, {"99999999999", true},
    };
    for (const auto& c : cases) EXPECT_EQ(CountTextIsNonzero(c.text), c.nonzero) << c.text;
}

TEST_F(DialogTest, FailedExchangeStopsAtTheFirstBadCount) {
    Open();
    dlg->m_nDays = 1;
    dlg->m_nMinutes = 2;
    dlg->m_nHours = 3;
    dlg->m_nSeconds = 4;
    dlg->m_strMessage = "kept";
    // Exchange order: days, minutes, hours, seconds. Minutes fails.
    Type(IDC_DAYS, "10");
    Type(IDC_MINUTES, "ten");
    Type(IDC_HOURS, "30");
    Type(IDC_SECONDS, "40");
    Type(IDC_MESSAGE, "typed");

    EXPECT_FALSE(dlg->UpdateData(true));
    EXPECT_EQ(dlg->m_nDays, 10);
    EXPECT_EQ(dlg->m_nMinutes, 2);
    EXPECT_EQ(dlg->m_nHours, 3);
    EXPECT_EQ(dlg->m_nSeconds, 4);
    EXPECT_EQ(dlg->m_strMessage, "kept");
    EXPECT_EQ(host.messageBoxes, std::vector<std::string>{"Please enter an integer."});
    EXPECT_EQ(host.focused, IDC_MINUTES);
}

TEST_F(DialogTest, CountBeyondThirtyTwoBitsFailsTheExchangeInsteadOfWrapping) {
    Open();
    Type(IDC_DAYS, "4294967297");
    EXPECT_FALSE(dlg->UpdateData(true));
    EXPECT_EQ(dlg->m_nDays, 0);
    EXPECT_EQ(host.focused, IDC_DAYS);
    EXPECT_TRUE(host.IsEnabled(IDC_REPEAT));  // the count rule sees a nonzero count
}

TEST_F(DialogTest, WritingFieldsTouchesOnlyChangedTextsAndRunsNoCountRule) {
    Open();
    Type(IDC_MINUTES, "5");
    Check(IDC_REPEAT);
    dlg->m_nMinutes = 0;
    std::vector<int> written;
    host.onTextChanged = [&](int id) {
        written.push_back(id);
        dlg->OnCountChanged();  // ignored while the exchange runs
    };
    dlg->UpdateData(false);
    EXPECT_EQ(written, std::vector<int>{IDC_MINUTES});
    EXPECT_TRUE(host.IsDlgButtonChecked(IDC_REPEAT));
    EXPECT_TRUE(host.IsEnabled(IDC_REPEAT));
}

TEST_F(DialogTest, CountRuleGovernsRepeatTimer) {
    Open();
    EXPECT_FALSE(host.IsEnabled(IDC_REPEAT));
    Type(IDC_MINUTES, "5");
    EXPECT_TRUE(host.IsEnabled(IDC_REPEAT));
    Check(IDC_REPEAT);
    Type(IDC_MINUTES, "-3");
    EXPECT_TRUE(host.IsDlgButtonChecked(IDC_REPEAT));
    Type(IDC_MINUTES, "");
    EXPECT_FALSE(host.IsEnabled(IDC_REPEAT));
    EXPECT_FALSE(host.IsDlgButtonChecked(IDC_REPEAT));
}

TEST_F(DialogTest, PickerChangeClearsCountsRevertsUnexchangedTextsAndRepeat) {
    Open();
    Type(IDC_MINUTES, "5");
    Check(IDC_REPEAT);
    Type(IDC_MESSAGE, "exchanged");
    dlg->UpdateData(true);
    Type(IDC_MESSAGE, "typed since");

    EXPECT_EQ(dlg->OnPickerChanged(), 0);
    for (int id : {IDC_DAYS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS}) EXPECT_EQ(Text(id), "0");
    EXPECT_EQ(Text(IDC_MESSAGE), "exchanged");
    EXPECT_FALSE(host.IsDlgButtonChecked(IDC_REPEAT));
    EXPECT_FALSE(host.IsEnabled(IDC_REPEAT));
}

TEST_F(DialogTest, BrowseFillsItsOwnMemberAndEditOnlyOnOk) {
    Open();
    Type(IDC_RUN_PATH, "typed");
    host.chooserResult.reset();
    dlg->OnBrowseRun();
    EXPECT_EQ(Text(IDC_RUN_PATH), "typed");

    host.chooserResult = "/home/u/tool";
    dlg->OnBrowseRun();
    EXPECT_EQ(Text(IDC_RUN_PATH), "/home/u/tool");
    EXPECT_EQ(dlg->m_strRun, "/home/u/tool");

    host.chooserResult = "/home/u/ring.wav";
    dlg->OnBrowseSound();
    EXPECT_EQ(Text(IDC_SOUND_PATH), "/home/u/ring.wav");
    EXPECT_EQ(dlg->m_strSound, "/home/u/ring.wav");
    EXPECT_FALSE(host.IsDlgButtonChecked(IDC_ENABLE_RUN));
}
