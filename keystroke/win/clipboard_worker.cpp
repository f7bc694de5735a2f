#include "clipboard_worker.h"

#include <deque>
#include <mutex>

#include "app_error.h"
#include "clipboard.h"
#include "worker_thread.h"

namespace vx::win {

// What the worker thread and the window share. The thread holds a reference of its own, so a
// thread still stuck in another program's rendering when the worker goes never touches freed
// memory.
struct ClipboardWorker::Shared {
    std::mutex mutex;
    std::deque<std::uint64_t> requests;
    std::vector<ClipboardAnswer> answers;
    std::uint64_t reading = 0;  // the ticket being read, 0 when none
    bool readingGivenUp = false;
    bool stop = false;
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HWND window = nullptr;
    UINT message = 0;
    ~Shared() {
        if (wake) CloseHandle(wake);
    }
};

namespace {

ClipboardAnswer ReadAnswer(std::uint64_t ticket) {
    ClipboardAnswer a;
    a.ticket = ticket;
    try {
        a.text = UpperCaseWide(ReadClipboardUnicode(nullptr));
        a.ok = true;
    } catch (...) {
        const ErrorReport r =
            CurrentErrorReport(kErrUnexpected, "Unexpected failure while reading the clipboard.");
        a.number = r.number;
        a.description = r.description;
    }
    return a;
}

ClipboardAnswer LateOwner(std::uint64_t ticket) {
    ClipboardAnswer a;
    a.ticket = ticket;
    a.number = kErrClipboard;
    a.description = "The program that holds the clipboard did not hand over its text in time.";
    return a;
}

DWORD WINAPI WorkerMain(void* arg) {
    const std::unique_ptr<std::shared_ptr<ClipboardWorker::Shared>> owned(
        static_cast<std::shared_ptr<ClipboardWorker::Shared>*>(arg));
    ClipboardWorker::Shared& s = **owned;
    for (;;) {
        WaitForSingleObject(s.wake, INFINITE);
        for (;;) {
            std::uint64_t ticket = 0;
            {
                const std::lock_guard lock(s.mutex);
                if (s.stop) return 0;
                if (s.requests.empty()) break;
                ticket = s.requests.front();
                s.requests.pop_front();
                s.reading = ticket;
                s.readingGivenUp = false;
            }
            ClipboardAnswer answer = ReadAnswer(ticket);
            {
                const std::lock_guard lock(s.mutex);
                if (!s.readingGivenUp) s.answers.push_back(std::move(answer));
                s.reading = 0;
                s.readingGivenUp = false;
                if (s.stop) return 0;
            }
            PostMessageW(s.window, s.message, 0, 0);
        }
    }
}

}  // namespace

ClipboardWorker::ClipboardWorker(HWND window, UINT message, UINT_PTR timerId, UINT timeoutMs)
    : shared_(std::make_shared<Shared>()),
      window_(window),
      timerId_(timerId),
      timeoutMs_(timeoutMs) {
    shared_->window = window;
    shared_->message = message;
    if (!shared_->wake) throw AppError(kErrClipboard, "The clipboard reader could not start.");
    auto* ref = new std::shared_ptr<Shared>(shared_);
    thread_ = CreateThread(nullptr, 0, WorkerMain, ref, 0, nullptr);
    if (!thread_) {
        delete ref;
        throw AppError(kErrClipboard, "The clipboard reader could not start.");
    }
}

// The thread is asked to stop and waited for a moment: one stuck in another program's
// rendering is left to end with the process (it holds its own reference to what it uses).
ClipboardWorker::~ClipboardWorker() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
        shared_->requests.clear();
    }
    SetEvent(shared_->wake);
    WaitForWorker(thread_, kStopWaitMs);
    CloseHandle(thread_);
    Disarm();
}

// The bound counts from the first request of a wait: a held Pause asks again at every repeat of
// the key, and must not keep pushing the bound away.
void ClipboardWorker::Arm() {
    if (armed_) return;
    armed_ = SetTimer(window_, timerId_, timeoutMs_, nullptr) != 0;
}

void ClipboardWorker::Disarm() {
    KillTimer(window_, timerId_);
    armed_ = false;
}

void ClipboardWorker::Request(std::uint64_t ticket) {
    bool stuck = false;
    {
        const std::lock_guard lock(shared_->mutex);
        stuck = shared_->reading != 0 && shared_->readingGivenUp;
        if (stuck)
            shared_->answers.push_back(LateOwner(ticket));
        else
            shared_->requests.push_back(ticket);
    }
    if (stuck) {
        PostMessageW(window_, shared_->message, 0, 0);
        return;
    }
    SetEvent(shared_->wake);
    Arm();
}

std::vector<ClipboardAnswer> ClipboardWorker::Collect(bool timerFired) {
    std::vector<ClipboardAnswer> out;
    bool working = false;
    {
        const std::lock_guard lock(shared_->mutex);
        out.swap(shared_->answers);
        if (timerFired && out.empty()) {
            // No answer for the whole wait: the read under way and all behind it are given up.
            if (shared_->reading != 0 && !shared_->readingGivenUp) {
                shared_->readingGivenUp = true;
                out.push_back(LateOwner(shared_->reading));
            }
            for (std::uint64_t t : shared_->requests) out.push_back(LateOwner(t));
            shared_->requests.clear();
        }
        working = !shared_->requests.empty() || (shared_->reading != 0 && !shared_->readingGivenUp);
    }
    if (working) {
        if (!out.empty() || timerFired) {  // progress: the wait starts again
            Disarm();
            Arm();
        }
    } else {
        Disarm();
    }
    return out;
}

bool ClipboardWorker::Idle() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->requests.empty() && shared_->answers.empty() &&
           (shared_->reading == 0 || shared_->readingGivenUp);
}

std::wstring UpperCaseWide(std::wstring_view text) {
    if (text.empty()) return {};
    const DWORD flags = LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING;
    const int n = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, text.data(),
                                static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr, 0);
    if (n <= 0) throw AppError(kErrUnexpected, "The text could not be converted to capitals.");
    std::wstring upper(static_cast<std::size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, text.data(), static_cast<int>(text.size()),
                  upper.data(), n, nullptr, nullptr, 0);
    return upper;
}

}  // namespace vx::win
