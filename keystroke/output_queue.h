// The keystroke output queue: what the key handler decided to type, typed after the hook
// callback has returned, in order, a chunk at a time, and the bookkeeping of every record of ours
// on its way through the system and back to the hook. Portable: the system is an OutputPort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "delivery_check.h"
#include "key_event.h"
#include "key_record.h"
#include "modifier_state.h"

namespace vx {

// What the queue needs of the system.
class OutputPort {
  public:
    // Sends the records in order; returns how many the system accepted and, when fewer, sets
    // `error` to the system's reason.
    virtual std::size_t Send(std::span<const KeyRecord> records, std::uint32_t& error) = 0;
    // Asks for a Drain call soon. `afterChunk` is false when new output arrives and true when a
    // Drain leaves output behind (the platform may let its own input go first). Throws AppError
    // when no Drain can be scheduled.
    virtual void Wake(bool afterChunk) = 0;
    // Asks for a Drain call after `ms` (a refused send tried again).
    virtual void WakeAfter(std::uint32_t ms) = 0;
    // The tick count, on the clock of the key events' time stamps.
    virtual std::uint32_t Now() = 0;
    // The system's own state of a key (GetAsyncKeyState: either side for Shift, Ctrl and Alt).
    virtual bool IsKeyDown(std::uint32_t vk) = 0;
    // True where the system hands injected records back to the hook inside Send (Wine): a record
    // not back when Send returns never comes.
    virtual bool ReturnsInsideSend() const noexcept = 0;
    virtual KeyLayout& Layout() = 0;
    // True while output must wait: the keyboard focus is in one of the program's own windows or
    // menus (a long text would otherwise go on into them, and keys typed there would work them).
    virtual bool HoldOutput() { return false; }
    // The system's own state of a key, which only events that every hook let pass change
    // (GetAsyncKeyState); nullopt where it cannot be read (then our output is taken as delivered
    // once it is back through our own hook).
    virtual std::optional<bool> KeyDownAfterHooks(std::uint32_t vk) {
        static_cast<void>(vk);
        return std::nullopt;
    }

  protected:
    ~OutputPort() = default;
};

// Output waiting to be typed. Enqueue never sends: it asks for a later Drain, and each Drain sends
// about kChunk records, then asks again, so the hook runs between chunks however long the output
// is.
//
// The queue also answers for the key state the user has given while keys of ours are on their
// way: a held-back real key (typed again in its turn), and every key of our own output, counts as
// "pending" from the moment it is queued until the system hands it back to the hook. Until then
// the system's key state may or may not include it, so a decision made meanwhile must not read it
// there.
class OutputQueue final : public KeyStateSource {
  public:
    static constexpr std::size_t kChunk = 64;
    // A record sent but not handed back this long after is taken as lost (another program's hook
    // swallowed it): it stops counting as pending.
    static constexpr std::uint32_t kReturnLimitMs = 1000;
    // A refused send is tried again this often while something is owed to the system.
    static constexpr std::uint32_t kRetryMs = 250;
    // How often a probe goes out while our records do not come back.
    static constexpr std::uint32_t kProbeEveryMs = 500;
    // How often held output looks again whether it may go on.
    static constexpr std::uint32_t kHoldLookMs = 100;
    // How often the key state is looked at while a check is on its way.
    static constexpr std::uint32_t kLookMs = 20;
    // A real key's time stamp may be off by this much from the tick count.
    static constexpr std::uint32_t kStampSlackMs = 50;
    // The key of a probe: a release of a key no keyboard has, inside the range KEYBDINPUT.wVk
    // allows (1 to 254): 0xE8 is "Unassigned" in Microsoft's table of virtual-key codes
    // (https://learn.microsoft.com/en-us/windows/win32/inputdev/virtual-key-codes). Our own hook
    // swallows it on its way back, so no program after it ever sees it.
    static constexpr std::uint16_t kProbeVk = 0xE8;

    // What came back through the hook.
    enum class Returned { NotOurs, Ours, OurProbe };

    // `modifiers`: the modifier state the queue keeps up with what it sends and sees (its own
    // when none is given).
    explicit OutputQueue(OutputPort& port) : port_(port), modifiers_(ownModifiers_) {}
    OutputQueue(OutputPort& port, ModifierState& modifiers) : port_(port), modifiers_(modifiers) {}
    OutputQueue(const OutputQueue&) = delete;
    OutputQueue& operator=(const OutputQueue&) = delete;

    void Enqueue(std::vector<KeyRecord> records);
    // Whether texts made into records from now on type characters as the layout's keys.
    void SetCharactersAsKeys(bool on) noexcept { charactersAsKeys_ = on; }
    bool CharactersAsKeys() const noexcept { return charactersAsKeys_; }
    // A literal UTF-8 text of any length, made into records a piece at a time as it is typed.
    void EnqueueText(std::string text);
    // An output whose text comes later (the clipboard, read elsewhere). It keeps its place: what
    // is queued after it waits until Fulfil or Abandon names its ticket.
    std::uint64_t EnqueueAwaited();
    void Fulfil(std::uint64_t ticket, std::string text);
    void Abandon(std::uint64_t ticket);
    bool IsAwaited(std::uint64_t ticket) const noexcept;
    // A held-back real key, typed in its turn: at the end of the queue, or ahead of everything
    // enqueued since Mark() returned `mark`.
    void EnqueueReplay(const KeyEvent& event, std::size_t mark = SIZE_MAX);
    std::size_t Mark() const noexcept { return batches_.size(); }
    // Drops what was enqueued since Mark() returned `mark` (its key was given to the application
    // already). Held-back keys stay.
    void DropSince(std::size_t mark) noexcept;

    // True while output waits, is being sent, or is on its way back to the hook. A real key that
    // would pass must then wait its turn instead of overtaking the output.
    bool Busy() const noexcept { return !batches_.empty() || sending_ || !sent_.empty(); }
    // True from a chunk's send until its records are back through the hook (or given up).
    bool InFlight() const noexcept { return sending_ || !sent_.empty(); }
    bool Awaiting() const noexcept;
    std::size_t Pending() const noexcept { return pending_; }

    // True while our records do not come back (another program's hook before ours swallows
    // injected keys), or come back and do not reach the system behind every hook (one after ours
    // does): holding real keys back for them would lose the keys too. Ends with the first record
    // of ours that comes back, and where the system's key state can be read, with the first check
    // that reaches it.
    bool Swallowed() const noexcept { return swallowed_ || undelivered_; }
    // True while a real key has overtaken records of ours that no hook handed back (a hook before
    // ours holds or swallowed them): keys pass as typed meanwhile, so that none is lost.
    bool Doubtful() const noexcept { return overtaken_; }
    // A real key reached our hook, stamped `time` by the system.
    void NoteRealKey(std::uint32_t time) noexcept;
    // How long the system waits for each hook (the longest a hook behind ours can hold a check).
    void SetHookTimeout(std::uint32_t ms) noexcept { hookTimeoutMs_ = ms; }
    // Looks whether the check on its way has reached the system's key state, and judges;
    // `laterEvent`: an event sent after the check has reached our hook now.
    void LookAtDelivery(bool laterEvent = false) noexcept;
    // True while the system refuses our records and releases are owed to it.
    bool Refusing() const noexcept { return refused_; }
    // A record that comes back and is swallowed by our own hook, to learn whether records come
    // back again. At most one on its way at a time.
    void SendProbe();

    // The state of `vk`'s key (Shift, Ctrl and Alt count left and right as one) as the keys of
    // ours still on their way leave it: -1 when none is, else 1 (down) or 0 (up).
    int PendingState(std::uint32_t vk) const noexcept;
    // True while another program's injected key holds `vk`'s key down (Shift, Ctrl and Alt count
    // left and right as one): the system's key for everyone, whatever ours on their way say.
    bool OthersHold(std::uint32_t vk) const noexcept { return modifiers_.OthersHold(vk); }
    // KeyStateSource: the system's key state, and whether keys of ours are on their way for a key.
    bool SystemKeyDown(std::uint32_t vk) override { return port_.IsKeyDown(vk); }
    bool OursOnTheWay(std::uint32_t vk) override { return count_[CountedKey(vk)] > 0; }
    // An injected event reached the hook: whether it is one of ours, which then no longer counts
    // as pending (and every record of ours sent before it that has not come back is lost).
    Returned NoteInjected(const KeyEvent& event) noexcept;
    // Gives up the records of ours sent more than kReturnLimitMs ago and not back yet. A real key
    // is decided only after this: they may be what tells that our keystrokes are swallowed.
    void ExpireLost() noexcept {
        ExpireSent(port_.Now());
        LookAtDelivery(true);
    }
    // Nothing sent before comes back through the hook (it was put in anew).
    void ForgetSent() noexcept;

    // Sends the next chunk. A chunk is never cut while a modifier of our own output is down, so
    // that no real key is decided between its press and its release. Throws
    // AppError(kErrKeyboardOutput) when the system refuses records; everything still queued is
    // then dropped (it could not be typed either), except the releases owed to the system (the
    // modifiers we left down, the user's own releases among the dropped keys), which are sent as
    // soon as the system accepts input again.
    void Drain();
    // Switching off: the long texts still to be typed (Pause's clipboard, waited for or under
    // way) are not typed any more. What the keys typed before the switch caused still goes out,
    // and so do held-back real keys, in their order; a modifier our output left down is released.
    void StopOutput();
    void Clear() noexcept;

    // Counters for tests and measurements.
    std::uint64_t LostRecords() const noexcept { return lost_; }
    const DeliveryCheck& Delivery() const noexcept { return check_; }
    bool ReturnsInside() const noexcept { return returnsInside_; }

  private:
    enum class Kind : std::uint8_t { Records, Replay, Text, Awaited };
    struct Batch {
        Kind kind = Kind::Records;
        std::vector<KeyRecord> records;
        std::size_t next = 0;  // first record not yet sent
        std::string text;      // Kind::Text: what is still to be made into records
        std::size_t textPos = 0;
        std::uint64_t ticket = 0;  // Kind::Awaited
    };
    struct Sent {
        std::uint8_t key;
        bool up;
        bool probe;
        std::uint16_t seq;
        std::uintptr_t ownExtra;  // a held-back key's own mark, kept for its receiver; else 0
        std::uint32_t at;
    };
    void Wake(bool afterChunk);
    bool QueueProbe();
    bool CanCheck();
    std::optional<KeyRecord> CheckRecord();
    void LoseCheck() noexcept;
    void MakeMoreText(Batch& b);
    void CountMade(const std::vector<KeyRecord>& records, std::size_t from) noexcept;
    void Recount() noexcept;
    void ExpireSent(std::uint32_t now) noexcept;
    void LoseFront(std::size_t n) noexcept;
    void NoteAccepted(std::span<const KeyRecord> records,
                      std::span<const std::uint8_t> replay) noexcept;
    std::vector<KeyRecord> ReleaseOutputModifiers();
    void OweStillDown() noexcept;
    void OweReleases(const std::vector<KeyRecord>& droppedReplays) noexcept;
    bool SendOwed() noexcept;
    std::size_t SendMarked(std::span<KeyRecord> records, std::span<const std::uint8_t> probe,
                           std::uint32_t& error);

    OutputPort& port_;
    ModifierState ownModifiers_;
    ModifierState& modifiers_;
    std::deque<Batch> batches_;
    std::size_t pending_ = 0;
    std::vector<KeyRecord> chunk_;
    std::vector<std::uint8_t> chunkReplay_;  // per record of chunk_: a held-back real key
    bool sending_ = false;
    bool wakeRequested_ = false;
    std::uint64_t nextTicket_ = 1;
    std::uint16_t nextSeq_ = 1;
    std::deque<Sent> sent_;          // sent, not yet handed back, in order
    std::uint16_t count_[256] = {};  // pending records per counted key
    bool lastDown_[256] = {};        // the state the latest pending record leaves
    std::vector<KeyRecord> owed_;    // releases the system refused, sent when it accepts again
    bool swallowed_ = false;
    bool charactersAsKeys_ = false;
    bool refused_ = false;         // the last send was refused; a retry is due
    std::uint32_t lostInRow_ = 0;  // records of ours lost since the last that came back
    bool probeOut_ = false;
    std::uint64_t lost_ = 0;
    std::size_t returnedSinceSend_ = 0;
    std::size_t sendSize_ = 0;
    std::uint32_t sendStart_ = 0;
    DeliveryCheck check_;
    std::uint16_t checkSeq_ = 0;  // the sequence number of the check on its way
    bool undelivered_ = false;    // a check did not reach the system's key state
    bool overtaken_ = false;      // a real key came through before records of ours sent earlier
    bool checkWanted_ = false;    // a check goes out with the next drain, output or none
    std::uint32_t hookTimeoutMs_ = 300;
    bool returnsInside_ = false;  // the system hands our records back inside the send
};

}  // namespace vx
