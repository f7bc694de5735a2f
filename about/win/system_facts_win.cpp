/*
 * Collects the facts the about report shows on Windows: environment variables, locale names, drive
 * types, screen metrics, the version RtlGetVersion reports, registry text, power state and memory.
 * It also formats numbers the user's way. Each small helper turns one system call into a string
 * that is empty when the call fails, so a missing value leaves its field empty instead of ending
 * the gathering. LocaleNumberFormatter reads separators, grouping and negative order once, when
 * constructed. Format then hands these to GetNumberFormatEx on each call.
 */
#include "system_facts_win.h"

#include <array>
#include <string>

#include "app_error.h"
#include "registry.h"
#include "win_util.h"

namespace vx::win {
namespace {

// An environment variable ("" when not set); Windows matches the name without regard to case.
std::string Environment(const wchar_t* name) {
    std::wstring value;
    // Asked with no buffer, the call returns the size needed including the NUL. It returns 0 when
    // the variable is not set, which skips the loop and yields "".
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    while (size > 0) {
        value.resize(size);
        const DWORD written = GetEnvironmentVariableW(name, value.data(), size);
        // On success the call returns the length without the NUL, so it is below size. A result of
        // size or more is the new size needed, because the value grew between the two calls.
        if (written < size) {
            value.resize(written);
            return Narrow(value);
        }
        size = written;  // it grew in between: try again with the new size
    }
    return {};
}

// GetLocaleInfoEx for the user's locale: the text without its NUL, "" when none.
std::wstring LocaleText(LCTYPE type) {
    wchar_t buffer[256];
    const int count = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 256);
    // count includes the terminating NUL, hence count - 1. It is 0 on failure, including text
    // longer than the 256-character buffer.
    return count > 0 ? std::wstring(buffer, static_cast<std::size_t>(count - 1)) : std::wstring();
}

std::string GetInfo(LCTYPE type) {
    return Narrow(LocaleText(type));
}

// The version as the system has it: RtlGetVersion is not capped by the compatibility shims
// that hold GetVersion at 6.2 for programs without the matching manifest entries.
RTL_OSVERSIONINFOW SystemVersion() noexcept {
    RTL_OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    using RtlGetVersionFn = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
    // If ntdll or the export cannot be found, info stays zeroed and the version reads 0.0.0.
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        const FARPROC proc = GetProcAddress(ntdll, "RtlGetVersion");
        if (proc != nullptr)
            reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(proc))(&info);
    }
    return info;
}

HKEY RootKey(std::wstring_view name) noexcept {
    static const std::pair<std::wstring_view, HKEY> kRoots[] = {
        {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {L"HKLM", HKEY_LOCAL_MACHINE},
        {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {L"HKCU", HKEY_CURRENT_USER},
        {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {L"HKCR", HKEY_CLASSES_ROOT},
        {L"HKEY_USERS", HKEY_USERS},
        {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    };
    // CompareStringOrdinal with TRUE ignores case, so "hklm" matches too. HKEY_USERS and
    // HKEY_CURRENT_CONFIG are accepted only spelled out.
    for (const auto& [text, key] : kRoots)
        if (CompareStringOrdinal(text.data(), static_cast<int>(text.size()), name.data(),
                                 static_cast<int>(name.size()), TRUE) == CSTR_EQUAL)
            return key;
    return nullptr;
}

}  // namespace

std::string ReadKey(std::wstring_view path) {
    const auto firstSlash = path.find(L'\\');
    const auto lastSlash = path.rfind(L'\\');
    // The path needs two different backslashes, one ending the root and one before the value name.
    // "HKLM\Value" has only one and gives "".
    if (firstSlash == std::wstring_view::npos || lastSlash == firstSlash) return {};
    const HKEY root = RootKey(path.substr(0, firstSlash));
    if (root == nullptr) return {};
    // For "HKLM\SOFTWARE\X\Y" the root is "HKLM", the key is everything between the first and last
    // backslash ("SOFTWARE\X"), and the value is "Y".
    const std::wstring subKey(path.substr(firstSlash + 1, lastSlash - firstSlash - 1));
    const std::wstring valueName(path.substr(lastSlash + 1));

    const auto text = ReadRegistryText(root, subKey, valueName);
    return text ? Narrow(*text) : std::string();
}

SystemFacts GatherSystemFacts(HWND window, bool soundCard) {
    SystemFacts f;
    f.computerName = Environment(L"ComputerName");
    f.userName = Environment(L"UserName");
    f.userDomain = Environment(L"UserDomain");
    f.systemDrive = Environment(L"SystemDrive");
    f.os = Environment(L"OS");
    f.processorArchitecture = Environment(L"PROCESSOR_ARCHITECTURE");
    f.processorIdentifier = Environment(L"PROCESSOR_IDENTIFIER");
    f.processorLevel = Environment(L"PROCESSOR_LEVEL");
    f.processorRevision = Environment(L"PROCESSOR_REVISION");
    f.numberOfProcessors = Environment(L"NUMBER_OF_PROCESSORS");
    f.systemRoot = Environment(L"SystemRoot");
    f.winDir = Environment(L"WinDir");
    f.programFiles = Environment(L"ProgramFiles");
    f.userProfile = Environment(L"UserProfile");
    f.temp = Environment(L"Temp");
    f.tmp = Environment(L"Tmp");
    f.path = Environment(L"Path");

    f.countryName = GetInfo(LOCALE_SNATIVECOUNTRYNAME);
    f.languageName = GetInfo(LOCALE_SNATIVELANGUAGENAME);

    // Entry i holds GetDriveTypeW's number for drive letter 'A' + i; i = 2 asks about "C:\".
    for (std::size_t i = 0; i < f.driveTypes.size(); ++i) {
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', L'\0'};
        f.driveTypes[i] = static_cast<int>(GetDriveTypeW(root));
    }

    f.mouseButtons = GetSystemMetrics(SM_CMOUSEBUTTONS);
    f.soundCard = soundCard;
    f.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    f.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    {
        // The device context lives only in this block, so it is released straight after use. If it
        // cannot be had, bitsPerPixel and planes keep their defaults.
        const WindowDC dc(window);
        if (dc.Get() != nullptr) {
            f.bitsPerPixel = GetDeviceCaps(dc.Get(), BITSPIXEL);
            f.planes = GetDeviceCaps(dc.Get(), PLANES);
        }
    }

    const RTL_OSVERSIONINFOW version = SystemVersion();
    f.versionMajor = version.dwMajorVersion;
    f.versionMinor = version.dwMinorVersion;
    f.buildNumber = version.dwBuildNumber;

    f.directXValue = ReadKey(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\DirectX\\Version");
    f.processorName = ReadKey(
        L"HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\"
        L"Processornamestring");

    SYSTEM_POWER_STATUS power{};
    // When the call fails, acLineStatus and batteryFlag keep their defaults.
    if (GetSystemPowerStatus(&power)) {
        f.acLineStatus = power.ACLineStatus;
        f.batteryFlag = power.BatteryFlag;
    }
    return f;
}

MemoryFacts GatherMemoryFacts() noexcept {
    MemoryFacts f;
    MEMORYSTATUSEX status{};
    // dwLength must be set before the call.
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        f.totalPhysical = status.ullTotalPhys;
        f.availablePhysical = status.ullAvailPhys;
    }
    f.millisecondsSinceStart = GetTickCount64();
    return f;
}

LocaleNumberFormatter::LocaleNumberFormatter()
    : decimal_(LocaleText(LOCALE_SDECIMAL)), thousands_(LocaleText(LOCALE_STHOUSAND)) {
    // NUMBERFMT spells the grouping "3;0" as 3, "3;2;0" as 32 and "3" (repeat nothing) as 30.
    const std::wstring grouping = LocaleText(LOCALE_SGROUPING);
    if (!grouping.empty()) {
        UINT value = 0;
        // Digits are run together and semicolons skipped. For "3;2;0" that gives 320, which ends
        // in ";0" and becomes 32. For "3" it gives 3, which becomes 30. An empty grouping keeps
        // the default 3.
        for (const wchar_t c : grouping)
            if (c >= L'0' && c <= L'9') value = value * 10 + static_cast<UINT>(c - L'0');
        const bool endsInZero = grouping.size() >= 2 && grouping.ends_with(L";0");
        grouping_ = endsInZero ? value / 10 : value * 10;
    }
    DWORD order = 0;
    // With LOCALE_RETURN_NUMBER the answer is a DWORD written into the buffer, so the buffer is
    // the DWORD itself, measured in wchar_t units. On failure the default order 1 stays.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_INEGNUMBER | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<wchar_t*>(&order), sizeof order / sizeof(wchar_t)) > 0)
        negativeOrder_ = order;
    // Only the decimal separator gets a fallback; an empty thousands separator is used as it is.
    if (decimal_.empty()) decimal_ = L".";
}

std::string LocaleNumberFormatter::Format(std::string_view plain, const NumberShape& shape) const {
    // Copies are made on each call, so the const members are never written through the pointers in
    // NUMBERFMTW.
    std::wstring decimal = decimal_;  // NUMBERFMTW wants writable separators
    std::wstring thousands = thousands_;
    NUMBERFMTW format{};
    format.NumDigits = static_cast<UINT>(shape.fractionDigits);
    format.LeadingZero = shape.leadingZero ? 1 : 0;
    // A Grouping of 0 tells GetNumberFormatEx not to group digits at all.
    format.Grouping = shape.grouped ? grouping_ : 0;
    format.lpDecimalSep = decimal.data();
    format.lpThousandSep = thousands.data();
    format.NegativeOrder = negativeOrder_;
    const std::wstring value = Widen(plain);
    // The result must fit in 128 characters with its NUL. A longer one makes the call return 0,
    // which leads to the throw below.
    std::array<wchar_t, 128> buffer{};
    const int count = GetNumberFormatEx(LOCALE_NAME_USER_DEFAULT, 0, value.c_str(), &format,
                                        buffer.data(), static_cast<int>(buffer.size()));
    if (count <= 0)
        throw AppError(kErrUnexpected,
                       "The number " + std::string(plain) + " could not be formatted.");
    // count includes the NUL, which is left out.
    return Narrow(std::wstring_view(buffer.data(), static_cast<std::size_t>(count - 1)));
}

}  // namespace vx::win
