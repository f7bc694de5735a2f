// WorkerThread: a thread started for work that must not run on the user-interface thread (which
// also runs the keyboard hook), and that is joined, with a bound, before the program ends.
//
// - The owner stops it by its own signal, then either waits a bounded time (Join) or hands it
//   over (Release) without waiting. Released threads are joined at the program's end by a static
//   object of this library (when wWinMain returns).
// - The program's end (a close, or the session's end) waits for workers kEndWaitBound in all:
//   from the start of the end (ProgramEndWaits) every Join, WaitForWorker and the final join of
//   the released threads gets only what is left of it.
// - A thread still running after that (one stuck inside a system call, e.g. WMI or UI Automation
//   waiting on a hung program) is left to the process's end, which stops it. Its job must
//   therefore own everything it touches (shared_ptr state), never the object or window that
//   started it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>

namespace vx::win {

inline constexpr DWORD kEndWaitBound = 1000;  // milliseconds, for every wait of the end together

class WorkerThread {
  public:
    WorkerThread() noexcept = default;
    // Starts `job` on a new thread; Started() is false when the system refused one.
    explicit WorkerThread(std::function<void()> job) noexcept;
    // Releases (no wait): a worker object never blocks the thread that destroys it.
    ~WorkerThread();
    WorkerThread(WorkerThread&& other) noexcept;
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    bool Started() const noexcept { return thread_ != nullptr; }
    // Waits up to `ms` for the thread to end; true when it has (or none was started). A thread
    // that ended is forgotten; one still running stays owned.
    bool Join(DWORD ms) noexcept;
    // Hands the thread over to the program's end (see above); the object is empty afterwards.
    void Release() noexcept;

  private:
    HANDLE thread_ = nullptr;
};

// Waits up to `ms` in all for every released thread and forgets those that ended. Returns how
// many still run. The program's end calls it with what is left of kEndWaitBound; tests call it
// directly.
std::size_t JoinReleasedWorkers(DWORD ms) noexcept;

// The program's end has begun while one lives (the main window's teardown makes one): the waits
// for workers meanwhile share kEndWaitBound, counted from when the first of them (when several
// are alive) was made, and the final join of the released threads gets what is left of it.
class ProgramEndWaits {
  public:
    ProgramEndWaits() noexcept;
    ~ProgramEndWaits();
    ProgramEndWaits(const ProgramEndWaits&) = delete;
    ProgramEndWaits& operator=(const ProgramEndWaits&) = delete;
};

// How long a wait for a worker that asks for `ms` may take now: `ms`, or during the program's end
// no more than what is left of kEndWaitBound.
DWORD WorkerWaitBound(DWORD ms) noexcept;

// Waits up to WorkerWaitBound(ms) for a thread (its handle) to end; true when it has. For a
// worker that is not a WorkerThread.
bool WaitForWorker(HANDLE thread, DWORD ms) noexcept;

// Workers started by this library whose job has not returned yet (for tests and measurements).
std::size_t RunningWorkers() noexcept;

}  // namespace vx::win
