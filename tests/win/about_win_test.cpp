// The about window's data sources under Wine: the gathered facts, the report built from them,
// the locale's number formatting and the WMI query's bound. Then the window itself: its report
// arrives from its worker, the music stops however the window goes, Copy moves the focus.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_wave_out.h"
#include "modal_window.h"
#include "module_player.h"
#include "number_format.h"
#include "key_event.h"
#include "about_window.h"
#include "language_window.h"
#include "personal_window.h"
#include "preferences_window.h"
#include "settings_store.h"
#include "string_catalog.h"
#include "system_facts_win.h"
#include "system_report.h"
#include "win_util.h"
#include "window_kit.h"
#include "worker_thread.h"

namespace vx::win {
namespace {

class AboutWin : public ::testing::Test {
  protected:
    void SetUp() override { StringCatalog::SetLanguage(kEnglish); }
};

TEST_F(AboutWin, ReportFromTheSystemHasSaneValues) {
    const SystemFacts facts = GatherSystemFacts(nullptr, false);
    EXPECT_FALSE(facts.computerName.empty());
    EXPECT_FALSE(facts.userName.empty());
    EXPECT_EQ(facts.systemDrive, "C:");
    EXPECT_EQ(facts.os, "Windows_NT");
    EXPECT_FALSE(facts.path.empty());
    EXPECT_FALSE(facts.processorName.empty());
    EXPECT_FALSE(facts.languageName.empty());
    EXPECT_EQ(facts.driveTypes[2], kDriveFixed);
    EXPECT_GT(facts.mouseButtons, 0);
    EXPECT_GT(facts.screenWidth, 0);
    EXPECT_GT(facts.screenHeight, 0);
    EXPECT_GT(facts.bitsPerPixel, 0);
    EXPECT_EQ(facts.planes, 1);
    EXPECT_TRUE(facts.motherboard.empty());  // the worker's query fills it in

    const auto lines = ReportLines(facts, LocaleNumberFormatter());
    ASSERT_EQ(lines.size(), 36u);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(lines[i].rfind(StringCatalog::LoadMessage(93 + i), 0), 0u) << lines[i];
    EXPECT_EQ(lines[5], "Drive System         : C:\\ ");
    EXPECT_NE(lines[7].find("C:\\ "), std::string::npos) << lines[7];
    EXPECT_EQ(lines[12], "Sound Card           : No");
    // Wine's defaults: Windows 7 SP1, on mains power without a battery.
    EXPECT_EQ(lines[16], "Operating system     : Windows 7");
    EXPECT_EQ(lines[17], "Windows version      : 6.1");
    EXPECT_EQ(lines[18], "Compilation          : 7601");
    EXPECT_EQ(lines[27], "State Power (AC)     : Online");
    EXPECT_EQ(lines[28], "Battery Status       : It has no battery");
}

TEST_F(AboutWin, EnvironmentNamesMatchWithoutRegardToCase) {
    wchar_t saved[MAX_PATH] = {};
    const bool hadTmp = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH) > 0;
    SetEnvironmentVariableW(L"tMp", L"X:\\probe");
    EXPECT_EQ(GatherSystemFacts(nullptr, true).tmp, "X:\\probe");
    SetEnvironmentVariableW(L"TMP", nullptr);
    EXPECT_EQ(GatherSystemFacts(nullptr, true).tmp, "");
    if (hadTmp) SetEnvironmentVariableW(L"TMP", saved);
}

TEST_F(AboutWin, ReadKeyReadsTextValuesAndGivesEmptyOnAnyFailure) {
    const wchar_t* subKey = L"Software\\Vexaglyph\\AboutTest";
    const std::wstring text = L"ASUS \u00e9 Board";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, subKey, L"Name", REG_SZ, text.c_str(),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const DWORD number = 7;
    RegSetKeyValueW(HKEY_CURRENT_USER, subKey, L"Number", REG_DWORD, &number, sizeof number);

    EXPECT_EQ(ReadKey(L"HKEY_CURRENT_USER\\Software\\Vexaglyph\\AboutTest\\Name"),
              "ASUS \u00e9 Board");
    EXPECT_EQ(ReadKey(L"hkcu\\software\\vexaglyph\\abouttest\\NAME"), "ASUS \u00e9 Board");
    EXPECT_EQ(ReadKey(L"HKEY_CURRENT_USER\\Software\\Vexaglyph\\AboutTest\\Missing"), "");
    EXPECT_EQ(ReadKey(L"HKEY_CURRENT_USER\\Software\\Vexaglyph\\AboutTest\\Number"), "");
    EXPECT_EQ(ReadKey(L"HKEY_CURRENT_USER\\Software\\Vexaglyph\\NoSuchKey\\Name"), "");
    EXPECT_EQ(ReadKey(L"HKEY_NOWHERE\\Software\\Vexaglyph\\AboutTest\\Name"), "");
    EXPECT_EQ(ReadKey(L"HKEY_CURRENT_USER\\Name"), "");
    EXPECT_EQ(ReadKey(L""), "");
    RegDeleteTreeW(HKEY_CURRENT_USER, subKey);
}

TEST_F(AboutWin, LocaleNumbersUseTheUsersSeparators) {
    wchar_t decimal[8] = {}, thousands[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, thousands, 8);
    const SeparatorFormatter expected(Narrow(decimal), Narrow(thousands));
    const LocaleNumberFormatter format;
    for (const std::uint64_t ms : {0ull, 15'000ull, 74'074'020ull, 2'160'000'000ull})
        EXPECT_EQ(FormatMinutes(ms, format), FormatMinutes(ms, expected)) << ms;
    for (const std::uint64_t bytes : {1023ull, 1536ull, 1024ull * 1024 - 1, 3ull << 29})
        EXPECT_EQ(NumberInKB(bytes, format), NumberInKB(bytes, expected)) << bytes;
    EXPECT_EQ(FormatGroupedWhole(1ull << 32, format), FormatGroupedWhole(1ull << 32, expected));
}

TEST_F(AboutWin, MemoryBoxFromTheSystem) {
    const MemoryFacts facts = GatherMemoryFacts();
    EXPECT_GT(facts.totalPhysical, 0u);
    EXPECT_LE(facts.availablePhysical, facts.totalPhysical);
    EXPECT_GT(facts.millisecondsSinceStart, 0u);
    const auto lines = MemoryBoxLines(facts, LocaleNumberFormatter());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[1].ends_with("% ")) << lines[1];
    EXPECT_TRUE(lines[3].ends_with(" Minutes")) << lines[3];
}

TEST_F(AboutWin, MotherboardQueryReturnsWithinBoundedTime) {
    // A detached worker, so that a hanging query fails the test instead of blocking it.
    auto result = std::make_shared<std::promise<std::string>>();
    std::future<std::string> board = result->get_future();
    const auto start = std::chrono::steady_clock::now();
    std::thread([result] { result->set_value(QueryMotherboard()); }).detach();
    ASSERT_EQ(board.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string text = board.get();
    std::printf("motherboard \"%s\" after %lld ms\n", text.c_str(),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    if (!text.empty()) {
        EXPECT_NE(text.find(' '), std::string::npos);
    }
}

// ---- The window ------------------------------------------------------------------------------

// Its children's control ids: 100 + their place in the tab order.
constexpr int kIdCopy = 107, kIdMemoryBox = 106, kIdReport = 108;

class NoStore final : public SettingsStore {
  public:
    std::optional<std::string> Read(std::string_view) override { return std::nullopt; }
    void Write(std::string_view, std::string_view) override {}
};

// Steps run one after the other from inside the window's modal loop, on a thread timer; a step
// returns false to be run again at the next tick (polling). After about 10 s the script gives up
// and closes the window, so that a failing test still ends. The timer ticks until the window has
// gone: the modal loop looks at its window only when a message comes.
struct Script {
    std::vector<std::function<bool(HWND about)>> steps;
    std::size_t next = 0;
    ULONGLONG deadline = 0;
    bool timedOut = false;
};
Script* g_script = nullptr;

void CALLBACK RunScript(HWND, UINT, UINT_PTR, DWORD) {
    Script& s = *g_script;
    const HWND about = OpenSecondaryWindow(SecondaryWindow::About);
    if (s.next >= s.steps.size() || !about) return;
    if (GetTickCount64() > s.deadline) {
        s.timedOut = true;
        DestroyWindow(about);
        return;
    }
    if (s.steps[s.next](about)) ++s.next;
}

class AboutWindowTest : public AboutWin {
  protected:
    void SetUp() override {
        AboutWin::SetUp();
        owner_.Reset(CreateWindowExW(0, L"STATIC", L"about owner", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                     100, nullptr, nullptr, nullptr, nullptr));
        if (!owner_) GTEST_SKIP() << "no window can be created here (no display?)";
        ShowWindow(owner_.Get(), SW_SHOWNA);
    }

    // Opens the about window over the owner and runs `steps` inside it; returns when it is gone.
    void Run(std::vector<std::function<bool(HWND about)>> steps) {
        Script script{std::move(steps), 0, GetTickCount64() + 10'000, false};
        g_script = &script;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, RunScript);
        static NoStore store;
        static PersonalAlphabet personal{};
        OpenAboutWindow({GetModuleHandleW(nullptr), owner_.Get(), store, personal});
        KillTimer(nullptr, timer);
        g_script = nullptr;
        EXPECT_FALSE(script.timedOut) << "step " << script.next << " never came true";
        EXPECT_EQ(OpenSecondaryWindow(SecondaryWindow::About), nullptr);
    }

    OwnedWindow owner_;
};

// The report's facts (drives, the sound device) are gathered on the window's worker; they arrive
// and fill the report, which then says what the (fake) device count said ("Si" in every language).
TEST_F(AboutWindowTest, TheReportArrivesFromTheWorker) {
    const FakeWaveOut fake;
    std::string report;
    // The report shows at once; the worker's facts fill it in when they arrive.
    Run({[&](HWND about) {
             report = WindowText(GetDlgItem(about, kIdReport));
             return report.find("Sound Card           : Si") != std::string::npos;
         },
         [](HWND about) {
             PostMessageW(about, WM_CLOSE, 0, 0);
             return true;
         }});
    EXPECT_NE(report.find("Sound Card           : Si"), std::string::npos) << report;
}

// However the window goes, the music stops: closed, its owner destroyed, or destroyed directly.
TEST_F(AboutWindowTest, TheMusicStopsHoweverTheWindowGoes) {
    const struct {
        const char* how;
        std::function<void(HWND about, HWND owner)> end;
    } ways[] = {
        {"WM_CLOSE", [](HWND about, HWND) { PostMessageW(about, WM_CLOSE, 0, 0); }},
        {"owner destroyed", [](HWND, HWND owner) { DestroyWindow(owner); }},
        {"DestroyWindow", [](HWND about, HWND) { DestroyWindow(about); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        if (!owner_) SetUp();
        const FakeWaveOut fake;
        const HWND owner = owner_.Get();
        Run({[&](HWND) { return fake.opens == 1 && IsModulePlaying(); },
             [&](HWND about) {
                 way.end(about, owner);
                 return true;
             }});
        if (!IsWindow(owner)) owner_.Release();
        EXPECT_FALSE(IsModulePlaying());
        EXPECT_TRUE(PollUntil([&] { return fake.closes == 1; })) << "the device stayed open";
        EXPECT_EQ(fake.opens, 1);
    }
}

// Copy puts the memory box and the report on the clipboard and moves the focus to the memory box
// (WM_NEXTDLGCTL would only do that in a dialog).
TEST_F(AboutWindowTest, CopyMovesTheFocusToTheMemoryBox) {
    HWND focus = nullptr, box = nullptr;
    Run({[&](HWND about) {
             // The button takes the focus when pressed, as it would under a click.
             SendMessageW(GetDlgItem(about, kIdCopy), BM_CLICK, 0, 0);
             return true;
         },
         [&](HWND about) {
             focus = GetFocus();
             box = GetDlgItem(about, kIdMemoryBox);
             PostMessageW(about, WM_CLOSE, 0, 0);
             return true;
         }});
    EXPECT_EQ(focus, box);
}

// Every worker the window started (its own, the player's, the motherboard's) ends, and the
// program's end finds none left.
TEST_F(AboutWindowTest, ItsWorkersEnd) {
    const FakeWaveOut fake;
    Run({[&](HWND about) {
        if (fake.opens != 1) return false;
        PostMessageW(about, WM_CLOSE, 0, 0);
        return true;
    }});
    EXPECT_EQ(JoinReleasedWorkers(30'000), 0u);
}

}  // namespace
}  // namespace vx::win
