#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "settings/default_sound.h"

namespace {

struct SwitchCase {
    const char* name;
    const char* commandLine;
    bool help;
    bool minimized;
};

class Switches : public testing::TestWithParam<SwitchCase> {};

TEST_P(Switches, AreFoundAsSubstringsOfTheNormalizedLine) {
    const SwitchCase& c = GetParam();
    const std::string normalized = NormalizeCommandLine(c.commandLine);
    EXPECT_EQ(HasSwitch(normalized, kSwitchHelp), c.help) << normalized;
    EXPECT_EQ(HasSwitch(normalized, kSwitchMinimized), c.minimized) << normalized;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Switches,
    testing::Values(
        SwitchCase{"None", "C:\\Tools\\Velkin.exe", false, false},
        SwitchCase{"Help", "C:\\Tools\\Velkin.exe /?", true, false},
        SwitchCase{"HelpWithDash", "\"C:\\Tools\\Velkin.exe\" -?", true, false},
        SwitchCase{"UpperCaseMinimized", "C:\\Tools\\Velkin.exe /M", false, true},
        SwitchCase{"DashMinimized", "C:\\Tools\\Velkin.exe -m", false, true},
        SwitchCase{"Both", "C:\\Tools\\Velkin.exe /m /?", true, true},
        SwitchCase{"BothWithDashes", "C:\\Tools\\Velkin.exe -? -m", true, true},
        SwitchCase{"LongWord", "C:\\Tools\\Velkin.exe /minimize", false, true},
        SwitchCase{"DashInsideAnotherSwitch", "C:\\Tools\\Velkin.exe /x-m", false, true},
        SwitchCase{"SpaceBetween", "C:\\Tools\\Velkin.exe / m", false, false},
        // A dash switch before another argument that has a slash.
        SwitchCase{"DashBeforeASlash", "C:\\Tools\\Velkin.exe -m /x", false, true},
        // The program's own path is never searched.
        SwitchCase{"DashInFolderName", "C:\\Users\\jean-marc\\Velkin.exe", false, false},
        SwitchCase{"DashInQuotedFolder", "\"C:\\Velkin-main\\Velkin.exe\"", false, false},
        SwitchCase{"QuestionMarkInPath", "\"C:\\Why-?\\Velkin.exe\" x", false, false},
        SwitchCase{"FolderStartingWithM", "/home/ana/Music/velkin", false, false},
        SwitchCase{"LinuxFileName", "\"Velkin\" -m", false, true}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

struct SplitCase {
    const char* commandLine;
    const char* arguments;
};

class ProgramPath : public testing::TestWithParam<SplitCase> {};

TEST_P(ProgramPath, EndsWhereWindowsEndsIt) {
    EXPECT_EQ(ArgumentsAfterProgram(GetParam().commandLine), GetParam().arguments)
        << GetParam().commandLine;
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ProgramPath,
                         testing::Values(
                             // Unquoted: at the first space or tab.
                             SplitCase{"C:\\Users\\jean-marc\\Velkin.exe", ""},
                             SplitCase{"C:\\Users\\jean-marc\\Velkin.exe /m", "/m"},
                             SplitCase{"C:\\Users\\jean-marc\\Velkin.exe\t-M", "-M"},
                             SplitCase{"Velkin.exe  \t /m  -?", "/m  -?"},
                             SplitCase{"C:\\a\"b\\Velkin.exe -m", "-m"},
                             // Quoted: at the next quote, spaces and all, and nothing more.
                             SplitCase{"\"C:\\Program Files\\jean-marc\\Velkin.exe\"", ""},
                             SplitCase{"\"C:\\Program Files\\jean-marc\\Velkin.exe\" -m", "-m"},
                             SplitCase{"\"C:\\Tools\\Velkin.exe\"/m", "/m"},
                             SplitCase{"\"C:\\Tools\\Velkin\".exe -m", ".exe -m"},
                             SplitCase{"\"\" -m", "-m"},
                             // A quote never closed: all of it is the path.
                             SplitCase{"\"C:\\jean-marc\\Velkin.exe -m", ""},
                             // No path at all.
                             SplitCase{"", ""}, SplitCase{" /m", "/m"}));

TEST(NormalizeCommandLineTest, KeepsTheArgumentsLowerCased) {
    EXPECT_EQ(NormalizeCommandLine("\"C:\\Program Files\\Velkin.exe\" /M -X"), "/m /x");
    EXPECT_EQ(NormalizeCommandLine("C:\\Velkin.EXE -M Ab"), "/m ab");
    EXPECT_EQ(NormalizeCommandLine(""), "");
}

TEST(NormalizeCommandLineTest, LowerCasesOnlyAsciiLetters) {
    // "/ÄM" in UTF-8: the two bytes of the umlaut stay as they are.
    EXPECT_EQ(NormalizeCommandLine("x /\xC3\x84M"), "/\xC3\x84m");
    EXPECT_EQ(AsciiLowerCase("AZaz@[`{\xC0\xDF"), "azaz@[`{\xC0\xDF");
}

TEST(NormalizeCommandLineTest, ReplacesDashesAfterTheGivenLowerCasing) {
    // A code-page conversion that produces a dash still has it turned into "/".
    const LowerCaseFunction toDash = [](std::string_view text) {
        return std::string(text.size(), '-');
    };
    EXPECT_EQ(NormalizeCommandLine("x /AB", toDash), "///");
}

struct NameCase {
    const char* path;
    const char* expected;
};

class ApplicationName : public testing::TestWithParam<NameCase> {};

TEST_P(ApplicationName, DropsFolderAndExtension) {
    EXPECT_EQ(ApplicationNameFromPath(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, ApplicationName,
                         testing::Values(NameCase{"C:\\Tools\\Velkin.exe", "Velkin"},
                                         NameCase{"/usr/lib/velkin/Velkin", "Velkin"},
                                         NameCase{"Renamed.EXE", "Renamed"},
                                         NameCase{"C:\\my.tools\\Velkin", "Velkin"},
                                         NameCase{"C:/mixed\\dir/Tool.exe", "Tool"},
                                         NameCase{"/opt/a.b.exe", "a.b"},
                                         // A leading dot is part of the name.
                                         NameCase{"/home/ana/.velkin", ".velkin"}));

struct SoundCase {
    const char* executable;
    char separator;
    const char* expected;
};

class DefaultSound : public testing::TestWithParam<SoundCase> {};

TEST_P(DefaultSound, LiesBesideTheExecutable) {
    const SoundCase& c = GetParam();
    EXPECT_EQ(DefaultSoundPath(c.executable, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DefaultSound,
    testing::Values(SoundCase{"D:\\Tools\\Velkin.exe", '\\', "D:\\Tools\\alarm.wav"},
                    SoundCase{"C:\\Velkin.exe", '\\', "C:\\alarm.wav"},
                    SoundCase{"/opt/velkin/bin/velkin", '/', "/opt/velkin/bin/alarm.wav"},
                    // Only the given separator counts.
                    SoundCase{"D:\\Tools/sub\\Velkin.exe", '\\', "D:\\Tools/sub\\alarm.wav"},
                    SoundCase{"velkin", '/', "alarm.wav"}));

TEST(HelpTextTest, ListsBothSwitches) {
    EXPECT_EQ(BuildHelpText("Velkin", "1.0.0.1"),
              "The following switches can be used with \"Velkin Version 1.0.0.1\"\r\n\r\n"
              "/m \t Minimizes the program to the System Tray on startup.\r\n"
              "/? \t Display the command line help dialog box (this dialog)");
}

TEST(HelpTextTest, LeavesMissingStringsEmpty) {
    EXPECT_EQ(BuildHelpText("", ""),
              "The following switches can be used with \" Version \"\r\n\r\n"
              "/m \t Minimizes the program to the System Tray on startup.\r\n"
              "/? \t Display the command line help dialog box (this dialog)");
}

}  // namespace
