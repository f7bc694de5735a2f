// vexaglyph-hookbench: the program's keyboard hook with a stand-in main window (Haxor mode,
// active) and a stopwatch on every hook callback, typing into a separate target program (a
// window with an EDIT control), as the real program types into other applications.
//
//   vexaglyph-hookbench.exe OUTDIR [--owner-ms N] [--clip-chars N]
//                                             the hook; starts the target itself
//   vexaglyph-hookbench.exe --target OUTDIR   the target window "Vexaglyph hookbench"
//
// Keys (they pass the hook untouched):  F9  forget the samples and clear the text box;
// F11  write OUTDIR\report.txt and quit both;  F3  write OUTDIR\report-F3.txt and forget the
// samples (the text box keeps its text);  F4  open the program's about window over the hook's
// window (modal, as the program opens it);  F2  use the open about window: one action every
// 150 ms on its controls as clicks would give them (the music button twice, Copy, the four
// links that ShellExecuteEx opens);  F1  close the open about (or other) window (WM_CLOSE);
// Home, End, Page Up  open the preferences, the personal alphabet, the language window;  F6  write
// OUTDIR\keys.csv (the real key-downs since F9: "qpc,vk,consumed,ticks", qpc when the callback
// began) and have the target write OUTDIR\chars.csv (every WM_CHAR its box got since F9:
// "qpc,code"; both in the same QueryPerformanceCounter time);  F7  take the hook away behind the
// program's back, as Windows does with a late hook;  F5  make the clipboard's owner a thread of the
// hook's process that
// takes --owner-ms milliseconds (2000 unless told) to render its text ("SLOW CLIPBOARD OWNER")
// when asked;  Scroll Lock  stall the hook's thread for 3 s (a posted message whose handler sleeps,
// as a user-interface thread that hangs);  Insert  put --clip-chars characters (1,000,000 unless
// told; words "w0000001 " and so on) on the clipboard, owned by the hook's thread. F8 switches the
// stand-in main window off and on (the program's own F8). Every 100 ms the hook writes
// OUTDIR\hook-status.txt ("busy=0|1 samples=N errors=N reinstalls=N slow=0|1 late=N stalls=N
// active=0|1 injected=N afterF8=N clip=N private=N ws=N": late is LateKeyCount(), injected the
// characters typed by injection (modifiers and function keys left out) since F9, afterF8 those
// since the last real F8, clip the characters Insert put on the clipboard, private and ws the hook
// process's private bytes and working set) and the target OUTDIR\target-status.txt
// ("chars=N dumps=N") and, when it changed, OUTDIR\text.txt (UTF-8). keys.csv has two more
// columns: "late" (1 when the pipeline took the key as late: its callback came after the
// system's hook timeout) and "lag" (milliseconds from the key event's time to the callback's end);
// F6 also writes OUTDIR\events.csv, every callback since F9, real and injected ("vk,flags,late").
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "key_event.h"
#include "keyboard_hook.h"
#include "modal_window.h"
#include "about_window.h"
#include "language_window.h"
#include "personal_window.h"
#include "preferences_window.h"
#include "settings_store.h"
#include "string_catalog.h"
#include "win_util.h"

namespace {

using vx::KeyEvent;

struct Sample {
    std::uint32_t vk;
    std::uint32_t flags;
    bool consumed;
    bool busyAfter;  // output still waiting or being typed when the callback ended
    LONGLONG ticks;  // the callback's duration
    LONGLONG at;     // when it ended
    DWORD lagMs;     // from the key event's time stamp to the callback's end (GetTickCount)
    bool late;       // the pipeline counted it as late (LateKeyCount() grew)
};

constexpr UINT kReset = WM_APP + 10;
constexpr UINT kFinish = WM_APP + 11;
constexpr UINT kDump = WM_APP + 12;
constexpr UINT kTakeAway = WM_APP + 13;
constexpr UINT kSlowClipboard = WM_APP + 14;
constexpr UINT kMark = WM_APP + 15;
constexpr UINT kOpenAbout = WM_APP + 16;
constexpr UINT kUseAbout = WM_APP + 17;
constexpr UINT kCloseAbout = WM_APP + 18;
constexpr UINT kStall = WM_APP + 19;
constexpr UINT kBigClipboard = WM_APP + 20;
constexpr UINT kOpenForm = WM_APP + 21;  // wParam: 0 preferences, 1 personal, 2 language
constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT_PTR kUseAboutTimer = 2;
constexpr wchar_t kTargetTitle[] = L"Vexaglyph hookbench";

std::wstring g_outDir;
DWORD g_ownerMs = 2000;             // --owner-ms: how long the slow clipboard owner takes
std::size_t g_clipChars = 1000000;  // --clip-chars: F1's text length

void WriteFileText(const std::wstring& name, const std::string& text) {
    const std::wstring path = g_outDir + L"\\" + name;
    const std::wstring temp = path + L".tmp";
    HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
    MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

HWND MakeWindow(HINSTANCE instance, WNDPROC proc, const wchar_t* cls, const wchar_t* title,
                HWND parent) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = cls;
    RegisterClassExW(&wc);
    return CreateWindowExW(0, cls, title, parent ? 0 : WS_OVERLAPPEDWINDOW, 40, 40, 900, 600,
                           parent, nullptr, instance, nullptr);
}

int RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

// ---- The target: a window with an EDIT control -------------------------------------------------

HWND g_edit = nullptr;
int g_writtenLength = -1;
std::vector<std::pair<LONGLONG, WPARAM>> g_chars;  // the box's WM_CHARs since F9
int g_dumps = 0;

void WriteChars() {
    std::string out;
    for (const auto& [at, code] : g_chars)
        out += std::to_string(at) + "," + std::to_string(code) + "\n";
    WriteFileText(L"chars.csv", out);
    ++g_dumps;
}

DWORD g_statusAt = 0;  // when target-status.txt was last written

// `withText`: also OUTDIR\text.txt when the text changed (the timer's turn).
void WriteTargetStatus(bool withText = true) {
    const int n = GetWindowTextLengthW(g_edit);
    g_statusAt = GetTickCount();
    if (withText && n != g_writtenLength) {
        std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
        GetWindowTextW(g_edit, text.data(), n + 1);
        text.resize(static_cast<std::size_t>(n));
        WriteFileText(L"text.txt", vx::win::Narrow(text));
        g_writtenLength = n;
    }
    WriteFileText(L"target-status.txt",
                  "chars=" + std::to_string(n) + " dumps=" + std::to_string(g_dumps) + "\n");
}

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            if (g_edit) MoveWindow(g_edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_SETFOCUS:
            if (g_edit) SetFocus(g_edit);
            return 0;
        case WM_TIMER:
            WriteTargetStatus();
            return 0;
        case kReset:
            SetWindowTextW(g_edit, L"");
            g_chars.clear();
            WriteTargetStatus();
            return 0;
        case kDump:
            WriteChars();
            WriteTargetStatus();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

int RunTarget(HINSTANCE instance) {
    const HWND main =
        MakeWindow(instance, TargetProc, L"VexaglyphHookbenchTarget", kTargetTitle, nullptr);
    g_edit = CreateWindowExW(0, L"EDIT", L"",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0,
                             0, 900, 600, main, nullptr, instance, nullptr);
    if (!main || !g_edit) return 1;
    SendMessageW(g_edit, EM_SETLIMITTEXT, 0, 0);
    SendMessageW(g_edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    ShowWindow(main, SW_SHOW);
    SetFocus(g_edit);
    SetTimer(main, kStatusTimer, 100, nullptr);
    WriteTargetStatus();
    g_chars.reserve(400000);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        if (msg.message == WM_CHAR && msg.hwnd == g_edit && g_chars.size() < g_chars.capacity()) {
            LARGE_INTEGER now{};
            QueryPerformanceCounter(&now);
            g_chars.push_back({now.QuadPart, msg.wParam});
        }
        DispatchMessageW(&msg);
        // While keys pour in, the timer waits behind them: the length is written from here.
        if (GetTickCount() - g_statusAt >= 100) WriteTargetStatus(false);
    }
    return 0;
}

// ---- The hook
// ------------------------------------------------------------------------------------

std::vector<Sample> g_samples;
HWND g_hookWindow = nullptr;
std::atomic<int> g_errors = 0;
double g_tickMs = 0;
// How long each about window action held the user-interface thread (they are sent, so the
// handler runs inside the call), for the next report.
std::string g_aboutTimes;
std::uint64_t g_lateSeen = 0;  // LateKeyCount() after the previous callback
int g_stalls = 0;
std::atomic<bool> g_active = true;  // the stand-in main window's "on" box, flipped by F8
// Characters typed by injection: key-downs other than modifiers, and half the VK_PACKET events
// (Wine hands a VK_PACKET release to the hook without LLKHF_UP, so its two events are counted
// and halved). Since F9, and since the last real F8.
std::uint64_t g_injected = 0;
std::uint64_t g_afterF8 = 0;
std::size_t g_clipSet = 0;  // characters F1 put on the clipboard

HWND g_aboutOwner = nullptr;  // a visible window for the about window to stand over

// The about window reads no settings; its opener wants a store all the same.
class NoStore final : public vx::SettingsStore {
  public:
    std::optional<std::string> Read(std::string_view) override { return std::nullopt; }
    void Write(std::string_view, std::string_view) override {}
};

// The stand-in main window: mode 1, active; F8 flips the board on the keyboard thread.
class StubClient : public vx::KeyboardClient {
  public:
    StubClient() {
        vx::KeyboardSnapshot s;
        s.settings.mode = vx::TransformMode::Haxor;
        vx::win::KeyboardSettings().Publish(std::move(s));
        vx::win::KeyboardSettings().SetActive(true);
    }
    void ActivationToggled(bool active) noexcept override { g_active = active; }
    void PostError(int, const std::string&) noexcept override { ++g_errors; }
};

void Observe(const KeyEvent& e, bool consumed, LONGLONG ticks) noexcept {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const std::uint64_t late = vx::win::LateKeyCount();
    if (g_samples.size() < g_samples.capacity())
        g_samples.push_back({e.vkCode, e.flags, consumed, vx::win::IsKeyOutputBusy(), ticks,
                             now.QuadPart, GetTickCount() - e.time, late != g_lateSeen});
    g_lateSeen = late;
    const bool modifier = (e.vkCode >= VK_SHIFT && e.vkCode <= VK_MENU) ||
                          (e.vkCode >= VK_LSHIFT && e.vkCode <= VK_RMENU);
    const bool injected = (e.flags & vx::kFlagInjected) != 0;
    const bool functionKey = e.vkCode >= VK_F1 && e.vkCode <= VK_F24;  // F8 typed again
    const int halves = !injected || modifier || functionKey ? 0
                       : e.vkCode == VK_PACKET              ? 1
                       : (e.flags & vx::kFlagUp)            ? 0
                                                            : 2;
    g_injected += halves;
    g_afterF8 += halves;
    const bool realDown = (e.flags & (vx::kFlagInjected | vx::kFlagUp)) == 0;
    if (realDown && e.vkCode == VK_F8) g_afterF8 = 0;
    if (realDown && e.vkCode == VK_SCROLL) PostMessageW(g_hookWindow, kStall, 0, 0);
    if (realDown && e.vkCode == VK_INSERT) PostMessageW(g_hookWindow, kBigClipboard, 0, 0);
    if (realDown && e.vkCode == VK_F9) PostMessageW(g_hookWindow, kReset, 0, 0);
    if (realDown && e.vkCode == VK_F11) PostMessageW(g_hookWindow, kFinish, 0, 0);
    if (realDown && e.vkCode == VK_F6) PostMessageW(g_hookWindow, kDump, 0, 0);
    if (realDown && e.vkCode == VK_F7) PostMessageW(g_hookWindow, kTakeAway, 0, 0);
    if (realDown && e.vkCode == VK_F5) PostMessageW(g_hookWindow, kSlowClipboard, 0, 0);
    if (realDown && e.vkCode == VK_F3) PostMessageW(g_hookWindow, kMark, 0, 0);
    if (realDown && e.vkCode == VK_F4) PostMessageW(g_hookWindow, kOpenAbout, 0, 0);
    if (realDown && e.vkCode == VK_F2) PostMessageW(g_hookWindow, kUseAbout, 0, 0);
    if (realDown && e.vkCode == VK_F1) PostMessageW(g_hookWindow, kCloseAbout, 0, 0);
    if (realDown && e.vkCode == VK_HOME) PostMessageW(g_hookWindow, kOpenForm, 0, 0);
    if (realDown && e.vkCode == VK_END) PostMessageW(g_hookWindow, kOpenForm, 1, 0);
    if (realDown && e.vkCode == VK_PRIOR) PostMessageW(g_hookWindow, kOpenForm, 2, 0);
}

double Ms(LONGLONG ticks) {
    return static_cast<double>(ticks) * g_tickMs;
}

// Median, 99th percentile (nearest rank) and maximum, in milliseconds.
std::string Stats(std::vector<LONGLONG> ticks) {
    if (ticks.empty()) return "n=0";
    std::sort(ticks.begin(), ticks.end());
    const auto rank = [&](double p) {
        std::size_t i = static_cast<std::size_t>(p * static_cast<double>(ticks.size()) + 0.999999);
        return ticks[std::min(ticks.size(), std::max<std::size_t>(i, 1)) - 1];
    };
    const auto over = static_cast<std::size_t>(
        std::count_if(ticks.begin(), ticks.end(), [](LONGLONG t) { return Ms(t) > 1.0; }));
    char buf[200];
    snprintf(buf, sizeof buf, "n=%zu median=%.3f ms p99=%.3f ms max=%.3f ms (over 1 ms: %zu)",
             ticks.size(), Ms(rank(0.5)), Ms(rank(0.99)), Ms(ticks.back()), over);
    return buf;
}

bool IsLetter(std::uint32_t vk) {
    return vk >= 'A' && vk <= 'Z';
}

std::string Report() {
    std::string out;
    const auto real = [](const Sample& s) { return (s.flags & vx::kFlagInjected) == 0; };
    const auto realDown = [&](const Sample& s) { return real(s) && !(s.flags & vx::kFlagUp); };
    std::size_t pause = g_samples.size();
    for (std::size_t i = 0; i < g_samples.size(); ++i)
        if (realDown(g_samples[i]) && g_samples[i].vk == VK_PAUSE) {
            pause = i;
            break;
        }

    std::vector<LONGLONG> letters, all;
    for (std::size_t i = 0; i < pause; ++i) {
        all.push_back(g_samples[i].ticks);
        if (realDown(g_samples[i]) && IsLetter(g_samples[i].vk))
            letters.push_back(g_samples[i].ticks);
    }
    out += "letters (real key-down callbacks before Pause): " + Stats(letters) + "\n";
    {
        std::vector<std::pair<LONGLONG, std::size_t>> slow;
        for (std::size_t i = 0, n = 0; i < pause; ++i)
            if (realDown(g_samples[i]) && IsLetter(g_samples[i].vk))
                slow.push_back({g_samples[i].ticks, n++});
        std::sort(slow.rbegin(), slow.rend());
        out += "  slowest letters (ms, letter number):";
        for (std::size_t i = 0; i < std::min<std::size_t>(8, slow.size()); ++i) {
            char b[48];
            snprintf(b, sizeof b, " %.3f #%zu", Ms(slow[i].first), slow[i].second);
            out += b;
        }
        out += "\n";
    }
    out += "every callback before Pause (real and injected): " + Stats(all) + "\n";
    {
        std::vector<DWORD> lags;
        for (std::size_t i = 0; i < pause; ++i)
            if (realDown(g_samples[i])) lags.push_back(g_samples[i].lagMs);
        std::sort(lags.begin(), lags.end());
        const DWORD lag = lags.empty() ? 0 : lags.back();
        out += "longest wait of a real key-down from its event to the callback's end: " +
               std::to_string(lag) + " ms\n";
        if (!lags.empty())
            out += "  waits (event to callback's end): median " +
                   std::to_string(lags[lags.size() / 2]) + " ms, p99 " +
                   std::to_string(lags[std::min(lags.size() - 1, lags.size() * 99 / 100)]) +
                   " ms\n";
    }

    if (pause < g_samples.size()) {
        std::size_t lastBusy = pause;
        for (std::size_t i = pause; i < g_samples.size(); ++i)
            if (g_samples[i].busyAfter) lastBusy = i;
        std::vector<LONGLONG> during, realDuring;
        for (std::size_t i = pause; i <= lastBusy; ++i) {
            during.push_back(g_samples[i].ticks);
            if (real(g_samples[i]) && i != pause) realDuring.push_back(g_samples[i].ticks);
        }
        char buf[200];
        snprintf(buf, sizeof buf,
                 "Pause callback (queues the clipboard's output, read later): %.3f ms\n",
                 Ms(g_samples[pause].ticks));
        out += buf;
        out += "every callback while the Pause output drained: " + Stats(during) + "\n";
        out += "real keys typed while it drained: " + Stats(realDuring) + "\n";
        snprintf(buf, sizeof buf,
                 "drain time (Pause to last callback with output pending): %.0f ms\n",
                 Ms(g_samples[lastBusy].at - g_samples[pause].at));
        out += buf;
    }
    if (!g_aboutTimes.empty()) {
        out += "about window actions, time on the user-interface thread: " + g_aboutTimes + "\n";
        g_aboutTimes.clear();
    }
    out += "errors posted: " + std::to_string(g_errors.load()) + "\n";
    return out;
}

// The real key-downs since F9: when their callback began, the key, whether it was swallowed,
// and the callback's duration. The first line gives the counter's frequency.
void WriteKeys() {
    LARGE_INTEGER freq{};
    QueryPerformanceFrequency(&freq);
    std::string out = "#freq=" + std::to_string(freq.QuadPart) + "\n";
    for (const Sample& s : g_samples)
        if ((s.flags & (vx::kFlagInjected | vx::kFlagUp)) == 0)
            out += std::to_string(s.at - s.ticks) + "," + std::to_string(s.vk) + "," +
                   (s.consumed ? "1" : "0") + "," + std::to_string(s.ticks) + "," +
                   (s.late ? "1" : "0") + "," + std::to_string(s.lagMs) + "\n";
    WriteFileText(L"keys.csv", out);
    // Every callback since F9, real and injected: "vk,flags,late".
    std::string all;
    for (const Sample& s : g_samples)
        all += std::to_string(s.vk) + "," + std::to_string(s.flags) + "," + (s.late ? "1" : "0") +
               "\n";
    WriteFileText(L"events.csv", all);
}

// A clipboard owner that renders late: a thread with its own window that promises text and
// sleeps --owner-ms (2 s unless told) when asked for it.
LRESULT CALLBACK SlowOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_RENDERFORMAT && wParam == CF_UNICODETEXT) {
        Sleep(g_ownerMs);
        static const wchar_t text[] = L"slow clipboard owner";
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
        memcpy(GlobalLock(mem), text, sizeof text);
        GlobalUnlock(mem);
        SetClipboardData(CF_UNICODETEXT, mem);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::atomic<bool> g_slowOwner{false};

DWORD WINAPI RunSlowOwner(void*) {
    const HWND owner = MakeWindow(GetModuleHandleW(nullptr), SlowOwnerProc,
                                  L"VexaglyphHookbenchSlowOwner", L"", HWND_MESSAGE);
    if (owner && OpenClipboard(owner)) {
        EmptyClipboard();
        SetClipboardData(CF_UNICODETEXT, nullptr);
        CloseClipboard();
        g_slowOwner = true;
    }
    return static_cast<DWORD>(RunMessageLoop());
}

// F1: a long text on the clipboard, owned by the hook's thread and rendered at once.
void PutBigText() {
    std::wstring text;
    text.reserve(g_clipChars + 16);
    wchar_t word[16];
    for (unsigned i = 1; text.size() < g_clipChars; ++i) {
        swprintf(word, 16, L"w%07u ", i);
        text += word;
    }
    text.resize(g_clipChars);
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!mem) return;
    memcpy(GlobalLock(mem), text.c_str(), bytes);
    GlobalUnlock(mem);
    if (!OpenClipboard(g_hookWindow)) {
        GlobalFree(mem);
        return;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_UNICODETEXT, mem))
        g_clipSet = text.size();
    else
        GlobalFree(mem);
    CloseClipboard();
}

void WriteHookStatus() {
    // Windows gives the private commit in PrivateUsage; Wine leaves it at 0 and counts the
    // process's own memory in PagefileUsage.
    PROCESS_MEMORY_COUNTERS_EX mem{};
    mem.cb = sizeof mem;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&mem),
                         sizeof mem);
    const SIZE_T priv = mem.PrivateUsage ? mem.PrivateUsage : mem.PagefileUsage;
    char buf[400];
    snprintf(buf, sizeof buf,
             "busy=%d samples=%zu errors=%d reinstalls=%u slow=%d late=%llu stalls=%d active=%d "
             "injected=%llu afterF8=%llu clip=%zu private=%zu ws=%zu\n",
             vx::win::IsKeyOutputBusy() ? 1 : 0, g_samples.size(), g_errors.load(),
             vx::win::KeyboardHookReinstalls(), g_slowOwner.load() ? 1 : 0,
             static_cast<unsigned long long>(vx::win::LateKeyCount()), g_stalls,
             g_active.load() ? 1 : 0, static_cast<unsigned long long>(g_injected / 2),
             static_cast<unsigned long long>(g_afterF8 / 2), g_clipSet,
             static_cast<std::size_t>(priv), static_cast<std::size_t>(mem.WorkingSetSize));
    WriteFileText(L"hook-status.txt", buf);
}

// The about window's controls (id = 100 + place) and the notice each sends when clicked:
// cmdSound twice, cmdCopy, then imgCorreo, imgDonar, imgCC and imgWeb.
constexpr std::pair<int, WORD> kAboutActions[] = {
    {100, BN_CLICKED},  {100, BN_CLICKED},  {107, BN_CLICKED}, {101, STN_CLICKED},
    {102, STN_CLICKED}, {103, STN_CLICKED}, {105, STN_CLICKED}};
constexpr const char* kAboutActionNames[] = {
    "music", "music", "Copy", "e-mail link", "donation link", "licence link", "web link"};
std::size_t g_nextAboutAction = 0;

template <typename F>
void TimeOnUiThread(const char* name, F&& action) {
    LARGE_INTEGER start{}, end{};
    QueryPerformanceCounter(&start);
    action();
    QueryPerformanceCounter(&end);
    char buf[96];
    snprintf(buf, sizeof buf, "%s%s %.2f ms", g_aboutTimes.empty() ? "" : ", ", name,
             static_cast<double>(end.QuadPart - start.QuadPart) * g_tickMs);
    g_aboutTimes += buf;
}

void NextAboutAction(HWND hwnd) {
    const HWND about = vx::win::OpenSecondaryWindow(vx::win::SecondaryWindow::About);
    if (!about || g_nextAboutAction >= std::size(kAboutActions)) {
        KillTimer(hwnd, kUseAboutTimer);
        return;
    }
    const char* name = kAboutActionNames[g_nextAboutAction];
    const auto [id, notice] = kAboutActions[g_nextAboutAction++];
    TimeOnUiThread(name, [&] {
        SendMessageW(about, WM_COMMAND, MAKEWPARAM(id, notice),
                     reinterpret_cast<LPARAM>(GetDlgItem(about, id)));
    });
}

LRESULT CALLBACK HookWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TIMER:
            if (wParam == kUseAboutTimer)
                NextAboutAction(hwnd);
            else
                WriteHookStatus();
            return 0;
        case kUseAbout:
            g_nextAboutAction = 0;
            SetTimer(hwnd, kUseAboutTimer, 150, nullptr);
            return 0;
        case kCloseAbout:
            // The open window, whichever it is.
            for (const auto which :
                 {vx::win::SecondaryWindow::About, vx::win::SecondaryWindow::Preferences,
                  vx::win::SecondaryWindow::Personal, vx::win::SecondaryWindow::Language})
                if (const HWND open = vx::win::OpenSecondaryWindow(which))
                    TimeOnUiThread("close", [&] { SendMessageW(open, WM_CLOSE, 0, 0); });
            return 0;
        case kReset:
            g_samples.clear();
            g_injected = 0;
            if (HWND target = FindWindowW(nullptr, kTargetTitle))
                PostMessageW(target, kReset, 0, 0);
            WriteHookStatus();
            return 0;
        case kDump:
            WriteKeys();
            if (HWND target = FindWindowW(nullptr, kTargetTitle)) PostMessageW(target, kDump, 0, 0);
            return 0;
        case kTakeAway:
            vx::win::TakeKeyboardHookAway();
            return 0;
        case kStall:
            // A hung user-interface thread: the keyboard thread goes on meanwhile.
            ++g_stalls;
            WriteHookStatus();
            Sleep(3000);
            return 0;
        case kBigClipboard:
            PutBigText();
            WriteHookStatus();
            return 0;
        case kSlowClipboard:
            if (HANDLE t = CreateThread(nullptr, 0, RunSlowOwner, nullptr, 0, nullptr))
                CloseHandle(t);
            return 0;
        case kMark:
            WriteFileText(L"report-F3.txt", Report());
            g_samples.clear();
            return 0;
        case kOpenAbout:
        case kOpenForm: {
            static NoStore store;
            static vx::PersonalAlphabet personal{};
            vx::win::SecondaryWindowContext context{GetModuleHandleW(nullptr), g_aboutOwner, store,
                                                    personal, [] { return vx::PanelSnapshot{}; }};
            context.openLanguage = [context] { vx::win::OpenLanguageWindow(context); };
            if (msg == kOpenAbout)
                vx::win::OpenAboutWindow(context);
            else if (wParam == 0)
                vx::win::OpenPreferencesWindow(context);
            else if (wParam == 1)
                vx::win::OpenPersonalWindow(context);
            else
                vx::win::OpenLanguageWindow(context);
            return 0;
        }
        case kFinish:
            WriteFileText(L"report.txt", Report());
            if (HWND target = FindWindowW(nullptr, kTargetTitle))
                PostMessageW(target, WM_CLOSE, 0, 0);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

int RunHook(HINSTANCE instance) {
    LARGE_INTEGER freq{};
    QueryPerformanceFrequency(&freq);
    g_tickMs = 1000.0 / static_cast<double>(freq.QuadPart);
    // The samples' memory is touched once here, so that the process's memory readings while keys
    // pour in show the program's memory, not the bench's log filling.
    g_samples.resize(400000);
    g_samples.clear();

    g_hookWindow = MakeWindow(instance, HookWindowProc, L"VexaglyphHookbench", L"", HWND_MESSAGE);
    if (!g_hookWindow) return 1;
    vx::StringCatalog::SetLanguage(vx::kEnglish);
    g_aboutOwner = MakeWindow(instance, DefWindowProcW, L"VexaglyphHookbenchOwner",
                              L"Vexaglyph hookbench owner", nullptr);
    StubClient client;
    vx::win::SetKeyHookObserver(Observe);
    vx::win::SetOwnWindowsPassKeys(false);  // the bench types into a box of its own
    if (!vx::win::InstallKeyboardHook(instance, client)) return 2;
    SetTimer(g_hookWindow, kStatusTimer, 100, nullptr);
    WriteHookStatus();

    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --target \"" + g_outDir + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return 3;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    RunMessageLoop();
    vx::win::RemoveKeyboardHook();
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const bool target = argc > 2 && std::wstring(argv[1]) == L"--target";
    g_outDir = target ? argv[2] : (argc > 1 ? argv[1] : L".");
    for (int i = 2; !target && i + 1 < argc; i += 2) {
        const std::wstring option = argv[i];
        const unsigned long value = wcstoul(argv[i + 1], nullptr, 10);
        if (option == L"--owner-ms") g_ownerMs = static_cast<DWORD>(value);
        if (option == L"--clip-chars" && value > 0) g_clipChars = value;
    }
    LocalFree(argv);
    return target ? RunTarget(instance) : RunHook(instance);
}
