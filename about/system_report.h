// The about window's two texts: the system report (36 lines) and the memory box (4 lines).
// The platform layer gathers raw values into SystemFacts / MemoryFacts; everything else (order,
// labels of the current language, the name tables, number formats) is composed here.
//
// Use from the about window:
//   at every activation   txtDatos    := JoinLines(ReportLines(GatherSystemFacts(...), fmt))
//   every second          txtDatoVari := JoinLines(MemoryBoxLines(GatherMemoryFacts(), fmt))
//   before the first tick txtDatoVari := JoinLines(MemoryBoxLabels())
//   copy                  CopyText(txtDatoVari, txtDatos)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "number_format.h"

namespace vx {

// Drive types as GetDriveType numbers them; other values belong to no drive list.
enum DriveType : int {
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveCdRom = 5,
    kDriveRamDisk = 6,
};

// Raw values for the report, as the system gives them. Texts are UTF-8; an environment
// variable that is not set is "".
struct SystemFacts {
    // Environment variables.
    std::string computerName;           // ComputerName
    std::string userName;               // UserName
    std::string userDomain;             // UserDomain
    std::string systemDrive;            // SystemDrive, e.g. "C:"
    std::string os;                     // OS
    std::string processorArchitecture;  // PROCESSOR_ARCHITECTURE
    std::string processorIdentifier;    // PROCESSOR_IDENTIFIER
    std::string processorLevel;         // PROCESSOR_LEVEL
    std::string processorRevision;      // PROCESSOR_REVISION
    std::string numberOfProcessors;     // NUMBER_OF_PROCESSORS
    std::string systemRoot;             // SystemRoot
    std::string winDir;                 // WinDir
    std::string programFiles;           // ProgramFiles
    std::string userProfile;            // UserProfile
    std::string temp;                   // Temp
    std::string tmp;                    // Tmp
    std::string path;                   // Path

    std::string countryName;   // the user's country in its own language
    std::string languageName;  // the user's language in its own language

    std::array<int, 26> driveTypes{};  // drive type of A: to Z:

    int mouseButtons = 0;
    bool soundCard = false;  // at least one wave-out device
    int screenWidth = 0;
    int screenHeight = 0;
    int bitsPerPixel = 0;  // of the about window's device context
    int planes = 0;

    unsigned versionMajor = 0;  // as the system reports it, not capped by compatibility
    unsigned versionMinor = 0;
    unsigned buildNumber = 0;

    std::string directXValue;   // HKLM\SOFTWARE\Microsoft\DirectX "Version", "" when absent
    std::string motherboard;    // "Manufacturer Product", "" until known or when unknown
    std::string processorName;  // CentralProcessor\0 ProcessorNameString

    std::uint8_t acLineStatus = 255;  // SYSTEM_POWER_STATUS fields
    std::uint8_t batteryFlag = 255;
};

// Raw values for the memory box.
struct MemoryFacts {
    std::uint64_t totalPhysical = 0;      // bytes
    std::uint64_t availablePhysical = 0;  // bytes
    std::uint64_t millisecondsSinceStart = 0;
};

// The 36 report lines, each a label of the current language followed by its value.
std::vector<std::string> ReportLines(const SystemFacts& facts, const NumberFormatter& format);

// The four memory box lines with their values, and the four labels alone.
std::vector<std::string> MemoryBoxLines(const MemoryFacts& facts, const NumberFormatter& format);
std::vector<std::string> MemoryBoxLabels();

// Lines joined by CR LF, no line break after the last.
std::string JoinLines(const std::vector<std::string>& lines);

// What the copy button puts on the clipboard: the memory box, a line break, the report.
std::string CopyText(std::string_view memoryBox, std::string_view report);

// The name tables; "" for a value they do not hold.
std::string WindowsName(unsigned major, unsigned minor, unsigned build);
std::string DirectXName(std::string_view versionValue);
std::string PowerLineText(std::uint8_t acLineStatus);  // a message of the current language
std::string BatteryText(std::uint8_t batteryFlag);     // a message of the current language

// Drive letters of one type: "C:\ E:\ " (a blank after each), "" when none.
std::string DriveList(const std::array<int, 26>& driveTypes, int type);

}  // namespace vx
