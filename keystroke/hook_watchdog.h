// When to put the keyboard hook back. The system removes a low-level hook without notice (a
// callback that was late, some desktop switches), and the program would go on showing "Running"
// while nothing is transformed. The system also reports every key it lets through by another road
// (raw input, which no hook can take away): a key reported there that the hook never saw means
// the hook is gone. Nothing is checked while nobody types, and no key is injected to find out.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

class HookWatchdog {
  public:
    enum class Action { None, Judge, Reinstall };

    // How long after a key the hook has not seen (yet) the watchdog judges: the two roads do not
    // promise an order, and the hook's thread may be busy for a moment.
    static constexpr std::uint32_t kJudgeAfter = 250;
    // How far apart in time the two reports of one key may be.
    static constexpr std::uint32_t kSameKeyWithin = 2000;

    // The hook ran for a key event (real, injected, ours) at `now` (milliseconds, wrapping).
    void HookSawKey(std::uint32_t vk, bool up, std::uint32_t now);

    // The program itself sent this key (raw input reports it too, and a hook before ours may
    // swallow it before ours sees it): its report tells nothing about our hook.
    void OursSent(std::uint32_t vk, bool up, std::uint32_t now);

    // The system reported a key by the other road. Judge: the caller asks for Judge() kJudgeAfter
    // later. Reinstall: at once (a reinstall failed before; it is tried again with every key).
    Action SystemSawKey(std::uint32_t vk, bool up, std::uint32_t now);

    // kJudgeAfter after a Judge answer: Reinstall when a key reported then has still not been
    // seen by the hook, and the hook has not run for any event since it was reported.
    Action Judge(std::uint32_t now);

    // The session was unlocked or the machine resumed: the hook may be gone with no key yet.
    Action Wake() noexcept { return Action::Reinstall; }

    // The outcome of a reinstall. True when the failure is to be reported: the first of a run of
    // failures; the next keys ask for a reinstall again, silently, until one succeeds.
    bool Reinstalled(bool ok) noexcept;

  private:
    struct Key {
        std::uint32_t vk;
        bool up;
        std::uint32_t at;
    };
    static bool Takes(std::vector<Key>& keys, const Key& k) noexcept;
    static void Forget(std::vector<Key>& keys, std::uint32_t now) noexcept;

    std::vector<Key> hookOnly_;    // seen by the hook, not (yet) reported by the system
    std::vector<Key> systemOnly_;  // reported by the system, not (yet) seen by the hook
    std::vector<Key> oursSent_;    // sent by the program, not (yet) reported by the system
    bool judging_ = false;
    bool failing_ = false;
    bool hookRan_ = false;
    std::uint32_t hookRanAt_ = 0;  // when the hook last ran for any event
};

}  // namespace vx
