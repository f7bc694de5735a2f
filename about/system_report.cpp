#include "system_report.h"

#include <utility>

#include "string_catalog.h"

namespace vx {
namespace {

std::string Label(int message) {
    return StringCatalog::LoadMessage(message);
}

// A number after one blank, for the two labels that end in their colon.
std::string AfterBlank(int number) {
    std::string text(1, ' ');
    text += std::to_string(number);
    return text;
}

std::string VersionText(unsigned major, unsigned minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

// (2 ^ bitsPerPixel) ^ planes; a depth that does not fit 64 bits gives "".
std::string DisplayColors(int bitsPerPixel, int planes, const NumberFormatter& format) {
    const long long exponent = static_cast<long long>(bitsPerPixel) * planes;
    if (exponent < 0 || exponent > 63) return {};
    return FormatGroupedWhole(std::uint64_t{1} << exponent, format);
}

}  // namespace

std::string WindowsName(unsigned major, unsigned minor, unsigned build) {
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"4.0", "Windows 95 o Windows NT 4.0"},
        {"4.10", "Windows 98"},
        {"4.90", "Windows Me"},
        {"3.51", "Windows NT 3.51"},
        {"5.0", "Windows 2000"},
        {"5.1", "Windows XP"},
        {"5.2", "Windows 2003"},
        {"6.0", "Windows Vista"},
        {"6.1", "Windows 7"},
        {"6.2", "Windows 8"},
        {"6.3", "Windows 8.1"},
        {"10.0", "Windows 10"},
    };
    const std::string version = VersionText(major, minor);
    // Windows 11 still calls itself 10.0; its builds start at 22000.
    if (version == "10.0" && build >= 22000) return "Windows 11";
    for (const auto& [text, name] : kNames)
        if (text == version) return std::string(name);
    return {};
}

std::string DirectXName(std::string_view versionValue) {
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"4.02.0095", "1.0"},          {"4.03.00.1096", "2.0"},     {"4.04.0068", "3.0"},
        {"4.04.0069", "3.0"},          {"4.05.00.0155", "5.0"},     {"4.05.01.1600", "5.2"},
        {"4.05.01.1721", "5.2"},       {"4.05.01.1998", "5.2"},     {"4.06.00.0318", "6.0"},
        {"4.06.02.0436", "6.1"},       {"4.06.03.0518", "6.1a"},    {"4.07.00.0700", "7.0"},
        {"4.07.00.0716", "7.0a"},      {"4.07.01.3000", "7.1"},     {"4.08.00.0400", "8.0"},
        {"4.08.01.0881", "8.1"},       {"4.08.01.0810", "8.1"},     {"4.08.01.0901", "8.1"},
        {"4.08.02.0134", "8.2"},       {"4.09.0000.0900", "9.0"},   {"4.09.0000.0901", "9.0a"},
        {"4.09.0000.0902", "9.0b"},    {"4.09.00.0903", "9.0c"},    {"4.09.00.0904", "9.0c"},
        {"6.00.6000.16386", "10"},     {"6.00.6001.18000", "10.1"}, {"6.00.6002.18005", "10.1"},
        {"6.01.7000.7000", "11"},      {"6.01.7600.16385", "11"},   {"6.00.6002.18107", "11"},
        {"6.01.7601.17514", "11"},     {"6.02.9200.16384", "11.1"}, {"6.03.9600.16384", "11.2"},
        {"10.00.10240.16384", "12.0"},
    };
    for (const auto& [value, name] : kNames)
        if (value == versionValue) return std::string(name);
    return {};
}

std::string PowerLineText(std::uint8_t acLineStatus) {
    switch (acLineStatus) {
        case 0:
            return Label(85);  // "Offline"
        case 1:
            return Label(86);  // "Online"
        case 255:
            return Label(87);  // "Unknown"
        default:
            return {};
    }
}

// The flag byte is compared whole: combinations such as 9 (high and charging) name nothing.
std::string BatteryText(std::uint8_t batteryFlag) {
    switch (batteryFlag) {
        case 0:
        case 255:
            return Label(87);  // "Unknown"
        case 1:
            return Label(88);  // "High"
        case 2:
            return Label(89);  // "Low"
        case 4:
            return Label(90);  // "Critical"
        case 8:
            return Label(91);  // "Loading"
        case 128:
            return Label(92);  // "It has no battery"
        default:
            return {};
    }
}

std::string DriveList(const std::array<int, 26>& driveTypes, int type) {
    std::string list;
    for (std::size_t i = 0; i < driveTypes.size(); ++i) {
        if (driveTypes[i] != type) continue;
        list += static_cast<char>('A' + i);
        list += ":\\ ";
    }
    return list;
}

std::vector<std::string> ReportLines(const SystemFacts& f, const NumberFormatter& format) {
    const std::string values[] = {
        f.computerName,
        f.userName,
        f.userDomain,
        f.countryName,
        f.languageName,
        f.systemDrive.empty() ? std::string() : f.systemDrive + "\\ ",
        DriveList(f.driveTypes, kDriveRemovable),
        DriveList(f.driveTypes, kDriveFixed),
        DriveList(f.driveTypes, kDriveRemote),
        DriveList(f.driveTypes, kDriveRamDisk),
        DriveList(f.driveTypes, kDriveCdRom),
        AfterBlank(f.mouseButtons),  // label 104 has no trailing blank
        f.soundCard ? "Si" : "No",   // the same in every language
        AfterBlank(f.screenWidth) + " X" + AfterBlank(f.screenHeight),
        DisplayColors(f.bitsPerPixel, f.planes, format),
        f.os,
        WindowsName(f.versionMajor, f.versionMinor, f.buildNumber),
        VersionText(f.versionMajor, f.versionMinor),
        std::to_string(f.buildNumber),
        DirectXName(f.directXValue),
        f.motherboard,
        f.processorName,
        f.processorArchitecture,
        f.processorIdentifier,
        f.processorLevel,
        f.processorRevision,
        f.numberOfProcessors,
        PowerLineText(f.acLineStatus),
        BatteryText(f.batteryFlag),
        f.systemRoot,
        f.winDir,
        f.programFiles,
        f.userProfile,
        f.temp,
        f.tmp,
        f.path,
    };
    static_assert(std::size(values) == 36);
    std::vector<std::string> lines;
    lines.reserve(std::size(values));
    int message = 93;  // labels 93 to 128, in the order of the values
    for (const std::string& value : values) lines.push_back(Label(message++) + value);
    return lines;
}

std::vector<std::string> MemoryBoxLines(const MemoryFacts& f, const NumberFormatter& format) {
    const auto percent = PercentRounded(f.availablePhysical, f.totalPhysical);
    return {
        Label(80) + NumberInKB(f.totalPhysical, format),
        Label(81) + (percent ? std::to_string(*percent) + "% " : std::string()),
        Label(82) + NumberInKB(f.availablePhysical, format),
        Label(83) + FormatMinutes(f.millisecondsSinceStart, format) + Label(134),
    };
}

std::vector<std::string> MemoryBoxLabels() {
    return {Label(80), Label(81), Label(82), Label(83)};
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::string CopyText(std::string_view memoryBox, std::string_view report) {
    std::string text(memoryBox);
    text.append("\r\n").append(report);
    return text;
}

}  // namespace vx
