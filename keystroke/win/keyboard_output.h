// Keystroke output: key-sequence strokes turned into SendInput records, and the queue that types
// them after the hook callback has returned, in order, a chunk at a time.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "key_event.h"
#include "key_sequence.h"

namespace vx::win {

// The SendInput records for the strokes, in order.
std::vector<INPUT> BuildInputs(const std::vector<KeyStroke>& strokes);

// A real key event typed again as it came (same key, scan code, press or release, extended flag).
INPUT ReplayInput(const KeyEvent& event) noexcept;

// Makes an output's records when its turn comes (see KeyOutputQueue::EnqueueDeferred).
using DeferredOutput = std::function<std::vector<INPUT>()>;

// Sends records to the system; returns how many it accepted. SendInput in the program.
using InputSender = std::function<UINT(std::span<INPUT>)>;

// Asks for a later Drain call. `afterChunk` is false when new output arrives (the program posts
// a message to its output window at once) and true when a Drain leaves output behind (the
// program then lets its own windows' input and painting go first).
using DrainRequest = std::function<void(bool afterChunk)>;

// Output waiting to be typed. Enqueue never sends: it asks for a later Drain, and each Drain
// sends at most kChunk records, then asks again, so the hook runs between chunks however long
// the output is.
class KeyOutputQueue {
  public:
    static constexpr std::size_t kChunk = 64;

    KeyOutputQueue(InputSender send, DrainRequest wake);

    void Enqueue(std::vector<INPUT> inputs);
    // An output whose records are made only when everything queued before it has been sent, by a
    // Drain, never inside the hook callback: `make` may wait (the clipboard's owner may render
    // late). Keys arriving meanwhile queue behind it. When `make` throws, only this output is
    // dropped and Drain rethrows after the rest has been scheduled.
    void EnqueueDeferred(DeferredOutput make);
    // A held-back real key, typed in its turn: at the end of the queue, or ahead of everything
    // enqueued since Mark() returned `mark`.
    void EnqueueReplay(const KeyEvent& event, std::size_t mark = SIZE_MAX);
    std::size_t Mark() const noexcept { return batches_.size(); }

    // True while output waits or a chunk is being sent. A real key that would pass must then
    // wait its turn instead of overtaking the output.
    bool Busy() const noexcept { return !batches_.empty() || sending_; }
    // Records waiting to be sent.
    std::size_t Pending() const noexcept { return pending_; }

    // The key state the user last gave a held-back key, while its replay has not been sent.
    // Returns -1 when no event of `vk` is held back, else 1 (down) or 0 (up).
    int HeldBackState(std::uint32_t vk) const noexcept;

    // Sends the next chunk. Throws AppError(kErrKeyboardOutput) when the system refuses records;
    // everything still queued is then dropped (it could not be typed either).
    void Drain();
    void Clear() noexcept;

  private:
    // One output, or one held-back key, as it was enqueued: a long output is kept as built,
    // never copied record by record.
    struct Batch {
        std::vector<INPUT> inputs;
        std::size_t next = 0;  // first record not yet sent
        bool replay = false;
        DeferredOutput make;  // set until the records have been made
    };
    // Makes the records of the deferred output at the front of the queue.
    void MakeFront();
    void Wake(bool afterChunk);

    InputSender send_;
    DrainRequest wake_;
    std::deque<Batch> batches_;
    std::size_t pending_ = 0;
    std::vector<INPUT> chunk_;
    bool sending_ = false;
    bool wakeRequested_ = false;
    std::uint16_t heldCount_[256] = {};  // held-back events per virtual key, not yet sent
    bool heldDown_[256] = {};            // the latest held-back state per virtual key
};

}  // namespace vx::win
