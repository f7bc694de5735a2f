// A deterministic model of the system's input rules, driving the real KeyPipeline: the system's
// input queue and hook chain, the keyboard thread that takes hook callbacks between messages of
// its own, the target window that receives what passes, and other programs beside ours.
//
// How injected records reach the hooks (docs/windows-input-rules.md names the source of every rule
// of the Windows model):
//  - Windows: each record of a send goes through the hooks inside the send (the system calls a
//    low-level hook on the thread that installed it by sending it a message, which a thread
//    inside SendInput takes); real keys fall between our records only while another thread's
//    hook is in the chain. The Alt flag is set while Alt is down.
//  - WindowsQueued: the other way Windows may go, which its documentation does not rule out:
//    the records of one send join the input queue when the send returns, one batch.
//  - Wine: one at a time inside the send, with the real keys that were waiting taken in between;
//    the hook never sets the Alt flag.
// On both Windows models a callback the thread cannot take within the hook timeout is skipped (the
// key goes on) and comes later, too late; an injected right Alt on a layout with AltGr comes
// with a left Ctrl the system adds (scan 0x21D), carrying our mark or none (`AddedCtrlMarked`).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "key_pipeline.h"
#include "key_record.h"

namespace vx::sim {

enum class System { Windows, WindowsQueued, Wine };

constexpr std::uint32_t kShift = 16, kCtrl = 17, kAlt = 18, kLShift = 160, kLCtrl = 162,
                        kLAlt = 164, kRAlt = 165, kPacket = 231, kLWin = 91, kRWin = 92,
                        kEscape = 27, kDelete = 46;

// One event in the system's input queue.
struct InputEvent {
    std::uint32_t vk = 0;
    std::uint16_t scan = 0;
    bool up = false;
    bool injected = false;
    bool unicode = false;
    std::uintptr_t extra = 0;
    std::uint32_t time = 0;  // when it entered the queue
    int userKey = -1;        // the user's key this is (its index), for real keys
    bool ours = false;       // sent by the pipeline
    bool extended = false;
};

// What the target window received, in order.
struct TargetLog {
    std::u32string text;           // characters typed (WM_CHAR)
    std::u32string sysChars;       // characters typed while Alt was held (WM_SYSCHAR)
    std::vector<int> rawUserKeys;  // user keys that reached it as typed (not typed again)
};

// Another program's hook in the chain: may swallow events.
using ForeignHook = std::function<bool(const InputEvent&)>;  // true: swallowed

class Simulator final : public KeyPlatform, public KeyboardClient {
  public:
    Simulator(System system, std::uint32_t startTick, TransformMode mode);
    ~Simulator();

    // ---- The script -----------------------------------------------------------------------
    // The user presses or releases a key at `at` (ms after the start).
    void UserKey(std::uint32_t at, std::uint32_t vk, bool up);
    // The user presses or releases AltGr: the system's left Ctrl (scan 0x21D) and the right Alt.
    void UserAltGr(std::uint32_t at, bool up);
    // A hook that timed out is removed without notice (Windows 7 and later may); the watchdog puts
    // it back `reinstallMs` later.
    void RemoveHookAfterTimeout(std::uint32_t reinstallMs) { removeAfterTimeout_ = reinstallMs; }
    // Win+L and Ctrl+Alt+Del the system acted on (typed by the keyboard, not injected).
    int SystemActions() const { return systemActions_; }
    // Whether the left Ctrl Windows adds before an injected right Alt carries the record's mark.
    void AddedCtrlMarked(bool marked) { addedCtrlMarked_ = marked; }
    // Another program sends these events (one send) at `at`.
    void OtherSends(std::uint32_t at, std::vector<InputEvent> events);
    // The keyboard thread is held by work of its own from `at` for `ms`.
    void Stall(std::uint32_t at, std::uint32_t ms);
    // A hook before ours (installed after it) from `from` to `to`, whose callback takes `ms` for
    // every event.
    void HookBeside(std::uint32_t from, std::uint32_t to, ForeignHook hook, std::uint32_t ms = 0);
    // A hook after ours (installed before it).
    void HookAfter(std::uint32_t from, std::uint32_t to, ForeignHook hook, std::uint32_t ms = 0);
    // Our hook is put in anew at `at` (a watchdog's reinstall): it moves to the head of the
    // chain, ahead of every other hook.
    void OursToHead(std::uint32_t at);
    // A hook behind ours (installed before it): sees only what ours lets pass.
    void HookBehind(std::uint32_t from, std::uint32_t to, ForeignHook hook) {
        HookAfter(from, to, std::move(hook));
    }
    // The system refuses our sends from `from` to `to`.
    void Refuse(std::uint32_t from, std::uint32_t to);
    // From `from` to `to` no hook sees any key event: the lock screen or the secure desktop has
    // the keyboard, a window of a higher integrity level has the focus (`toTarget` false: the
    // keys go elsewhere), or the hook is gone (`toTarget` true: the keys reach the target as
    // typed). At `to` the windows pass on the system's notice, when there is one.
    void Unseen(std::uint32_t from, std::uint32_t to, bool toTarget,
                std::optional<ModifierReset> notice);

    // Runs the script to its end and until everything is quiet.
    void Run();

    // ---- What came out ----------------------------------------------------------------------
    const TargetLog& Target() const { return target_; }
    bool SystemDown(std::uint32_t vk) const;  // Shift, Ctrl, Alt: either side
    // For each user key-down: the text the key handler should have typed for it, judged with the
    // modifiers the user (and other programs) really held when the system took the key; empty
    // when the key should pass (then `passes`).
    struct Expected {
        int userKey;
        std::u32string text;
        bool passes;
        bool alt;
        bool givenAway = false;  // the system gave it to the target without our callback
    };
    const std::vector<Expected>& Judged() const { return judged_; }
    std::vector<std::pair<int, std::string>> errors;
    int toggles = 0;
    bool LateKeyTyped() const { return lateTyped_; }
    // When the user pressed the key (its index).
    std::uint32_t KeyTypedAt(int userKey) const { return userKeyTimes_.at(userKey); }
    // Events the system gave away during stalls (every kind, and the user's keys among them).
    int GivenAwayEvents() const { return givenAwayEvents_; }
    int GivenAwayKeys() const { return givenAwayKeys_; }
    // Characters as the layout's keys, on a layout with AltGr characters and dead keys
    // (`altGrLayout`) or the US one; Caps Lock as given.
    void TypeAsKeys(bool altGrLayout, bool capsLock);
    int DeadKeysTyped() const { return deadKeys_; }
    void SetPersonal(const PersonalAlphabet& personal);
    int keyRecords = 0;      // records of ours sent as keys
    int unicodeRecords = 0;  // records of ours sent as characters
    KeyPipeline& Pipeline() { return *pipeline_; }
    std::uint32_t HookTimeout() const { return system_ == System::Wine ? 2000 : 300; }
    bool IsWindows() const { return system_ != System::Wine; }

    // ---- KeyPlatform --------------------------------------------------------------------------
    std::size_t Send(std::span<const KeyRecord> records, std::uint32_t& error) override;
    void Wake(bool afterChunk) override;
    void WakeAfter(std::uint32_t ms) override;
    std::uint32_t Now() override { return start_ + now_; }
    // Windows' way is learned by the queue from the records that come back inside the send.
    bool ReturnsInsideSend() const noexcept override { return system_ == System::Wine; }
    KeyLayout& Layout() override { return layout_; }
    bool IsKeyDown(std::uint32_t vk) override;
    // Wine keeps a copy of the key state for a thread: a key it showed up may still read up for
    // up to 50 ms after it went down.
    std::optional<bool> KeyDownAfterHooks(std::uint32_t vk) override {
        if (!readsKeyState) return std::nullopt;
        const auto it = down_.find(vk);
        const bool down = it != down_.end() && it->second;
        if (down && system_ == System::Wine && now_ - changedAt_[vk] < 50) return false;
        return down;
    }
    // Whether the pipeline may read the system's key state (GetAsyncKeyState).
    bool readsKeyState = true;
    void RequestClipboard(std::uint64_t) override {}
    std::string ToUpper(std::string_view text) override { return std::string(text); }
    bool FocusInPasswordBox() override { return false; }
    bool FocusInOwnWindow() override { return false; }
    bool AddsCtrlToInjectedAltGr() override { return IsWindows(); }
    // ---- KeyboardClient -----------------------------------------------------------------------
    void ActivationToggled(bool) noexcept override { ++toggles; }
    void PostError(int number, const std::string& d) noexcept override {
        errors.emplace_back(number, d);
    }

  private:
    // A keyboard layout as a table: the US one, or one with AltGr characters and dead keys.
    class TableLayout final : public KeyLayout {
      public:
        struct Entry {
            char32_t c;
            std::uint16_t vk;
            std::uint8_t shiftState;  // 1 Shift, 6 AltGr
            bool dead;
        };
        std::vector<Entry> entries;
        bool caps = false;
        std::uint16_t ScanCodeOf(std::uint16_t vk) override { return vk; }
        std::optional<CharKey> KeyForChar(char16_t unit) override;
        bool CapsLockOn() override { return caps; }
        // The character the key types with the modifiers down; `dead` when it is a dead key.
        char32_t CharFor(std::uint32_t vk, bool shift, bool altGr, bool& dead) const;
    };
    struct Scheduled {
        std::uint32_t at;
        int order;
        std::function<void()> run;
    };
    void Schedule(std::uint32_t at, std::function<void()> run);
    std::vector<Scheduled>::iterator NextScheduled();
    // One event through the hook chain and, unless swallowed, into the system's state and the
    // target. `ourCallback`: the keyboard thread takes the callback now.
    void Process(const InputEvent& e);
    void Apply(const InputEvent& e, bool toTarget = true);
    bool ForeignHookIn() const;  // another thread's hook is in the chain now
    bool InputBlocked() const;   // our sends go nowhere (UIPI, the secure desktop)
    void Deliver(const InputEvent& e);
    void Judge(const InputEvent& e, bool givenAway = false);
    bool TakeOneStep();
    void RunWork(std::function<void()> work, std::uint32_t ms = 0);
    KeyEvent ToKeyEvent(const InputEvent& e) const;

    System system_;
    std::uint32_t start_;
    std::uint32_t now_ = 0;
    TransformMode mode_;
    TableLayout layout_;
    int deadKeys_ = 0;
    SettingsBoard board_;
    std::unique_ptr<KeyPipeline> pipeline_;
    std::deque<InputEvent> queue_;  // the system's input queue
    std::vector<Scheduled> script_;
    int order_ = 0;
    int drains_ = 0;                      // posted drain messages
    std::optional<std::uint32_t> retry_;  // a WakeAfter timer, due at
    struct Neighbour {
        std::uint32_t from, to;
        ForeignHook hook;
        std::uint32_t ms;
        bool after;  // stands after ours in the chain
    };
    bool RunHooks(const InputEvent& e, bool after);
    std::vector<Neighbour> hooks_;
    std::uint32_t lastScripted_ = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> refusals_;
    struct Gap {
        std::uint32_t from, to;
        bool toTarget;
    };
    std::vector<Gap> unseen_;
    std::map<std::uint32_t, bool> down_;                // the system's key state
    std::map<std::uint32_t, std::uint32_t> changedAt_;  // when it last changed
    std::map<std::uint32_t, bool> userDown_;            // the keys the user holds
    std::map<std::uint32_t, bool> otherDown_;           // keys other programs hold down
    int nextUserKey_ = 0;
    std::vector<std::uint32_t> userKeyTimes_;
    std::vector<InputEvent> lateCallbacks_;  // keys the system gave away during a stall
    bool addedCtrlMarked_ = true;
    std::optional<std::uint32_t> removeAfterTimeout_;
    int systemActions_ = 0;
    bool altGrLayout_ = false;
    TargetLog target_;
    std::vector<Expected> judged_;
    HandlerState referenceState_;
    bool lateTyped_ = false;
    int givenAwayEvents_ = 0;
    int givenAwayKeys_ = 0;  // a callback that came too late typed something for its key
    int quietRounds_ = 0;
};

}  // namespace vx::sim
