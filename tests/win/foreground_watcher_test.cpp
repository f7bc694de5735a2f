// The watch on the window in front: a change of the foreground window reaches the watching
// window as its message (from the system's report, or from the watch's own asking where the
// system reports nothing, as under Wine), and a window's program is named by its executable.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "foreground_watcher.h"
#include "main_window_rules.h"
#include "process_integrity.h"
#include "program_list.h"
#include "program_list_check.h"
#include "win_util.h"

namespace vx::win {
namespace {

constexpr UINT kChanged = WM_APP + 50;

OwnedWindow MakeWindow(const wchar_t* title, int left) {
    return OwnedWindow(CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, left,
                                       40, 200, 120, nullptr, nullptr, nullptr, nullptr));
}

// Runs the thread's messages until `window` is sent kChanged (true) or `seconds` pass.
bool ToldWithin(HWND window, double seconds) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    while (GetTickCount64() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == window && msg.message == kChanged) return true;
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return false;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

TEST(ForegroundWatcher, ANewWindowInFrontIsToldAndItsProgramNamed) {
    OwnedWindow watching = MakeWindow(L"watching", 40);
    OwnedWindow other = MakeWindow(L"other", 300);
    if (!watching || !other) GTEST_SKIP() << "no window can be created here (no display?)";
    SetForegroundWindow(watching.Get());

    ForegroundWatcher watcher;
    ASSERT_TRUE(watcher.Start(watching.Get(), kChanged));
    watcher.SetNeeded(true);
    ForegroundWatcher second;
    EXPECT_FALSE(second.Start(watching.Get(), kChanged)) << "one watcher at a time";

    // Each change of the window in front is told, in both directions (a loaded machine may take
    // seconds to deliver).
    for (HWND front : {other.Get(), watching.Get(), other.Get()}) {
        SetForegroundWindow(front);
        EXPECT_TRUE(ToldWithin(watching.Get(), 30)) << "no word of the change";
        EXPECT_EQ(GetForegroundWindow(), front);
    }

    const std::string program = Lower(ProgramOfWindow(other.Get()));
    EXPECT_TRUE(program.ends_with("\\vx_win_tests.exe")) << program;
    EXPECT_EQ(ProgramOfWindow(nullptr), "");
    watcher.Stop();
    EXPECT_FALSE(watcher.Watching());
    EXPECT_TRUE(second.Start(watching.Get(), kChanged)) << "free again once stopped";
}

// What the system names as a console window's program. Windows' documentation is silent on it:
// Windows Terminal's window is WindowsTerminal.exe's own, and the classic console is reported as
// the shell by some versions and as conhost.exe by others; under Wine it is conhost.exe (checked
// here). The never-retype rule counts a listed console host for every console window.
TEST(ForegroundWatcher, AConsoleWindowBelongsToItsHostUnderWine) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring command = L"cmd.exe /k title VxConsoleProbe";
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &si, &pi))
        GTEST_SKIP() << "no cmd.exe here";
    const OwnedHandle process(pi.hProcess), thread(pi.hThread);
    HWND console = nullptr;
    for (int i = 0; i < 300 && !console; ++i) {
        console = FindWindowW(nullptr, L"VxConsoleProbe");
        if (!console) Sleep(50);
    }
    if (!console) {
        TerminateProcess(pi.hProcess, 0);
        GTEST_SKIP() << "the console shows no window (no display?)";
    }
    const std::string program = Lower(ProgramOfWindow(console));
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    EXPECT_TRUE(program.ends_with("\\conhost.exe")) << program;
    EXPECT_FALSE(ProgramNeverRetyped(ParseProgramList("cmd.exe"), program))
        << "Wine names the shell's window after the shell";
    EXPECT_TRUE(ProgramNeverRetyped(ParseProgramList("cmd.exe; conhost.exe"), program));
    EXPECT_TRUE(ProgramNeverRetyped(ParseProgramList("WindowsTerminal.exe"), program));
}

}  // namespace
}  // namespace vx::win

namespace vx::win {
namespace {

// The query a program of normal rights may make of any process, asked of this one: a level is
// read, and it is one of the mandatory labels' (untrusted 0 up to protected 0x5000).
TEST(ProcessIntegrity, TheProgramsOwnLevelIsReadAndNoProcessHasNone) {
    const std::optional<std::uint32_t> own = ProcessIntegrityLevel(GetCurrentProcessId());
    ASSERT_TRUE(own.has_value());
    EXPECT_LE(*own, 0x5000u);
    EXPECT_EQ(own, ProcessIntegrityLevel(GetCurrentProcessId()));
    EXPECT_FALSE(ProcessIntegrityLevel(0).has_value());
    EXPECT_FALSE(WindowIntegrityLevel(nullptr).has_value());
    // A window of this process has this process's level: never out of reach of itself.
    const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowIntegrityLevel(window), own);
    EXPECT_FALSE(OutOfHooksReach(own, WindowIntegrityLevel(window)));
    DestroyWindow(window);
}

}  // namespace
}  // namespace vx::win
