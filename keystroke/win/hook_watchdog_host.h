// The hook watchdog's thread (Win32): the keyboard as raw input, the session's unlock and the
// machine's resume, judged by HookWatchdog. It runs beside the keyboard thread, never on it: a
// raw keyboard registered on the hook's own thread held the first key after a pause past the
// system's wait under Wine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace vx::win {

class HookWatchdogHost {
  public:
    // Starts the thread; nullptr when the system refuses (the program runs on without a
    // watchdog). `reinstall` is called on the watchdog's thread and must only post.
    static std::unique_ptr<HookWatchdogHost> Start(HINSTANCE instance,
                                                   std::function<void()> reinstall);
    ~HookWatchdogHost();
    HookWatchdogHost(const HookWatchdogHost&) = delete;
    HookWatchdogHost& operator=(const HookWatchdogHost&) = delete;

    // The hook ran for a key (on the keyboard thread).
    void HookSawKey(std::uint32_t vk, bool up) noexcept;
    // The program sent this key itself (SendInput).
    void OursSent(std::uint32_t vk, bool up) noexcept;
    // The outcome of a reinstall (on the keyboard thread); true when the failure is to be told.
    bool Reinstalled(bool ok) noexcept;

    struct Shared;

  private:
    explicit HookWatchdogHost(std::shared_ptr<Shared> shared) noexcept;
    std::shared_ptr<Shared> shared_;
};

}  // namespace vx::win
