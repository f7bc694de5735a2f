#include "worker_thread.h"

#include <process.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vx::win {
namespace {

std::atomic<std::size_t> g_running{0};

// The program's end: how many ProgramEndWaits live, and when the bound of the last end begun runs
// out (0 while none has begun).
std::atomic<int> g_endWaits{0};
std::atomic<ULONGLONG> g_endDeadline{0};

DWORD LeftUntil(ULONGLONG deadline) noexcept {
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, INFINITE));
}

// The final join's bound: what is left of the end begun, all of kEndWaitBound when none has
// (the program ended before its main window was there).
DWORD FinalJoinBound() noexcept {
    const ULONGLONG deadline = g_endDeadline.load();
    return deadline == 0 ? kEndWaitBound : LeftUntil(deadline);
}

// The released threads. A namespace-scope object, set up before wWinMain runs: it is destroyed
// after every function-local static (those are made while the program runs), so an owner that
// is itself a static can still release into it when it goes. Its destructor is the program's
// end join.
class ReleasedThreads {
  public:
    ReleasedThreads() = default;
    ReleasedThreads(const ReleasedThreads&) = delete;
    ReleasedThreads& operator=(const ReleasedThreads&) = delete;
    ~ReleasedThreads() {
        Join(FinalJoinBound());
        const std::lock_guard hold(lock_);
        for (const HANDLE h : threads_) CloseHandle(h);  // left to the process's end
        threads_.clear();
    }

    void Add(HANDLE thread) noexcept {
        const std::lock_guard hold(lock_);
        try {
            threads_.push_back(thread);
        } catch (...) {
            CloseHandle(thread);  // no memory to remember it: the process's end stops it
        }
    }

    std::size_t Join(DWORD ms) noexcept {
        const ULONGLONG deadline = GetTickCount64() + ms;
        for (;;) {
            std::vector<HANDLE> waiting;
            {
                const std::lock_guard hold(lock_);
                std::erase_if(threads_, [](HANDLE h) {
                    if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0) return false;
                    CloseHandle(h);
                    return true;
                });
                if (threads_.empty()) return 0;
                try {
                    waiting = threads_;
                } catch (...) {
                    return threads_.size();
                }
            }
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) return waiting.size();
            const auto left = static_cast<DWORD>(deadline - now);
            // One at a time: the handles stay open while this waits (only this function closes
            // them, under the lock, and only once they have ended).
            WaitForSingleObject(waiting.front(), left);
        }
    }

  private:
    std::mutex lock_;
    std::vector<HANDLE> threads_;
};

ReleasedThreads g_released;

ReleasedThreads& Released() {
    return g_released;
}

unsigned __stdcall RunJob(void* raw) noexcept {
    const std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(raw));
    try {
        (*job)();
    } catch (...) {
        // A job reports its own failures; nothing may leave the thread.
    }
    --g_running;
    return 0;
}

}  // namespace

WorkerThread::WorkerThread(std::function<void()> job) noexcept {
    try {
        auto owned = std::make_unique<std::function<void()>>(std::move(job));
        ++g_running;
        const uintptr_t h = _beginthreadex(nullptr, 0, RunJob, owned.get(), 0, nullptr);
        if (h == 0) {
            --g_running;
            return;
        }
        owned.release();  // the thread frees it
        thread_ = reinterpret_cast<HANDLE>(h);
    } catch (...) {
        --g_running;  // no memory for the job: not started
    }
}

WorkerThread::~WorkerThread() {
    Release();
}

WorkerThread::WorkerThread(WorkerThread&& other) noexcept
    : thread_(std::exchange(other.thread_, nullptr)) {}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
        Release();
        thread_ = std::exchange(other.thread_, nullptr);
    }
    return *this;
}

bool WorkerThread::Join(DWORD ms) noexcept {
    if (!thread_) return true;
    if (!WaitForWorker(thread_, ms)) return false;
    CloseHandle(std::exchange(thread_, nullptr));
    return true;
}

void WorkerThread::Release() noexcept {
    if (!thread_) return;
    if (WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0)
        CloseHandle(thread_);
    else
        Released().Add(thread_);
    thread_ = nullptr;
}

std::size_t JoinReleasedWorkers(DWORD ms) noexcept {
    return Released().Join(WorkerWaitBound(ms));
}

ProgramEndWaits::ProgramEndWaits() noexcept {
    // The first one starts the clock; one made while another lives shares it.
    if (g_endWaits.load() == 0) g_endDeadline = GetTickCount64() + kEndWaitBound;
    ++g_endWaits;
}

// The clock stays: the final join of the released threads, after wWinMain, gets what is left.
ProgramEndWaits::~ProgramEndWaits() {
    --g_endWaits;
}

DWORD WorkerWaitBound(DWORD ms) noexcept {
    if (g_endWaits.load() == 0) return ms;
    return std::min(ms, LeftUntil(g_endDeadline.load()));
}

bool WaitForWorker(HANDLE thread, DWORD ms) noexcept {
    const DWORD bound = WorkerWaitBound(ms);
    if (bound == INFINITE) return WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0;
    // Waited until the tick count says the time is up, which the system's wait may see a tick
    // sooner: a wait that gave up has used all of its share of the end's bound.
    const ULONGLONG deadline = GetTickCount64() + bound;
    for (;;) {
        const DWORD result = WaitForSingleObject(thread, LeftUntil(deadline));
        if (result != WAIT_TIMEOUT) return result == WAIT_OBJECT_0;
        if (LeftUntil(deadline) == 0) return false;
    }
}

std::size_t RunningWorkers() noexcept {
    return g_running.load();
}

}  // namespace vx::win
