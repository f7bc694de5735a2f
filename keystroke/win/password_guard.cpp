#include "com.h"
#include "password_guard.h"

#include <oaidl.h>
#include <objbase.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "password_focus.h"
#include "win_util.h"
#include "worker_thread.h"

namespace vx::win {
namespace {

// UI Automation's client interfaces, declared up to the one method used of each (the vtable
// order of UIAutomationClient.h); the toolchain's headers do not carry them.
struct IUiaElement : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirst(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(int propertyId, VARIANT* value) = 0;

  protected:
    ~IUiaElement() = default;
};

struct IUiaAutomation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CompareElements(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND hwnd, IUiaElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement(IUiaElement** element) = 0;

  protected:
    ~IUiaAutomation() = default;
};

constexpr CLSID kClsidUiAutomation = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr IID kIidUiAutomation = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
constexpr int kUiaIsPasswordPropertyId = 30019;

using OwnedWinEventHook = Owned<HWINEVENTHOOK, &UnhookWinEvent>;

constexpr wchar_t kReplyWindowClass[] = L"VexaglyphPasswordGuard";
constexpr UINT kAnswerMessage = WM_APP + 1;
enum : LPARAM { kAnswerPlain = 0, kAnswerPassword = 1, kAnswerNoAutomation = 2 };

// Asks UI Automation about the focused element, on a thread of its own: the answer comes from
// another program, which may be slow or hung, so the user-interface thread never waits for it.
// Only the newest question is kept; the answer is posted back to `replyTo`.
// The guard is destroyed only when the program ends: the worker is then told to stop and joined
// within kStopBound. A question to a hung program may keep it inside UI Automation for seconds;
// it is then released (the thread owns what it uses) and the program's end joins it once more
// within its own bound before leaving it to the process's end (worker_thread.h).
class AutomationWorker {
  public:
    static constexpr DWORD kStopBound = 500;  // milliseconds

    explicit AutomationWorker(HWND replyTo) : shared_(std::make_shared<Shared>()) {
        shared_->replyTo = replyTo;
        thread_ = WorkerThread([s = shared_] { Run(s); });
        if (!thread_.Started()) throw std::bad_alloc();  // the guard falls back to plain
    }
    ~AutomationWorker() {
        {
            std::lock_guard lock(shared_->m);
            shared_->stop = true;
        }
        shared_->cv.notify_all();
        if (!thread_.Join(kStopBound)) thread_.Release();
    }
    AutomationWorker(const AutomationWorker&) = delete;
    AutomationWorker& operator=(const AutomationWorker&) = delete;

    void Ask(std::uint32_t question, HWND hwnd) {
        {
            std::lock_guard lock(shared_->m);
            shared_->question = question;
            shared_->hwnd = hwnd;
            shared_->pending = true;
        }
        shared_->cv.notify_all();
    }

  private:
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        bool stop = false, pending = false;
        std::uint32_t question = 0;
        HWND hwnd = nullptr;
        HWND replyTo = nullptr;
    };

    static LPARAM AskAutomation(ComRef<IUiaAutomation>& uia, HWND hwnd) {
        if (!uia && FAILED(CoCreateInstance(kClsidUiAutomation, nullptr, CLSCTX_INPROC_SERVER,
                                            kIidUiAutomation, reinterpret_cast<void**>(uia.Put()))))
            return kAnswerNoAutomation;
        if (!uia) return kAnswerNoAutomation;
        ComRef<IUiaElement> element;
        if (FAILED(uia->GetFocusedElement(element.Put())) || !element)
            if (FAILED(uia->ElementFromHandle(hwnd, element.Put())) || !element)
                return kAnswerPlain;
        Variant value;
        if (FAILED(element->GetCurrentPropertyValue(kUiaIsPasswordPropertyId, value.Put())))
            return kAnswerPlain;
        return value.IsTrue() ? kAnswerPassword : kAnswerPlain;
    }

    static void Run(const std::shared_ptr<Shared>& s) noexcept {
        const ComApartment apartment;
        ComRef<IUiaAutomation> uia;
        for (;;) {
            std::uint32_t question = 0;
            HWND hwnd = nullptr;
            {
                std::unique_lock lock(s->m);
                s->cv.wait(lock, [&] { return s->stop || s->pending; });
                if (s->stop) break;
                s->pending = false;
                question = s->question;
                hwnd = s->hwnd;
            }
            const LPARAM answer =
                apartment.Usable() ? AskAutomation(uia, hwnd) : kAnswerNoAutomation;
            PostMessageW(s->replyTo, kAnswerMessage, question, answer);
        }
    }

    std::shared_ptr<Shared> shared_;
    WorkerThread thread_;
};

PasswordGuardObserver g_observer = nullptr;

LONGLONG Now() noexcept {
    LARGE_INTEGER t{};
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

std::string ClassOf(HWND hwnd, bool real) {
    wchar_t name[256] = {};
    const UINT n = real ? RealGetWindowClassW(hwnd, name, 256)
                        : static_cast<UINT>(GetClassNameW(hwnd, name, 256));
    return Narrow(std::wstring_view(name, n));
}

}  // namespace

struct PasswordGuard::State {
    PasswordFocus focus;
    bool canAsk = true;
    LONGLONG eventAt = 0;  // QueryPerformanceCounter at the last focus event
    OwnedWindow replyWindow;
    std::unique_ptr<AutomationWorker> worker;  // started at the first question
    OwnedWinEventHook hook;                    // goes first

    void OnFocus(HWND hwnd) noexcept;
    void OnAnswer(std::uint32_t question, LPARAM answer) noexcept;
};

namespace {

// The keyboard thread reads the answer while this thread writes it.
std::atomic<PasswordGuard::State*> g_guard = nullptr;
std::mutex g_focusLock;

void CALLBACK FocusEventProc(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG, LONG, DWORD,
                             DWORD) noexcept {
    if (PasswordGuard::State* guard = g_guard.load(); event == EVENT_OBJECT_FOCUS && guard)
        guard->OnFocus(hwnd);
}

LRESULT CALLBACK ReplyWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == kAnswerMessage) {
        if (PasswordGuard::State* guard = g_guard.load())
            guard->OnAnswer(static_cast<std::uint32_t>(wp), lp);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void Observe(bool password, LONGLONG since) noexcept {
    if (g_observer) g_observer(password, Now() - since);
}

}  // namespace

// Judged at once from what the window manager knows (no message goes to the focused program); a
// question to UI Automation goes to the worker and the focus counts as a password box until the
// answer is in (PasswordFocus).
void PasswordGuard::State::OnFocus(HWND hwnd) noexcept {
    eventAt = Now();
    const std::lock_guard<std::mutex> hold(g_focusLock);
    if (!hwnd) {
        focus.Known(false);
        Observe(false, eventAt);
        return;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    FocusVerdict verdict = FocusVerdict::Plain;
    try {
        const auto style = static_cast<std::uint32_t>(GetWindowLongPtrW(hwnd, GWL_STYLE));
        verdict = JudgeFocusedWindow(ClassOf(hwnd, false), ClassOf(hwnd, true), style,
                                     pid == GetCurrentProcessId(), canAsk);
        if (verdict == FocusVerdict::Ask) {
            if (!worker) worker = std::make_unique<AutomationWorker>(replyWindow.Get());
            worker->Ask(focus.Ask(GetTickCount64()), hwnd);
            return;
        }
    } catch (...) {
        verdict = FocusVerdict::Plain;  // out of memory: the guard falls back to plain
    }
    focus.Known(verdict == FocusVerdict::Password);
    Observe(verdict == FocusVerdict::Password, eventAt);
}

void PasswordGuard::State::OnAnswer(std::uint32_t question, LPARAM answer) noexcept {
    const std::lock_guard<std::mutex> hold(g_focusLock);
    if (answer == kAnswerNoAutomation) canAsk = false;  // from now on edit controls only
    const bool wasAsking = focus.Asking();
    focus.Answer(question, answer == kAnswerPassword);
    if (wasAsking && !focus.Asking()) Observe(answer == kAnswerPassword, eventAt);
}

std::unique_ptr<PasswordGuard> PasswordGuard::Start(HINSTANCE instance, bool askAutomation) {
    if (g_guard) return nullptr;
    auto state = std::make_unique<State>();
    state->canAsk = askAutomation;
    if (!RegisterHiddenWindowClass(instance, kReplyWindowClass, ReplyWindowProc)) return nullptr;
    state->replyWindow.Reset(CreateWindowExW(0, kReplyWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                             nullptr, instance, nullptr));
    if (!state->replyWindow) return nullptr;
    state->hook.Reset(SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr,
                                      FocusEventProc, 0, 0, WINEVENT_OUTOFCONTEXT));
    if (!state->hook) return nullptr;
    // The focus may sit in a password box already.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(0, &info) && info.hwndFocus) state->OnFocus(info.hwndFocus);
    std::unique_ptr<PasswordGuard> guard(new PasswordGuard(std::move(state)));
    return guard;
}

PasswordGuard::PasswordGuard(std::unique_ptr<State> state) noexcept : state_(std::move(state)) {
    g_guard = state_.get();
}

PasswordGuard::~PasswordGuard() {
    const std::lock_guard<std::mutex> hold(g_focusLock);
    g_guard = nullptr;
}

bool IsFocusInPasswordBox() noexcept {
    const std::lock_guard<std::mutex> hold(g_focusLock);
    const PasswordGuard::State* guard = g_guard.load();
    return guard && guard->focus.InPasswordBox(GetTickCount64());
}

void SetPasswordGuardObserver(PasswordGuardObserver observer) noexcept {
    g_observer = observer;
}

}  // namespace vx::win
