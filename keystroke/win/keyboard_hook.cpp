#include "keyboard_hook.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "app_error.h"
#include "clipboard_worker.h"
#include "hook_watchdog_host.h"
#include "password_guard.h"
#include "registry.h"
#include "win_util.h"

namespace vx::win {
namespace {

constexpr wchar_t kOutputWindowClass[] = L"VexaglyphKeyOutput";
constexpr UINT kDrainMessage = WM_APP + 1;
constexpr UINT kClipboardMessage = WM_APP + 2;
constexpr UINT kReinstallMessage = WM_APP + 3;  // from the watchdog
constexpr UINT kStopOutputMessage = WM_APP + 4;
constexpr UINT kTakeAwayMessage = WM_APP + 5;  // test seam
constexpr UINT kQuitMessage = WM_APP + 6;
constexpr UINT kEventsHiddenMessage = WM_APP + 7;  // wParam: the ModifierReset
constexpr UINT_PTR kDrainTimer = 1;
constexpr UINT_PTR kClipboardTimer = 3;  // while a clipboard read is under way
constexpr UINT_PTR kRetryTimer = 4;      // a refused send is tried again
// How long the program's end waits for the keyboard thread.
constexpr DWORD kStopWaitMs = 1000;

std::atomic<bool> g_excludedFocus = false;  // set by the windows' thread
std::atomic<bool> g_ownWindowsPass = true;
// From the moment a chunk is let go until every record of it has come back through the hook
// (the system has given it to a window): the queue's state, published after each piece of the
// keyboard thread's work, and raised early by a chunk about to go.
std::atomic<bool> g_sending = false;
// Output paused by the windows' thread while it takes the foreground (counted: pauses may nest).
std::atomic<int> g_outputPauses = 0;
std::uint64_t g_clicks = 0;  // mouse buttons pressed (keyboard thread only)

// Counts the mouse buttons pressed, for the Backspace that takes back a retyped key: a click may
// have moved the caret. Moves pass at once.
LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if (code == HC_ACTION && wParam != WM_MOUSEMOVE && wParam != WM_MOUSEWHEEL &&
        wParam != WM_MOUSEHWHEEL) {
        switch (wParam) {
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_XBUTTONDOWN:
                ++g_clicks;
                break;
            default:
                break;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

INPUT ToInput(const KeyRecord& r) noexcept {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = r.vk;
    in.ki.wScan = r.scan;
    if (r.flags & kRecordUnicode) in.ki.dwFlags |= KEYEVENTF_UNICODE;
    if (r.flags & kRecordUp) in.ki.dwFlags |= KEYEVENTF_KEYUP;
    if (r.flags & kRecordExtended) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    in.ki.dwExtraInfo = static_cast<ULONG_PTR>(r.extra);
    return in;
}

bool RunsUnderWine() noexcept {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// How long the system waits for a hook callback before it lets the key pass without it. Wine
// waits 2 s whatever the registry says. Windows takes LowLevelHooksTimeout (milliseconds; 300
// when it is not set, at most 1000 since Windows 10 1709).
std::uint32_t SystemHookTimeout() noexcept {
    if (RunsUnderWine()) return 2000;
    std::uint32_t timeout = 300;
    try {
        const RegistryValue value =
            RegistryKey(HKEY_CURRENT_USER, L"Control Panel\\Desktop").Read(L"LowLevelHooksTimeout");
        if (const auto number = RegistryDword(value); number && *number > 0)
            timeout = *number;
        else if (const auto text = RegistryText(value); text && _wtoi(text->c_str()) > 0)
            timeout = static_cast<std::uint32_t>(_wtoi(text->c_str()));
    } catch (const std::exception&) {
        // No memory for the value: the system's default.
    }
    return std::min<std::uint32_t>(timeout, 1000);
}

// The system as the keyboard thread sees it. Every call returns at once.
HookWatchdogHost* WatchdogNow() noexcept;

class SystemKeyPlatform final : public KeyPlatform {
  public:
    SystemKeyPlatform(HWND window, ClipboardWorker& clipboard) noexcept
        : window_(window), clipboard_(clipboard), underWine_(RunsUnderWine()) {}

    std::size_t Send(std::span<const KeyRecord> records, std::uint32_t& error) override {
        std::vector<INPUT> inputs = ToInputs(records);
        // Raw input reports the keys we send too: the watchdog knows them for ours.
        if (HookWatchdogHost* watchdog = WatchdogNow())
            for (const KeyRecord& r : records)
                if (!r.Unicode()) watchdog->OursSent(r.vk, r.Up());
        const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        if (sent != inputs.size()) error = GetLastError();
        return sent;
    }
    // New output starts at once with a posted message. A posted message comes before this
    // thread's timers, so between chunks the next one goes on a timer when one of those waits.
    void Wake(bool afterChunk) override {
        if (afterChunk && HIWORD(GetQueueStatus(QS_TIMER)) != 0 &&
            SetTimer(window_, kDrainTimer, USER_TIMER_MINIMUM, nullptr))
            return;
        if (!PostMessageW(window_, kDrainMessage, 0, 0))
            throw AppError(kErrKeyboardOutput, "The keystroke output could not be scheduled.");
    }
    void WakeAfter(std::uint32_t ms) override { SetTimer(window_, kRetryTimer, ms, nullptr); }
    std::uint32_t Now() override { return GetTickCount(); }
    bool ReturnsInsideSend() const noexcept override { return underWine_; }
    bool AddsCtrlToInjectedAltGr() override { return !underWine_; }
    KeyLayout& Layout() override { return layout_; }
    bool IsKeyDown(std::uint32_t vk) override { return GetAsyncKeyState(static_cast<int>(vk)) < 0; }
    // The asynchronous state changes only after every hook let the event pass.
    std::optional<bool> KeyDownAfterHooks(std::uint32_t vk) override { return IsKeyDown(vk); }
    void RequestClipboard(std::uint64_t ticket) override { clipboard_.Request(ticket); }
    std::string ToUpper(std::string_view text) override {
        return Narrow(UpperCaseWide(Widen(text)));
    }
    bool FocusInPasswordBox() override { return IsFocusInPasswordBox(); }
    bool FocusInExcludedProgram() override { return g_excludedFocus.load(); }
    TakeBackContext TakeBackWhere() override {
        return {reinterpret_cast<std::uintptr_t>(GetForegroundWindow()), g_clicks};
    }
    // The mouse hook lives on this thread while the chain of retyped keys is kept (the Backspace
    // preference, or a code mode).
    void WatchClicks(bool on) override {
        if (on == static_cast<bool>(mouseHook_)) return;
        if (on)
            mouseHook_.Reset(
                SetWindowsHookExW(WH_MOUSE_LL, MouseHookProc, GetModuleHandleW(nullptr), 0));
        else
            mouseHook_.Reset();
    }
    // The flag goes up before the pause is read, and the windows' thread raises the pause before
    // it reads the flag: either no chunk goes, or that thread sees it going and waits.
    bool HoldOutput() override {
        const bool wasSending = g_sending.exchange(true);
        const bool hold = g_outputPauses.load() > 0 || FocusInOwnWindow();
        if (hold) g_sending = wasSending;
        return hold;
    }
    bool FocusInOwnWindow() override {
        if (!g_ownWindowsPass.load()) return false;
        const HWND front = GetForegroundWindow();
        DWORD pid = 0;
        if (front) GetWindowThreadProcessId(front, &pid);
        return pid == GetCurrentProcessId();
    }

  private:
    HWND window_;
    ClipboardWorker& clipboard_;
    SystemKeyLayout layout_;
    bool underWine_;  // Wine hands our records back inside the send and adds no AltGr Ctrl
    OwnedHook mouseHook_;
};

struct KeyboardThread;

// Everything the keyboard thread owns, made and destroyed on that thread. The hook goes first when
// this is destroyed (members are destroyed in reverse order).
struct KeyboardState {
    KeyboardThread* thread = nullptr;  // what the other threads see; outlives this thread
    HINSTANCE instance = nullptr;
    KeyboardClient* client = nullptr;
    OwnedWindow outputWindow;  // drain messages, clipboard answers, the watchdog's requests
    std::unique_ptr<ClipboardWorker> clipboard;
    std::unique_ptr<SystemKeyPlatform> platform;
    std::unique_ptr<KeyPipeline> pipeline;
    OwnedHook hook;
};

// What the other threads may touch.
struct KeyboardThread {
    HINSTANCE instance = nullptr;
    KeyboardClient* client = nullptr;
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    HANDLE ready = nullptr;
    std::atomic<bool> hooked{false};
    std::atomic<HWND> outputWindow{nullptr};
    std::atomic<bool> busy{false};
    std::atomic<std::uint64_t> lateKeys{0};
    std::atomic<unsigned> reinstalls{0};
    std::unique_ptr<HookWatchdogHost> watchdogOwned;
    std::atomic<HookWatchdogHost*> watchdog{nullptr};
};

SettingsBoard g_board;
// Touched by the windows' thread only (installed, removed; a keyboard thread that does not end in
// time keeps its KeyboardThread, which it reaches through its own state, never through this).
std::unique_ptr<KeyboardThread> g_thread;

HookWatchdogHost* WatchdogNow() noexcept {
    return g_thread ? g_thread->watchdog.load() : nullptr;
}
// The keyboard thread's message window while it runs, for posts from any thread.
std::atomic<HWND> g_postWindow{nullptr};
KeyboardState* g_state = nullptr;  // the keyboard thread's own, only read on that thread
std::atomic<KeyHookObserver> g_observer = nullptr;

void Publish(KeyboardThread& t, const KeyboardState& s) noexcept {
    t.busy.store(s.pipeline->Output().Busy(), std::memory_order_release);
    g_sending = s.pipeline->Output().InFlight();
    t.lateKeys.store(s.pipeline->LateKeys(), std::memory_order_release);
}

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    KeyboardState* state = g_state;
    if (code == HC_ACTION && state && state->pipeline) {
        const KeyHookObserver observer = g_observer.load();
        LARGE_INTEGER start{};
        if (observer) QueryPerformanceCounter(&start);
        const auto* raw = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        if (HookWatchdogHost* watchdog = state->thread->watchdog.load())
            watchdog->HookSawKey(raw->vkCode, (raw->flags & LLKHF_UP) != 0);
        KeyEvent event{raw->vkCode, raw->scanCode, raw->flags, raw->time,
                       static_cast<std::uintptr_t>(raw->dwExtraInfo)};
        event.systemKey = wParam == WM_SYSKEYDOWN || wParam == WM_SYSKEYUP;
        const bool consumed = state->pipeline->OnKeyEvent(event);
        Publish(*state->thread, *state);
        if (observer) {
            LARGE_INTEGER end{};
            QueryPerformanceCounter(&end);
            observer(event, consumed, end.QuadPart - start.QuadPart);
        }
        if (consumed) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

HHOOK SetHook(HINSTANCE instance) noexcept {
    return SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHookProc, instance, 0);
}

// The new hook goes in before the old handle is let go: should the old hook still be alive, no
// key slips through between the two.
void ReinstallHook(KeyboardThread& t, KeyboardState& s) noexcept {
    const HHOOK fresh = SetHook(s.instance);
    const DWORD error = fresh ? 0 : GetLastError();
    if (fresh) {
        s.hook.Reset(fresh);
        ++t.reinstalls;
        s.pipeline->HookReinstalled();
    }
    HookWatchdogHost* watchdog = t.watchdog.load();
    if (watchdog && watchdog->Reinstalled(fresh != nullptr))
        s.client->PostError(kErrKeyboardHook,
                            "The keyboard hook could not be installed again (error " +
                                std::to_string(error) + ").");
}

LRESULT CALLBACK OutputWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    KeyboardState* s = g_state;
    if (!s || !s->pipeline) return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_TIMER && (wParam == kDrainTimer || wParam == kRetryTimer)) {
        KillTimer(hwnd, wParam);
        msg = kDrainMessage;
    }
    switch (msg) {
        case kDrainMessage:
            s->pipeline->DrainOutput();
            return 0;
        case WM_TIMER:
        case kClipboardMessage:
            if (msg == WM_TIMER && wParam != kClipboardTimer) break;
            try {
                for (ClipboardAnswer& a : s->clipboard->Collect(msg == WM_TIMER)) {
                    ClipboardReply reply;
                    reply.ticket = a.ticket;
                    reply.ok = a.ok;
                    if (a.ok) reply.text = Narrow(a.text);
                    reply.number = a.number;
                    reply.description = std::move(a.description);
                    s->pipeline->ClipboardAnswered(reply);
                }
            } catch (...) {
                s->client->PostError(kErrClipboard, "The clipboard's answer was lost.");
            }
            return 0;
        case kReinstallMessage:
            ReinstallHook(*s->thread, *s);
            return 0;
        case kStopOutputMessage:
            s->pipeline->StopOutput();
            return 0;
        case kEventsHiddenMessage:
            s->pipeline->KeyEventsHidden(static_cast<ModifierReset>(wParam));
            return 0;
        case kTakeAwayMessage:
            if (s->hook) UnhookWindowsHookEx(s->hook.Get());
            return 0;
        case kQuitMessage:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The keyboard thread: makes its state, installs the hook, says whether that worked, and runs
// its loop until told to end. Every message it handles is a piece of work of its own for the
// pipeline's heartbeat; hook callbacks come while it waits for messages.
DWORD WINAPI KeyboardMain(void* arg) noexcept {
    KeyboardThread& t = *static_cast<KeyboardThread*>(arg);
    auto state = std::make_unique<KeyboardState>();
    try {
        state->thread = &t;
        state->instance = t.instance;
        state->client = t.client;
        if (RegisterHiddenWindowClass(t.instance, kOutputWindowClass, OutputWindowProc))
            state->outputWindow.Reset(CreateWindowExW(0, kOutputWindowClass, L"", 0, 0, 0, 0, 0,
                                                      HWND_MESSAGE, nullptr, t.instance, nullptr));
        if (state->outputWindow) {
            const HWND window = state->outputWindow.Get();
            state->clipboard =
                std::make_unique<ClipboardWorker>(window, kClipboardMessage, kClipboardTimer);
            state->platform = std::make_unique<SystemKeyPlatform>(window, *state->clipboard);
            state->pipeline = std::make_unique<KeyPipeline>(*state->platform, *t.client, g_board,
                                                            SystemHookTimeout());
            g_state = state.get();
            state->hook.Reset(SetHook(t.instance));
        }
    } catch (...) {
        state->hook.Reset();
    }
    if (!state->hook) {
        g_state = nullptr;
        SetEvent(t.ready);
        return 1;
    }
    t.outputWindow.store(state->outputWindow.Get());
    g_postWindow.store(state->outputWindow.Get());
    t.hooked.store(true);
    state->pipeline->HookInstalled();
    SetEvent(t.ready);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        state->pipeline->WorkBegins();
        DispatchMessageW(&msg);
        state->pipeline->WorkEnds();
        Publish(t, *state);
    }
    // The delivery check's key is left down between checks; it goes up with the program.
    if (GetAsyncKeyState(DeliveryCheck::kCheckVk) < 0) {
        INPUT up{};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = DeliveryCheck::kCheckVk;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(1, &up, sizeof up);
    }
    state->hook.Reset();
    t.hooked.store(false);
    t.outputWindow.store(nullptr);
    g_postWindow.store(nullptr);
    g_state = nullptr;
    state.reset();
    return 0;
}

}  // namespace

std::vector<INPUT> ToInputs(std::span<const KeyRecord> records) {
    std::vector<INPUT> inputs;
    inputs.reserve(records.size());
    for (const KeyRecord& r : records) inputs.push_back(ToInput(r));
    return inputs;
}

// The layout of the window the keys go to: the foreground window's thread's.
namespace {

HKL FocusedLayout() noexcept {
    const HWND front = GetForegroundWindow();
    return GetKeyboardLayout(front ? GetWindowThreadProcessId(front, nullptr) : 0);
}

}  // namespace

std::uint16_t SystemKeyLayout::ScanCodeOf(std::uint16_t vk) {
    return static_cast<std::uint16_t>(MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, FocusedLayout()));
}

std::optional<CharKey> SystemKeyLayout::KeyForChar(char16_t unit) {
    const HKL layout = FocusedLayout();
    const SHORT scan = VkKeyScanExW(static_cast<WCHAR>(unit), layout);
    if (scan == -1) return std::nullopt;
    CharKey key{LOBYTE(scan), static_cast<std::uint8_t>(HIBYTE(scan))};
    // The top bit of the key's character marks a dead key.
    key.dead = (MapVirtualKeyExW(key.vk, MAPVK_VK_TO_CHAR, layout) & 0x80000000u) != 0;
    key.capsAffects = IsCharAlphaW(static_cast<WCHAR>(unit)) != FALSE;
    return key;
}

bool SystemKeyLayout::CapsLockOn() {
    return (GetKeyState(VK_CAPITAL) & 1) != 0;
}

SettingsBoard& KeyboardSettings() noexcept {
    return g_board;
}

bool InstallKeyboardHook(HINSTANCE instance, KeyboardClient& client) {
    if (g_thread) return true;  // installed once
    auto t = std::make_unique<KeyboardThread>();
    t->instance = instance;
    t->client = &client;
    t->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!t->ready) return false;
    g_thread = std::move(t);
    KeyboardThread& kt = *g_thread;
    kt.thread = CreateThread(nullptr, 0, KeyboardMain, &kt, 0, &kt.threadId);
    if (kt.thread) WaitForSingleObject(kt.ready, INFINITE);
    if (!kt.thread || !kt.hooked.load()) {
        if (kt.thread) {
            WaitForSingleObject(kt.thread, kStopWaitMs);
            CloseHandle(kt.thread);
        }
        CloseHandle(kt.ready);
        g_thread.reset();  // no message and no retry: the program runs on untransformed
        return false;
    }
    // The watchdog's raw input never runs on the keyboard thread: under Wine it held the first
    // key after a pause past the system's wait.
    const HWND output = kt.outputWindow.load();
    kt.watchdogOwned = HookWatchdogHost::Start(
        instance, [output] { PostMessageW(output, kReinstallMessage, 0, 0); });
    kt.watchdog.store(kt.watchdogOwned.get());
    return true;
}

bool IsKeyboardHooked() noexcept {
    return g_thread != nullptr;
}

// The keyboard thread is told to end and waited for (the hook goes with it), then the watchdog,
// whose requests it took. A thread that does not end in time is left to the process's end with
// what it uses.
void RemoveKeyboardHook() noexcept {
    if (!g_thread) return;
    KeyboardThread& t = *g_thread;
    if (const HWND window = t.outputWindow.load()) PostMessageW(window, kQuitMessage, 0, 0);
    const bool ended = WaitForSingleObject(t.thread, kStopWaitMs) == WAIT_OBJECT_0;
    CloseHandle(t.thread);
    CloseHandle(t.ready);
    if (ended) {
        t.watchdog.store(nullptr);
        t.watchdogOwned.reset();
        g_thread.reset();
    } else {
        static_cast<void>(g_thread.release());
    }
}

void StopKeyOutput() noexcept {
    if (!g_thread) return;
    if (const HWND window = g_thread->outputWindow.load())
        PostMessageW(window, kStopOutputMessage, 0, 0);
}

std::uint64_t LateKeyCount() noexcept {
    return g_thread ? g_thread->lateKeys.load() : 0;
}

// Done by the keyboard thread before this returns: keys sent afterwards find the hook gone.
void TakeKeyboardHookAway() noexcept {
    if (!g_thread) return;
    if (const HWND window = g_thread->outputWindow.load())
        SendMessageTimeoutW(window, kTakeAwayMessage, 0, 0, SMTO_NORMAL, 2000, nullptr);
}

unsigned KeyboardHookReinstalls() noexcept {
    return g_thread ? g_thread->reinstalls.load() : 0;
}

void SetKeyHookObserver(KeyHookObserver observer) noexcept {
    g_observer = observer;
}

bool IsKeyOutputBusy() noexcept {
    return g_thread && g_thread->busy.load();
}

KeyOutputPause::KeyOutputPause() noexcept {
    ++g_outputPauses;
    for (int i = 0; i < 100 && g_sending.load(); ++i) Sleep(5);
}

KeyOutputPause::~KeyOutputPause() {
    --g_outputPauses;
}

void KeyEventsMayBeHidden(ModifierReset why) noexcept {
    if (const HWND window = g_postWindow.load())
        PostMessageW(window, kEventsHiddenMessage, static_cast<WPARAM>(why), 0);
}

namespace {

// The integrity level of a process's token (its mandatory label's last sub-authority).
std::optional<DWORD> IntegrityOf(HANDLE process, bool& denied) noexcept {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) {
        denied = GetLastError() == ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    const OwnedHandle token(raw);
    alignas(TOKEN_MANDATORY_LABEL) BYTE buffer[128];
    DWORD size = 0;
    if (!GetTokenInformation(token.Get(), TokenIntegrityLevel, buffer, sizeof buffer, &size))
        return std::nullopt;
    const PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count == 0) return std::nullopt;
    return *GetSidSubAuthority(sid, count - 1u);
}

// Windows sends a low-level hook no key while a window of a higher integrity level has the focus
// (User Interface Privilege Isolation). A process whose token we may not even read is taken for
// one; one we cannot tell about is not.
bool HookCannotSee(HWND front) noexcept {
    DWORD pid = 0;
    if (!front || !GetWindowThreadProcessId(front, &pid) || pid == GetCurrentProcessId())
        return false;
    const OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    bool denied = false;
    const std::optional<DWORD> theirs = IntegrityOf(process.Get(), denied);
    if (!theirs) return denied;
    bool ownDenied = false;
    const std::optional<DWORD> ours = IntegrityOf(GetCurrentProcess(), ownDenied);
    return ours && *theirs > *ours;
}

bool g_frontHidden = false;  // windows' thread only

}  // namespace

void ForegroundMovedTo(HWND front) noexcept {
    const bool hidden = HookCannotSee(front);
    if (ForegroundHidesKeys(g_frontHidden, hidden))
        KeyEventsMayBeHidden(ModifierReset::ForegroundUnseen);
    g_frontHidden = hidden;
}

void SetOwnWindowsPassKeys(bool pass) noexcept {
    g_ownWindowsPass = pass;
}

void SetFocusInExcludedProgram(bool excluded) noexcept {
    g_excludedFocus = excluded;
}

DWORD KeyboardThreadId() noexcept {
    return g_thread ? g_thread->threadId : 0;
}

}  // namespace vx::win
