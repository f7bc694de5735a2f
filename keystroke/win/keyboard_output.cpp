#include "keyboard_output.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app_error.h"
#include "win_util.h"

namespace vx::win {
namespace {

INPUT KeyInput(WORD vk, WORD scan, DWORD flags) noexcept {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = scan;
    in.ki.dwFlags = flags;
    return in;
}

// A key by its virtual-key code, with its scan code so that programs reading scan codes see the
// real key, and the extended flag where the key lives in the extended block.
INPUT VirtualKeyInput(WORD vk, bool up) noexcept {
    DWORD flags = up ? KEYEVENTF_KEYUP : 0;
    if (IsExtendedKey(vk)) flags |= KEYEVENTF_EXTENDEDKEY;
    const WORD scan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    return KeyInput(vk, scan, flags);
}

INPUT UnicodeInput(WORD unit, bool up) noexcept {
    return KeyInput(0, unit, KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0));
}

// Shift, Ctrl and Alt in VkKeyScanW's shift-state bits.
constexpr std::array<std::pair<int, WORD>, 3> kLayoutModifiers = {
    {{1, VK_SHIFT}, {2, VK_CONTROL}, {4, VK_MENU}}};

// A character typed as the key that produces it on the current layout, so that held modifiers
// act on it ("^c" is Ctrl+C, not a "c" character). The layout's own shift state for the
// character is pressed around the key. A character the layout cannot type goes as a Unicode
// character instead.
void AppendCharKey(std::vector<INPUT>& out, WORD unit, bool up) {
    const SHORT scan = VkKeyScanW(static_cast<WCHAR>(unit));
    if (scan == -1) {
        out.push_back(UnicodeInput(unit, up));
        return;
    }
    const WORD vk = LOBYTE(scan);
    const int shiftState = HIBYTE(scan);
    if (!up) {
        for (const auto& [bit, mod] : kLayoutModifiers)
            if (shiftState & bit) out.push_back(VirtualKeyInput(mod, false));
        out.push_back(VirtualKeyInput(vk, false));
    } else {
        out.push_back(VirtualKeyInput(vk, true));
        for (auto it = kLayoutModifiers.rbegin(); it != kLayoutModifiers.rend(); ++it)
            if (shiftState & it->first) out.push_back(VirtualKeyInput(it->second, true));
    }
}

// Shift, Ctrl and Alt are counted as one key whichever side they are on: the hook reports the
// side, the sender may name the key without one.
std::uint8_t CountedKey(std::uint32_t vk) noexcept {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU:
            return VK_MENU;
        default:
            return static_cast<std::uint8_t>(vk & 0xFF);
    }
}

bool IsUnicode(const INPUT& in) noexcept {
    return (in.ki.dwFlags & KEYEVENTF_UNICODE) != 0;
}
bool IsUp(const INPUT& in) noexcept {
    return (in.ki.dwFlags & KEYEVENTF_KEYUP) != 0;
}
bool IsModifierKey(WORD vk) noexcept {
    return (vk >= VK_SHIFT && vk <= VK_MENU) || (vk >= VK_LSHIFT && vk <= VK_RMENU) ||
           vk == VK_LWIN || vk == VK_RWIN;
}

// The key a record is counted under: characters come back to the hook as VK_PACKET.
std::uint8_t RecordKey(const INPUT& in) noexcept {
    return IsUnicode(in) ? static_cast<std::uint8_t>(vk::kPacket) : CountedKey(in.ki.wVk);
}

// A long text is made into records this many UTF-16 units at a time.
constexpr std::size_t kTextPiece = 32;

}  // namespace

std::vector<INPUT> BuildInputs(const std::vector<KeyStroke>& strokes) {
    std::vector<INPUT> out;
    out.reserve(strokes.size());
    for (const KeyStroke& s : strokes) {
        switch (s.kind) {
            case KeyStroke::Kind::Unicode:
                out.push_back(UnicodeInput(s.unit, s.up));
                break;
            case KeyStroke::Kind::VirtualKey:
                out.push_back(VirtualKeyInput(s.unit, s.up));
                break;
            case KeyStroke::Kind::CharKey:
                AppendCharKey(out, s.unit, s.up);
                break;
        }
    }
    return out;
}

INPUT ReplayInput(const KeyEvent& event) noexcept {
    DWORD flags = 0;
    if (event.flags & kFlagExtended) flags |= KEYEVENTF_EXTENDEDKEY;
    if (event.flags & kFlagUp) flags |= KEYEVENTF_KEYUP;
    INPUT in = KeyInput(static_cast<WORD>(event.vkCode), static_cast<WORD>(event.scanCode), flags);
    in.ki.dwExtraInfo = static_cast<ULONG_PTR>(event.extraInfo);
    return in;
}

std::vector<INPUT> LiteralInputs(std::wstring_view text) {
    return BuildInputs(ToKeyStrokes(ParseKeySequence(EscapeKeySequence(Narrow(text)))));
}

KeyOutputQueue::KeyOutputQueue(InputSender send, DrainRequest wake)
    : send_(std::move(send)), wake_(std::move(wake)) {}

void KeyOutputQueue::Wake(bool afterChunk) {
    if (wakeRequested_ || sending_) return;  // a Drain is due anyway
    wakeRequested_ = true;
    try {
        wake_(afterChunk);
    } catch (...) {
        wakeRequested_ = false;
        throw;
    }
}

// Records count as pending from the moment they are made.
void KeyOutputQueue::CountMade(const std::vector<INPUT>& inputs, std::size_t from) noexcept {
    for (std::size_t i = from; i < inputs.size(); ++i) {
        const INPUT& in = inputs[i];
        const std::uint8_t key = RecordKey(in);
        ++count_[key];
        lastDown_[key] = !IsUp(in);
    }
}

// After records were dropped unsent: the counts anew from what is still on its way.
void KeyOutputQueue::Recount() noexcept {
    std::fill(std::begin(count_), std::end(count_), std::uint16_t{0});
    for (const Sent& s : sent_) {
        ++count_[s.key];
        lastDown_[s.key] = !s.up;
    }
    for (const Batch& b : batches_) CountMade(b.inputs, b.next);
}

void KeyOutputQueue::Enqueue(std::vector<INPUT> inputs) {
    if (inputs.empty()) return;
    pending_ += inputs.size();
    CountMade(inputs, 0);
    Batch batch;
    batch.inputs = std::move(inputs);
    batches_.push_back(std::move(batch));
    Wake(false);
}

void KeyOutputQueue::EnqueueText(std::wstring text) {
    if (text.empty()) return;
    Batch batch;
    batch.kind = Kind::Text;
    batch.text = std::move(text);
    batches_.push_back(std::move(batch));
    Wake(false);
}

std::uint64_t KeyOutputQueue::EnqueueAwaited() {
    Batch batch;
    batch.kind = Kind::Awaited;
    const std::uint64_t ticket = nextTicket_++;
    batch.ticket = ticket;
    batches_.push_back(std::move(batch));
    return ticket;
}

void KeyOutputQueue::Fulfil(std::uint64_t ticket, std::wstring text) {
    for (auto it = batches_.begin(); it != batches_.end(); ++it) {
        if (it->kind != Kind::Awaited || it->ticket != ticket) continue;
        if (text.empty()) {
            batches_.erase(it);
        } else {
            it->kind = Kind::Text;
            it->text = std::move(text);
        }
        if (!batches_.empty()) Wake(false);
        return;
    }
}

void KeyOutputQueue::Abandon(std::uint64_t ticket) {
    Fulfil(ticket, {});
}

bool KeyOutputQueue::Awaiting() const noexcept {
    return !batches_.empty() && batches_.front().kind == Kind::Awaited;
}

void KeyOutputQueue::EnqueueReplay(const KeyEvent& event, std::size_t mark) {
    Batch batch;
    batch.kind = Kind::Replay;
    batch.inputs = {ReplayInput(event)};
    CountMade(batch.inputs, 0);
    if (mark < batches_.size())
        batches_.insert(batches_.begin() + static_cast<std::ptrdiff_t>(mark), std::move(batch));
    else
        batches_.push_back(std::move(batch));
    ++pending_;
    Wake(false);
}

int KeyOutputQueue::PendingState(std::uint32_t vk) const noexcept {
    const std::uint8_t key = CountedKey(vk);
    if (count_[key] == 0) return -1;
    return lastDown_[key] ? 1 : 0;
}

// Records come back in the order they were sent, other programs' injected keys in between. One
// that does not come back (another hook swallowed it) is passed over by the next that does.
void KeyOutputQueue::NoteInjected(const KeyEvent& event, std::uint32_t now) noexcept {
    ExpireSent(now);
    const std::uint8_t key = CountedKey(event.vkCode);
    const bool up = (event.flags & kFlagUp) != 0;
    const std::size_t window = std::min<std::size_t>(sent_.size(), 32);
    // Wine hands a character's release back without the release flag: characters match either way.
    const bool character = key == vk::kPacket;
    for (std::size_t i = 0; i < window; ++i) {
        if (sent_[i].key != key || (sent_[i].up != up && !character)) continue;
        for (std::size_t j = 0; j <= i; ++j) {
            --count_[sent_.front().key];
            sent_.pop_front();
        }
        return;
    }
}

void KeyOutputQueue::ExpireSent(std::uint32_t now) noexcept {
    while (!sent_.empty() && static_cast<std::int32_t>(now - sent_.front().at) >
                                 static_cast<std::int32_t>(kReturnLimitMs)) {
        --count_[sent_.front().key];
        sent_.pop_front();
    }
}

void KeyOutputQueue::ForgetSent() noexcept {
    for (const Sent& s : sent_) --count_[s.key];
    sent_.clear();
}

// The next piece of a long text. A piece never ends between the two halves of a surrogate pair
// or between the CR and LF of a line break.
void KeyOutputQueue::MakeMoreText(Batch& b) {
    std::size_t n = std::min(kTextPiece, b.text.size() - b.textPos);
    while (b.textPos + n < b.text.size()) {
        const wchar_t last = b.text[b.textPos + n - 1];
        if (last != L'\r' && !(last >= 0xD800 && last < 0xDC00)) break;
        ++n;
    }
    b.inputs = LiteralInputs(std::wstring_view(b.text).substr(b.textPos, n));
    b.next = 0;
    b.textPos += n;
    if (b.textPos == b.text.size()) b.text = std::wstring();  // its memory goes at once
    pending_ += b.inputs.size();
    CountMade(b.inputs, 0);
}

void KeyOutputQueue::NoteAccepted(std::span<const INPUT> records,
                                  std::span<const std::uint8_t> replay) noexcept {
    for (std::size_t i = 0; i < records.size(); ++i) {
        const INPUT& in = records[i];
        if (IsUnicode(in) || !IsModifierKey(in.ki.wVk)) continue;
        (replay[i] ? replayDown_ : outputDown_)[in.ki.wVk & 0xFF] = !IsUp(in);
    }
}

// Releases what the system would otherwise keep down for ever: every modifier our own output
// pressed and did not release, and (after a refusal) every held-back modifier whose release the
// user has typed but which is dropped unsent.
void KeyOutputQueue::ReleaseLeftDown(bool outputOnly, const std::deque<Batch>& dropped) noexcept {
    try {
        std::vector<INPUT> releases;
        for (unsigned vk = 0; vk < 256; ++vk) {
            bool release = outputDown_[vk];
            outputDown_[vk] = false;
            if (!outputOnly && replayDown_[vk]) {
                int user = -1;  // the user's latest state of the key among the dropped records
                for (const Batch& b : dropped)
                    if (b.kind == Kind::Replay && (b.inputs.front().ki.wVk & 0xFF) == vk)
                        user = IsUp(b.inputs.front()) ? 0 : 1;
                if (user == 0) {
                    release = true;
                    replayDown_[vk] = false;
                }
            }
            if (release) {
                INPUT in{};
                in.type = INPUT_KEYBOARD;
                in.ki.wVk = static_cast<WORD>(vk);
                in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
                in.ki.dwFlags =
                    KEYEVENTF_KEYUP |
                    (IsExtendedKey(static_cast<std::uint16_t>(vk)) ? KEYEVENTF_EXTENDEDKEY : 0);
                releases.push_back(in);
            }
        }
        if (!releases.empty()) send_(std::span<INPUT>(releases));
    } catch (...) {
    }
}

void KeyOutputQueue::Drain() {
    wakeRequested_ = false;
    if (batches_.empty() || sending_) return;
    const std::uint32_t now = Now();
    ExpireSent(now);

    // The chunk leaves the queue before it is sent: where the system delivers the injected keys
    // inside SendInput (Wine), the hook runs meanwhile and must already see the queue as it will
    // be afterwards. `sending_` keeps real keys waiting until the chunk is out. A chunk ends only
    // where no modifier of our own output is down.
    chunk_.clear();
    chunkReplay_.clear();
    std::array<bool, 256> down{};
    std::copy(std::begin(outputDown_), std::end(outputDown_), down.begin());
    int held = static_cast<int>(std::count(down.begin(), down.end(), true));
    while (!batches_.empty()) {
        Batch& b = batches_.front();
        if (b.kind == Kind::Awaited) break;  // its text is not there yet
        if (chunk_.size() >= kChunk && held == 0) break;
        if (b.next == b.inputs.size()) {
            if (b.kind == Kind::Text && b.textPos < b.text.size()) {
                MakeMoreText(b);
            } else {
                batches_.pop_front();
            }
            continue;
        }
        const INPUT& in = b.inputs[b.next++];
        chunk_.push_back(in);
        chunkReplay_.push_back(b.kind == Kind::Replay ? 1 : 0);
        if (b.kind != Kind::Replay && !IsUnicode(in) && IsModifierKey(in.ki.wVk)) {
            bool& d = down[in.ki.wVk & 0xFF];
            if (IsUp(in) && d) --held;
            if (!IsUp(in) && !d) ++held;
            d = !IsUp(in);
        }
    }
    if (chunk_.empty()) {
        if (!batches_.empty() && !Awaiting()) Wake(true);
        return;
    }
    pending_ -= chunk_.size();
    // Stamped before the call: under Wine the records come back to the hook inside it.
    for (const INPUT& in : chunk_) sent_.push_back({RecordKey(in), IsUp(in), now});
    sending_ = true;
    UINT sent = 0;
    DWORD error = 0;
    try {
        sent = send_(std::span<INPUT>(chunk_));
        if (sent != chunk_.size()) error = GetLastError();
    } catch (...) {
        sent = 0;
        error = ERROR_GEN_FAILURE;
    }
    sending_ = false;
    sent = std::min<UINT>(sent, static_cast<UINT>(chunk_.size()));
    NoteAccepted(std::span<const INPUT>(chunk_).first(sent),
                 std::span<const std::uint8_t>(chunkReplay_).first(sent));
    if (sent != chunk_.size()) {
        // The refused records never come back.
        for (std::size_t i = sent; i < chunk_.size() && !sent_.empty(); ++i) sent_.pop_back();
        // The refused part of the chunk is dropped with the rest: its held-back releases count.
        std::deque<Batch> dropped;
        for (std::size_t i = sent; i < chunk_.size(); ++i)
            if (chunkReplay_[i]) {
                Batch b;
                b.kind = Kind::Replay;
                b.inputs = {chunk_[i]};
                dropped.push_back(std::move(b));
            }
        for (Batch& b : batches_) dropped.push_back(std::move(b));
        Clear();
        ReleaseLeftDown(false, dropped);
        throw AppError(kErrKeyboardOutput,
                       "The system refused the keystrokes (error " + std::to_string(error) + ").");
    }
    if (!batches_.empty() && !Awaiting()) Wake(true);
}

void KeyOutputQueue::StopOutput() {
    std::deque<Batch> kept;
    pending_ = 0;
    for (Batch& b : batches_)
        if (b.kind == Kind::Replay || b.kind == Kind::Records) {
            pending_ += b.inputs.size() - b.next;
            kept.push_back(std::move(b));
        }
    batches_.swap(kept);
    Recount();
    // While a chunk is being sent the rest of it still goes out, and a chunk ends with our
    // modifiers released.
    if (!sending_) ReleaseLeftDown(true, {});
    if (!batches_.empty()) Wake(false);
}

void KeyOutputQueue::Clear() noexcept {
    batches_.clear();
    pending_ = 0;
    Recount();
}

}  // namespace vx::win
