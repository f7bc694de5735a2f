// A wave-out device for the tests (Wine here has none): the player's waveOut calls go to it while
// it lives. Opening and closing wait for gates the test opens, so that a test can tell whether
// the caller waited for them; every call notes its count and the thread that made it.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <atomic>

#include "module_player.h"
#include "worker_thread.h"

namespace vx::win {

class FakeWaveOut {
  public:
    // `gatesOpen`: opening and closing do not wait.
    explicit FakeWaveOut(bool gatesOpen = true) {
        self_ = this;
        openGate_ = CreateEventW(nullptr, TRUE, gatesOpen, nullptr);
        closeGate_ = CreateEventW(nullptr, TRUE, gatesOpen, nullptr);
        SetWaveOutCalls(&kCalls);
    }
    // Waits (bounded) for the workers still using the device, the player's among them.
    ~FakeWaveOut() {
        OpenGates();
        JoinReleasedWorkers(10'000);
        SetWaveOutCalls(nullptr);
        self_ = nullptr;
        CloseHandle(openGate_);
        CloseHandle(closeGate_);
    }
    FakeWaveOut(const FakeWaveOut&) = delete;
    FakeWaveOut& operator=(const FakeWaveOut&) = delete;

    void OpenGates() const noexcept {
        SetEvent(openGate_);
        SetEvent(closeGate_);
    }

    std::atomic<int> opens{0}, closes{0}, pauses{0}, restarts{0};
    std::atomic<DWORD> openThread{0}, closeThread{0};

  private:
    static UINT WINAPI NumDevs() { return 1; }
    static MMRESULT WINAPI Open(LPHWAVEOUT device, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR,
                                DWORD) {
        self_->openThread = GetCurrentThreadId();
        WaitForSingleObject(self_->openGate_, 10'000);
        *device = reinterpret_cast<HWAVEOUT>(static_cast<INT_PTR>(0x5a));
        ++self_->opens;
        return MMSYSERR_NOERROR;
    }
    static MMRESULT WINAPI Prepare(HWAVEOUT, LPWAVEHDR h, UINT) {
        h->dwFlags |= WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }
    // The buffers are never played: the worker then waits on its event.
    static MMRESULT WINAPI Write(HWAVEOUT, LPWAVEHDR, UINT) { return MMSYSERR_NOERROR; }
    static MMRESULT WINAPI Pause(HWAVEOUT) {
        ++self_->pauses;
        return MMSYSERR_NOERROR;
    }
    static MMRESULT WINAPI Restart(HWAVEOUT) {
        ++self_->restarts;
        return MMSYSERR_NOERROR;
    }
    static MMRESULT WINAPI Reset(HWAVEOUT) { return MMSYSERR_NOERROR; }
    static MMRESULT WINAPI Unprepare(HWAVEOUT, LPWAVEHDR h, UINT) {
        h->dwFlags &= ~static_cast<DWORD>(WHDR_PREPARED);
        return MMSYSERR_NOERROR;
    }
    static MMRESULT WINAPI Close(HWAVEOUT) {
        self_->closeThread = GetCurrentThreadId();
        WaitForSingleObject(self_->closeGate_, 10'000);
        ++self_->closes;
        return MMSYSERR_NOERROR;
    }

    static constexpr WaveOutCalls kCalls{&NumDevs, &Open,  &Prepare,   &Write, &Pause,
                                         &Restart, &Reset, &Unprepare, &Close};
    static inline FakeWaveOut* self_ = nullptr;
    HANDLE openGate_ = nullptr, closeGate_ = nullptr;
};

// Pumps this thread's messages until `done` or about 10 s have passed.
template <typename F>
bool PollUntil(F done) {
    const ULONGLONG end = GetTickCount64() + 10'000;
    while (!done()) {
        if (GetTickCount64() > end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

}  // namespace vx::win
