// Keystroke output: key-sequence strokes turned into SendInput records, and the queue that types
// them after the hook callback has returned, in order, a chunk at a time.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "key_event.h"
#include "key_sequence.h"

namespace vx::win {

// The SendInput records for the strokes, in order.
std::vector<INPUT> BuildInputs(const std::vector<KeyStroke>& strokes);

// The records that type `text` literally (no notation), as Pause types the clipboard.
std::vector<INPUT> LiteralInputs(std::wstring_view text);

// A real key event typed again as it came (same key, scan code, press or release, extended flag,
// and the extra information its sender gave it).
INPUT ReplayInput(const KeyEvent& event) noexcept;

// Sends records to the system; returns how many it accepted. SendInput in the program.
using InputSender = std::function<UINT(std::span<INPUT>)>;

// Asks for a later Drain call. `afterChunk` is false when new output arrives (the program posts
// a message to its output window at once) and true when a Drain leaves output behind (the
// program then lets its own windows' input and painting go first).
using DrainRequest = std::function<void(bool afterChunk)>;

// Output waiting to be typed. Enqueue never sends: it asks for a later Drain, and each Drain
// sends about kChunk records, then asks again, so the hook runs between chunks however long the
// output is.
//
// The queue also answers for the key state the user has given while keys of ours are on their way:
// a held-back real key (typed again in its turn), and every key of our own output, counts as
// "pending" from the moment it is queued until the system hands it back to the hook. Until then
// the system's key state may or may not include it (Wine applies the records of one SendInput one
// at a time and runs the hook for real keys in between; Windows applies them after SendInput has
// returned), so a decision made meanwhile must not read it there.
class KeyOutputQueue {
  public:
    static constexpr std::size_t kChunk = 64;
    // A record sent but not handed back this long after is taken as lost (another program's hook
    // swallowed it): it stops counting as pending.
    static constexpr std::uint32_t kReturnLimitMs = 3000;

    KeyOutputQueue(InputSender send, DrainRequest wake);

    void Enqueue(std::vector<INPUT> inputs);
    // A literal text of any length, made into records a piece at a time as it is typed: a long
    // text never holds more than a chunk's worth of records.
    void EnqueueText(std::wstring text);
    // An output whose text comes later (the clipboard, read elsewhere). It keeps its place: what
    // is queued after it waits until Fulfil or Abandon names its ticket.
    std::uint64_t EnqueueAwaited();
    void Fulfil(std::uint64_t ticket, std::wstring text);
    void Abandon(std::uint64_t ticket);
    // A held-back real key, typed in its turn: at the end of the queue, or ahead of everything
    // enqueued since Mark() returned `mark`.
    void EnqueueReplay(const KeyEvent& event, std::size_t mark = SIZE_MAX);
    std::size_t Mark() const noexcept { return batches_.size(); }

    // True while output waits, is being sent, or is on its way back to the hook. A real key that
    // would pass must then wait its turn instead of overtaking the output.
    bool Busy() const noexcept { return !batches_.empty() || sending_ || !sent_.empty(); }
    // True while the front of the queue waits for its text.
    bool Awaiting() const noexcept;
    // Records made and waiting to be sent (a long text's records are made as it goes).
    std::size_t Pending() const noexcept { return pending_; }

    // The state of `vk`'s key (Shift, Ctrl and Alt count left and right as one) as the keys of
    // ours still on their way leave it: -1 when none is, else 1 (down) or 0 (up).
    int PendingState(std::uint32_t vk) const noexcept;
    // An injected event reached the hook at `now`: when it is one of ours coming back, it no
    // longer counts as pending.
    void NoteInjected(const KeyEvent& event, std::uint32_t now) noexcept;
    // Nothing sent before comes back through the hook (it was put in anew).
    void ForgetSent() noexcept;
    // The tick count the queue stamps its records with when they are sent.
    void SetClock(std::function<std::uint32_t()> now) { now_ = std::move(now); }

    // Sends the next chunk. A chunk is never cut while a modifier of our own output is down, so
    // that no real key is decided between its press and its release. Throws
    // AppError(kErrKeyboardOutput) when the system refuses records; everything still queued is
    // then dropped (it could not be typed either) and the modifiers we left down are released.
    void Drain();
    // Switching off: the long texts still to be typed (Pause's clipboard, waited for or under
    // way) are not typed any more. What the keys typed before the switch caused still goes out,
    // and so do held-back real keys, in their order; a modifier our output left down is released.
    void StopOutput();
    void Clear() noexcept;

  private:
    enum class Kind : std::uint8_t { Records, Replay, Text, Awaited };
    // One output, or one held-back key, as it was enqueued: a long output is kept as built,
    // never copied record by record.
    struct Batch {
        Kind kind = Kind::Records;
        std::vector<INPUT> inputs;
        std::size_t next = 0;  // first record not yet sent
        std::wstring text;     // Kind::Text: what is still to be made into records
        std::size_t textPos = 0;
        std::uint64_t ticket = 0;  // Kind::Awaited
    };
    struct Sent {
        std::uint8_t key;  // the counted key (see CountedKey)
        bool up;
        std::uint32_t at;
    };
    void Wake(bool afterChunk);
    void MakeMoreText(Batch& b);
    void CountMade(const std::vector<INPUT>& inputs, std::size_t from) noexcept;
    void Recount() noexcept;
    void ExpireSent(std::uint32_t now) noexcept;
    void NoteAccepted(std::span<const INPUT> records,
                      std::span<const std::uint8_t> replay) noexcept;
    void ReleaseLeftDown(bool outputOnly, const std::deque<Batch>& dropped) noexcept;
    std::uint32_t Now() const { return now_ ? now_() : GetTickCount(); }

    InputSender send_;
    DrainRequest wake_;
    std::function<std::uint32_t()> now_;
    std::deque<Batch> batches_;
    std::size_t pending_ = 0;
    std::vector<INPUT> chunk_;
    bool sending_ = false;
    bool wakeRequested_ = false;
    std::uint64_t nextTicket_ = 1;
    std::deque<Sent> sent_;                  // sent, not yet handed back, in order
    std::uint16_t count_[256] = {};          // pending records per counted key
    bool lastDown_[256] = {};                // the state the latest pending record leaves
    std::vector<std::uint8_t> chunkReplay_;  // per record of chunk_: a held-back real key
    bool outputDown_[256] = {};  // modifiers our own output pressed and has not released
    bool replayDown_[256] = {};  // modifiers typed again down and not yet typed again up
};

}  // namespace vx::win
