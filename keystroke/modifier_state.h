// Who holds Shift, Ctrl, Alt and the Windows keys: the user, other programs, or our own output.
// Learned from the events the hook sees, which are not all the events there are: the system shows
// the hook nothing while the lock screen or the secure desktop is up, while a window of a higher
// integrity level has the focus, or while the hook is gone. A press seen without its release is
// not a key held: at the named points where events may have been hidden the learned state is
// forgotten, and a remembered modifier is checked against the system's own key state whenever
// nothing of ours or of another program can be on its way for it. Portable.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "key_record.h"

namespace vx {

// The points where the system may have hidden key events from the hook.
enum class ModifierReset : std::uint8_t {
    HookReinstalled,   // the hook was gone for a while
    SessionUnlocked,   // the lock screen had the keyboard (Win+L)
    DesktopSwitched,   // the secure desktop had it (Ctrl+Alt+Del, a UAC prompt)
    Resumed,           // the machine slept
    ForegroundUnseen,  // a window the hook cannot see (higher integrity) had the focus
};

// The foreground moved: the hook saw no key of the window left (`wasHidden`) or sees none of the
// window now in front (`nowHidden`, a program of a higher integrity level): either way the state
// learned so far may be stale.
constexpr bool ForegroundHidesKeys(bool wasHidden, bool nowHidden) noexcept {
    return wasHidden || nowHidden;
}

// What the modifier state asks of the rest of the keyboard path.
class KeyStateSource {
  public:
    // The system's own state of the key (GetAsyncKeyState: either side for Shift, Ctrl, Alt).
    virtual bool SystemKeyDown(std::uint32_t vk) = 0;
    // Something of ours (output or a held-back key typed again) is on its way for the key.
    virtual bool OursOnTheWay(std::uint32_t vk) = 0;

  protected:
    ~KeyStateSource() = default;
};

class ModifierState {
  public:
    // ---- The user's -----------------------------------------------------------------------------
    // A real press or release of a modifier reached the system (passed, or held back to be typed
    // again in its turn).
    void NoteUser(std::uint32_t vk, bool up) noexcept;
    // Whether the user's own presses of `vk`'s modifier have been seen since the state was last
    // forgotten (or another program holds it), and if so whether the user or another program
    // holds it.
    bool Known(std::uint32_t vk, bool& held) const noexcept;

    // ---- Other programs'
    // -------------------------------------------------------------------------- Another program's
    // injected press or release of a modifier came through the hook.
    void NoteOthers(std::uint32_t vk, bool up) noexcept;
    bool OthersHold(std::uint32_t vk) const noexcept { return othersDown_[CountedKey(vk)]; }

    // ---- Ours ---------------------------------------------------------------------------------
    // The system accepted a press or release of a modifier of our own output (`vk` as sent).
    void NoteOurs(std::uint32_t vk, bool up) noexcept;
    // The modifiers our own output pressed and has not released, counted released from now on:
    // the caller sends the releases.
    std::vector<std::uint16_t> TakeOursDown();
    const std::array<bool, 256>& OursDown() const noexcept { return oursDown_; }
    // Whether our own output holds `vk`'s modifier (either side).
    bool OursHold(std::uint32_t vk) const noexcept;
    // A release of a modifier (ours, or the user's typed again) was accepted by the system. It
    // stays owed until the system shows the key up: a hook behind ours may swallow it after our
    // own hook has seen it come back.
    void ExpectUp(std::uint32_t vk) noexcept;
    bool ExpectingUp() const noexcept { return expecting_ > 0; }
    // The releases to send again: keys expected up that the system still shows down while
    // nothing of ours is on its way for them and neither the user nor another program holds
    // them. They stay expected up; a key the system shows up, or that someone holds, is done.
    std::vector<std::uint16_t> StillDown(KeyStateSource& source);

    // ---- Healing --------------------------------------------------------------------------------
    // The learned state of the user and of other programs is forgotten: the system's key state
    // answers for them until their presses are seen again.
    void Forget(ModifierReset why) noexcept;
    // Before a real key is decided: a modifier remembered as held (by the user or another
    // program) that the system shows up is taken as let go, unless something of ours is on its
    // way for it, or an injected event of it passed since the user's own last one (the system's
    // state is then partly another program's or ours: its release of a Shift the user holds lets
    // it go for everyone, yet the user holds it).
    void Reconcile(KeyStateSource& source) noexcept;

    // Counters for tests and measurements.
    std::uint64_t Forgotten() const noexcept { return forgotten_; }
    std::uint64_t Reconciled() const noexcept { return reconciled_; }

  private:
    // By counted key (Shift, Ctrl and Alt either side as one).
    std::array<bool, 256> userSeen_{};
    std::array<bool, 256> userHeld_{};
    std::array<bool, 256> injectedSince_{};  // an injected event of it since the user's own
    std::array<bool, 256> othersDown_{};
    std::array<std::uint16_t, 256> expectedUp_{};  // the key named by a release sent, or 0
    int expecting_ = 0;
    // By the key our output named.
    std::array<bool, 256> oursDown_{};
    std::uint64_t forgotten_ = 0;
    std::uint64_t reconciled_ = 0;
};

}  // namespace vx
