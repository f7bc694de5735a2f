// The about window's texts: the system report, the memory box, their tables and number formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "number_format.h"
#include "string_catalog.h"
#include "system_report.h"

namespace vx {
namespace {

// Each unit step in the size cases below is a power of this 1024.
constexpr std::uint64_t kKB = 1024;

// The first argument is the decimal separator and the second the grouping separator, as the
// expected strings show: English "1,234.57", Spanish "1.234,57".
const SeparatorFormatter kEnglishNumbers(".", ",");
const SeparatorFormatter kSpanishNumbers(",", ".");

// SetLanguage is global state that another test may leave changed, so English is set both before
// and after each fixture test.
class AboutText : public ::testing::Test {
  protected:
    void SetUp() override { StringCatalog::SetLanguage(kEnglish); }
    void TearDown() override { StringCatalog::SetLanguage(kEnglish); }
};

// Below 1024 the value prints as bytes. The KB cases keep one decimal and the MB cases two,
// rounding ties to even, and trailing zeros and the point are then dropped. A value just under a
// unit boundary rounds to "1024" in the lower unit instead of moving up. From 2^40 bytes on, the
// result is empty.
TEST(NumberInKB, UnitsRoundingAndShortestForm) {
    struct Case {
        std::uint64_t bytes;
        const char* english;
        const char* spanish;
    };
    const Case cases[] = {
        {0, "0 bytes", "0 bytes"},
        {1023, "1023 bytes", "1023 bytes"},
        {kKB, "1 KB", "1 KB"},
        {1536, "1.5 KB", "1,5 KB"},
        {1280, "1.2 KB", "1,2 KB"},             // 1.25: tie goes to the even neighbour
        {1792, "1.8 KB", "1,8 KB"},             // 1.75
        {kKB * kKB - 1, "1024 KB", "1024 KB"},  // 1023.999 to one decimal, no grouping
        {kKB * kKB, "1 MB", "1 MB"},
        {1179648, "1.12 MB", "1,12 MB"},  // 1.125
        {1441792, "1.38 MB", "1,38 MB"},  // 1.375
        {kKB * kKB * 1536 / 1024 + 10, "1.5 MB", "1,5 MB"},
        {8 * kKB * kKB * kKB, "8 GB", "8 GB"},
        {kKB * kKB * kKB * kKB - 1, "1024 GB", "1024 GB"},
        {kKB * kKB * kKB * kKB, "", ""},
        {UINT64_MAX, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberInKB(c.bytes, kEnglishNumbers), c.english) << c.bytes;
        EXPECT_EQ(NumberInKB(c.bytes, kSpanishNumbers), c.spanish) << c.bytes;
    }
}

// Milliseconds divided by 60000 give minutes, printed with two decimals and grouping. Example:
// 74,074,020 ms is 1234.567 minutes, shown as "1,234.57". A whole part of zero prints nothing
// before the decimal separator. Here a tie rounds half up (300 ms is 0.005 minutes, giving ".01"),
// unlike the ties to even in NumberInKB.
TEST(NumberPictures, MinutesHaveGroupingTwoDecimalsAndNoLeadingZero) {
    struct Case {
        std::uint64_t milliseconds;
        const char* english;
        const char* spanish;
    };
    const Case cases[] = {
        {0, ".00", ",00"},
        {15'000, ".25", ",25"},
        {30'000, ".50", ",50"},
        {60'000, "1.00", "1,00"},
        {74'074'020, "1,234.57", "1.234,57"},                  // 1234.567 minutes
        {25ull * 24 * 3600 * 1000, "36,000.00", "36.000,00"},  // 25 days
        {50ull * 24 * 3600 * 1000, "72,000.00", "72.000,00"},  // past 2^32 ms
        {1'234'567'890'123, "20,576,131.50", "20.576.131,50"},
        {299, ".00", ",00"},  // 0.00498 minutes
        {300, ".01", ",01"},  // 0.005: half up
    };
    // Each case is checked with both formatters, so the separators are the only difference between
    // the two expected strings.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatMinutes(c.milliseconds, kEnglishNumbers), c.english) << c.milliseconds;
        EXPECT_EQ(FormatMinutes(c.milliseconds, kSpanishNumbers), c.spanish) << c.milliseconds;
    }
}

// The grouping separator goes in every three digits counted from the right. Zero yields an empty
// string, not "0".
TEST(NumberPictures, GroupedWholeNumbers) {
    EXPECT_EQ(FormatGroupedWhole(std::uint64_t{1} << 32, kEnglishNumbers), "4,294,967,296");
    EXPECT_EQ(FormatGroupedWhole(std::uint64_t{1} << 24, kSpanishNumbers), "16.777.216");
    EXPECT_EQ(FormatGroupedWhole(256, kEnglishNumbers), "256");
    EXPECT_EQ(FormatGroupedWhole(1000, kEnglishNumbers), "1,000");
    EXPECT_EQ(FormatGroupedWhole(0, kEnglishNumbers), "");
}

// 455/1000 is 45.5 and rounds to the even 46, while 44.5 rounds to 44. A whole of zero gives no
// value at all. In the last case, part times 100 does not fit in 64 bits, yet the expected 50 is
// the true rounded ratio.
TEST(NumberPictures, PercentRoundsTiesToEven) {
    struct Case {
        std::uint64_t part, whole;
        std::optional<std::uint64_t> percent;
    };
    const Case cases[] = {
        {455, 1000, 46},
        {445, 1000, 44},
        {1, 3, 33},
        {2, 3, 67},
        {0, 5, 0},
        {5, 5, 100},
        {1, 0, std::nullopt},
        {UINT64_MAX / 2, UINT64_MAX, 50},  // no overflow near the 64-bit limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentRounded(c.part, c.whole), c.percent) << c.part << " / " << c.whole;
}

// For 10.0 the build decides the name: below 22000 gives Windows 10, 22000 and up gives Windows
// 11. Minor is compared as a number, so 4.1 does not match the 4.10 entry. Any pair not in the
// table gives an empty name.
TEST(ReportTables, WindowsNames) {
    struct Case {
        unsigned major, minor, build;
        const char* name;
    };
    const Case cases[] = {
        {4, 0, 1381, "Windows 95 o Windows NT 4.0"},
        {4, 10, 2222, "Windows 98"},
        {4, 90, 3000, "Windows Me"},
        {3, 51, 1057, "Windows NT 3.51"},
        {5, 0, 2195, "Windows 2000"},
        {5, 1, 2600, "Windows XP"},
        {5, 2, 3790, "Windows 2003"},
        {6, 0, 6002, "Windows Vista"},
        {6, 1, 7601, "Windows 7"},
        {6, 2, 9200, "Windows 8"},
        {6, 3, 9600, "Windows 8.1"},
        {10, 0, 19045, "Windows 10"},
        {10, 0, 21999, "Windows 10"},
        {10, 0, 22000, "Windows 11"},
        {10, 0, 26100, "Windows 11"},
        {4, 1, 0, ""},  // "4.1" is not "4.10"
        {6, 4, 9841, ""},
        {11, 0, 30000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowsName(c.major, c.minor, c.build), c.name)
            << c.major << "." << c.minor << " build " << c.build;
}

// The whole string is looked up as is. A trailing blank, "0" in place of "00", or an unlisted
// build gives an empty name. Two different values both map to "9.0c".
TEST(ReportTables, DirectXNamesAreComparedExactly) {
    const std::pair<const char*, const char*> cases[] = {
        {"4.02.0095", "1.0"},
        {"4.04.0069", "3.0"},
        {"4.05.01.1998", "5.2"},
        {"4.06.03.0518", "6.1a"},
        {"4.08.01.0810", "8.1"},
        {"4.09.0000.0900", "9.0"},
        {"4.09.0000.0902", "9.0b"},
        {"4.09.00.0903", "9.0c"},
        {"4.09.00.0904", "9.0c"},
        {"6.00.6002.18107", "11"},
        {"6.03.9600.16384", "11.2"},
        {"10.00.10240.16384", "12.0"},
        {"", ""},
        {"4.09.00.0904 ", ""},
        {"4.09.0.0904", ""},
        {"4.09.00.0905", ""},
    };
    for (const auto& [value, name] : cases) EXPECT_EQ(DirectXName(value), name) << value;
}

// Battery names exist only for the listed flag values. Combined bits such as 9 (1 and 8), 3 and
// 129 give empty text rather than joined names, as do power statuses 2 and 254.
TEST_F(AboutText, PowerAndBatteryTables) {
    const std::pair<int, const char*> power[] = {
        {0, "Offline"}, {1, "Online"}, {255, "Unknown"}, {2, ""}, {254, ""}};
    for (const auto& [status, text] : power)
        EXPECT_EQ(PowerLineText(static_cast<std::uint8_t>(status)), text) << status;
    const std::pair<int, const char*> battery[] = {
        {0, "Unknown"},   {1, "High"},    {2, "Low"},
        {4, "Critical"},  {8, "Loading"}, {128, "It has no battery"},
        {255, "Unknown"}, {9, ""},        {3, ""},
        {129, ""},        {64, ""}};
    for (const auto& [flag, text] : battery)
        EXPECT_EQ(BatteryText(static_cast<std::uint8_t>(flag)), text) << flag;
}

TEST(ReportTables, DriveListsWalkTheLettersInOrder) {
    std::array<int, 26> types{};  // 0: unknown
    types[2] = kDriveFixed;       // C
    types[4] = kDriveFixed;       // E
    types[3] = kDriveCdRom;       // D
    types[25] = kDriveRemote;     // Z
    types[0] = 1;                 // A: no root directory
    EXPECT_EQ(DriveList(types, kDriveFixed), "C:\\ E:\\ ");
    EXPECT_EQ(DriveList(types, kDriveCdRom), "D:\\ ");
    EXPECT_EQ(DriveList(types, kDriveRemote), "Z:\\ ");
    EXPECT_EQ(DriveList(types, kDriveRemovable), "");
    EXPECT_EQ(DriveList(types, kDriveRamDisk), "");
}

// Most fields are copied straight into one report line. The drive types, version numbers, DirectX
// value, colour depth and power fields go through the tables and formats tested above.
SystemFacts SampleFacts() {
    SystemFacts f;
    f.computerName = "DESK";
    f.userName = "ana";
    f.userDomain = "HOME";
    f.systemDrive = "C:";
    f.os = "Windows_NT";
    f.processorArchitecture = "AMD64";
    f.processorIdentifier = "Intel64 Family 6 Model 158 Stepping 10, GenuineIntel";
    f.processorLevel = "6";
    f.processorRevision = "9e0a";
    f.numberOfProcessors = "8";
    f.systemRoot = "C:\\Windows";
    f.winDir = "C:\\Windows";
    f.programFiles = "C:\\Program Files";
    f.userProfile = "C:\\Users\\ana";
    f.temp = "C:\\Users\\ana\\AppData\\Local\\Temp";
    // An empty value prints the label alone, as the TMP Folder line below shows.
    f.tmp = "";  // not set
    f.path = "C:\\Windows\\system32;C:\\Windows";
    f.countryName = "España";
    f.languageName = "español";
    f.driveTypes[2] = kDriveFixed;
    f.driveTypes[4] = kDriveFixed;
    f.driveTypes[3] = kDriveCdRom;
    f.driveTypes[6] = kDriveRemovable;
    f.mouseButtons = 3;
    f.soundCard = false;
    f.screenWidth = 1920;
    f.screenHeight = 1080;
    f.bitsPerPixel = 32;
    f.planes = 1;
    f.versionMajor = 6;
    f.versionMinor = 1;
    f.buildNumber = 7601;
    f.directXValue = "4.09.00.0904";
    f.motherboard = "ASUSTeK COMPUTER INC. PRIME B450M-A";
    f.processorName = "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz";
    // 255 maps to "Unknown" and 9 to empty text, so the report shows both kinds of table result.
    f.acLineStatus = 255;
    f.batteryFlag = 9;
    return f;
}

TEST_F(AboutText, ReportLinesInOrderWithEnglishLabels) {
    const std::vector<std::string> expected = {
        "Computer Name        : DESK",
        "Username             : ana",
        "User Domain          : HOME",
        "Location             : España",
        "Language             : español",
        "Drive System         : C:\\ ",
        "Removable Disks      : G:\\ ",
        "Hard Drives          : C:\\ E:\\ ",
        "Network Drives       : ",
        "RAMS Discs           : ",
        "Cd-Roms              : D:\\ ",
        "Buttons in the Mouse : 3",
        "Sound Card           : No",
        "Resolution           : 1920 X 1080",
        "Display Colors       : 4,294,967,296",
        "Platform             : Windows_NT",
        "Operating system     : Windows 7",
        "Windows version      : 6.1",
        "Compilation          : 7601",
        "DirectX Version      : 9.0c",
        "Motherboard          : ASUSTeK COMPUTER INC. PRIME B450M-A",
        "Processor            : Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz",
        "Processor Architect  : AMD64",
        "ID Processor         : Intel64 Family 6 Model 158 Stepping 10, GenuineIntel",
        "Processor Level      : 6",
        "Rev. Processor       : 9e0a",
        "No. of Processors    : 8",
        "State Power (AC)     : Unknown",
        "Battery Status       : ",
        "Root Folder          : C:\\Windows",
        "Windows folder       : C:\\Windows",
        "Program Files        : C:\\Program Files",
        "Profile Folder       : C:\\Users\\ana",
        "Temporary Folder     : C:\\Users\\ana\\AppData\\Local\\Temp",
        "TMP Folder           : ",
        "Default Paths        : C:\\Windows\\system32;C:\\Windows",
    };
    EXPECT_EQ(ReportLines(SampleFacts(), kEnglishNumbers), expected);
}

// The Spanish formatter changes only the grouping in the colour count. The labels and "Si" still
// come from the English catalog set in SetUp.
TEST_F(AboutText, ReportValuesThatDependOnTheFacts) {
    SystemFacts f = SampleFacts();
    f.versionMajor = 10;
    f.versionMinor = 0;
    f.buildNumber = 22000;
    f.soundCard = true;
    f.systemDrive = "";  // not set: the label stands alone
    f.motherboard = "";  // WMI not reachable or not yet answered
    f.bitsPerPixel = 8;
    f.planes = 2;
    f.directXValue = "4.09.00.0905";
    const auto lines = ReportLines(f, kSpanishNumbers);
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[5], "Drive System         : ");
    EXPECT_EQ(lines[12], "Sound Card           : Si");
    // 8 bits per pixel times 2 planes gives 2^16 = 65536 colours, grouped with "." by the Spanish
    // formatter.
    EXPECT_EQ(lines[14], "Display Colors       : 65.536");
    EXPECT_EQ(lines[16], "Operating system     : Windows 11");
    EXPECT_EQ(lines[17], "Windows version      : 10.0");
    EXPECT_EQ(lines[18], "Compilation          : 22000");
    EXPECT_EQ(lines[19], "DirectX Version      : ");
    EXPECT_EQ(lines[20], "Motherboard          : ");
}

// Line i starts with message 93+i, so the 36 labels are messages 93 through 128 in report order.
TEST_F(AboutText, ReportUsesTheCurrentLanguagesLabels) {
    StringCatalog::SetLanguage(6);  // Spanish
    const auto lines = ReportLines(SampleFacts(), kSpanishNumbers);
    ASSERT_EQ(lines.size(), 36u);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(lines[i].rfind(StringCatalog::LoadMessage(93 + i), 0), 0u) << "line " << i + 1;
    EXPECT_EQ(lines[12], StringCatalog::LoadMessage(105) + "No");  // the same in every language
    // Power status 255 shows message 87 from the current catalog after label 120, so the table
    // text is translated too.
    EXPECT_EQ(lines[27], StringCatalog::LoadMessage(120) + StringCatalog::LoadMessage(87));
}

// Fields in order: total memory, available memory, uptime in ms. Free is 3.5 GB of 8 GB, which is
// 43.75% and rounds to 44. 30,000 ms is half a minute, shown as ".50". The percent value carries a
// trailing blank.
TEST_F(AboutText, MemoryBox) {
    const MemoryFacts facts{8 * kKB * kKB * kKB, 3 * kKB * kKB * kKB + 512 * kKB * kKB, 30'000};
    const std::vector<std::string> expected = {
        "Total Phys. Memory   : 8 GB",
        "Perc. Free Memory    : 44% ",  // 43.75
        "Available Phys. Mem. : 3.5 GB",
        "PC Time On           : .50 Minutes",
    };
    EXPECT_EQ(MemoryBoxLines(facts, kEnglishNumbers), expected);

    // 455 of 1000 is 45.5, a tie that rounds to the even 46. 25 days of uptime is 36,000 minutes,
    // grouped the Spanish way.
    const MemoryFacts longRun{1000, 455, 25ull * 24 * 3600 * 1000};
    const auto lines = MemoryBoxLines(longRun, kSpanishNumbers);
    EXPECT_EQ(lines[1], "Perc. Free Memory    : 46% ");
    EXPECT_EQ(lines[3], "PC Time On           : 36.000,00 Minutes");

    // With total memory zero no percentage exists, so the line holds only its label, matching
    // PercentRounded's empty result for a zero whole.
    EXPECT_EQ(MemoryBoxLines(MemoryFacts{}, kEnglishNumbers)[1], "Perc. Free Memory    : ");
}

// JoinLines puts "\r\n" between lines but not after the last one. CopyText joins the memory text
// and the report text with one more "\r\n".
TEST_F(AboutText, MemoryBoxLabelsAloneAndTheCopyText) {
    EXPECT_EQ(JoinLines(MemoryBoxLabels()),
              "Total Phys. Memory   : \r\nPerc. Free Memory    : \r\n"
              "Available Phys. Mem. : \r\nPC Time On           : ");
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(JoinLines({"a"}), "a");
    EXPECT_EQ(CopyText("m1\r\nm2", "r1\r\nr2"), "m1\r\nm2\r\nr1\r\nr2");
}

}  // namespace
}  // namespace vx
