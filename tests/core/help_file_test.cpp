#include "app/help_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fakes.h"

namespace {

class FolderOfFiles final : public HelpViewer {
public:
    std::set<std::string> files;
    std::vector<std::string> opened;
    bool Exists(const std::string& path) const override { return files.contains(path); }
    void Open(const std::string& path) override { opened.push_back(path); }
};

}  // namespace

TEST(HelpFile, IsBesideTheExecutableAndNamedAfterIt) {
    const struct {
        const char* executable;
        const char* guide;
    } cases[] = {
        {"C:\\Tools\\Velkin.exe", "C:\\Tools\\Velkin.html"},
        {"/usr/lib/velkin/Velkin", "/usr/lib/velkin/Velkin.html"},
        // Renamed: its own name, as the profile and the captions take.
        {"D:\\Alarm.exe", "D:\\Alarm.html"},
        {"/opt/x/velkin-2.0.bin", "/opt/x/velkin-2.0.html"},
        // Only the file's extension goes, never a dot in a folder's name.
        {"/home/ana/v1.2/Velkin", "/home/ana/v1.2/Velkin.html"},
        {"/opt/.velkin", "/opt/.velkin.html"},
        {"Velkin.exe", "Velkin.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(HelpFilePath(c.executable), c.guide) << c.executable;
}

TEST(HelpFile, OpensTheGuideOrSaysWhichFileWasMissing) {
    FolderOfFiles folder;
    EventLog log;
    FakeDialogHost host(log);
    ShowHelp("C:\\Tools\\Velkin.exe", folder, host);
    EXPECT_TRUE(folder.opened.empty());
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_NE(host.messageBoxes[0].find("C:\\Tools\\Velkin.html"), std::string::npos)
        << host.messageBoxes[0];

    folder.files.insert("C:\\Tools\\Velkin.html");
    ShowHelp("C:\\Tools\\Velkin.exe", folder, host);
    EXPECT_EQ(folder.opened, std::vector<std::string>{"C:\\Tools\\Velkin.html"});
    EXPECT_EQ(host.messageBoxes.size(), 1u);
}
