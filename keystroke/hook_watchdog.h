// When to put the keyboard hook back. The system removes a low-level hook without notice (a
// callback that was late, some desktop switches), and the program would go on showing "Running"
// while nothing is transformed. The watchdog compares the system's last-input time with the last
// event the hook saw; input the hook did not see may be the mouse's, so it first sends a probe key
// that only the hook swallows, and reinstalls when the probe does not arrive.
#pragma once

#include <cstdint>

namespace vx {

class HookWatchdog {
  public:
    enum class Action { None, Probe, Reinstall };

    // How long a probe may take to reach the hook before it counts as lost. The check runs every
    // kCheckPeriod, and once more just after kProbeWait when a probe is out; a probe is judged at
    // the first check after this.
    static constexpr std::uint32_t kCheckPeriod = 250;
    static constexpr std::uint32_t kProbeWait = 100;

    // Times are milliseconds of the system's wrapping 32-bit tick count.
    explicit HookWatchdog(std::uint32_t installedAt) noexcept;

    // The hook saw an event (any event: real, injected, the probe).
    void HookSawEvent(std::uint32_t now) noexcept { lastSeen_ = now; }

    // The periodic check; `lastInput` is the system's last-input time. Costs two comparisons
    // while nothing happens.
    Action Check(std::uint32_t lastInput, std::uint32_t now) noexcept;

    // The session was unlocked or the machine resumed: the hook may be gone with no input yet.
    Action Wake() noexcept;

    // The caller sent the probe that Check or Wake asked for.
    void ProbeSent(std::uint32_t now) noexcept;

    // The outcome of a reinstall. True when the failure is to be reported: the first of a run of
    // failures; the check then asks for a reinstall on every tick, silently, until one succeeds.
    bool Reinstalled(bool ok, std::uint32_t now) noexcept;

  private:
    std::uint32_t lastSeen_;
    std::uint32_t probeAt_ = 0;
    bool probing_ = false;
    bool failing_ = false;
};

}  // namespace vx
