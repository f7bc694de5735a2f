// Pause's clipboard read, on a thread of its own: the owner of the clipboard may render its text
// late (or never), and the thread that runs the keyboard hook must never wait for it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::win {

struct ClipboardAnswer {
    std::uint64_t ticket = 0;
    bool ok = false;
    std::wstring text;  // in capitals, when ok
    int number = 0;     // the error, when not ok
    std::string description;
};

// Reads the clipboard's text in capitals for each request, one after the other, on a worker
// thread. Answers are posted to `window` as `message`. A read that gives no answer for
// `timeoutMs` (the window's timer `timerId` tells) is given up and answered as failed, with every
// request waiting behind it; until the stuck read returns, new requests fail at once.
class ClipboardWorker {
  public:
    static constexpr UINT kDefaultTimeoutMs = 1000;

    ClipboardWorker(HWND window, UINT message, UINT_PTR timerId,
                    UINT timeoutMs = kDefaultTimeoutMs);
    ~ClipboardWorker();
    ClipboardWorker(const ClipboardWorker&) = delete;
    ClipboardWorker& operator=(const ClipboardWorker&) = delete;

    void Request(std::uint64_t ticket);
    // The window received `message` or the timer `timerId`: the answers there are now.
    std::vector<ClipboardAnswer> Collect(bool timerFired);
    // No request is waiting or being read.
    bool Idle() const;

    struct Shared;  // with the worker thread

  private:
    void Arm();
    void Disarm();
    // How long the destructor waits for a thread stuck in another program's rendering.
    static constexpr DWORD kStopWaitMs = 200;
    std::shared_ptr<Shared> shared_;
    bool armed_ = false;
    HANDLE thread_ = nullptr;
    HWND window_;
    UINT_PTR timerId_;
    UINT timeoutMs_;
};

// Full Unicode upper-casing with the user's linguistic casing rules.
std::wstring UpperCaseWide(std::wstring_view text);

}  // namespace vx::win
