#include "keyboard_output.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app_error.h"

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

void KeyOutputQueue::Enqueue(std::vector<INPUT> inputs) {
    if (inputs.empty()) return;
    pending_ += inputs.size();
    batches_.push_back({std::move(inputs), 0, false, nullptr});
    Wake(false);
}

void KeyOutputQueue::EnqueueDeferred(DeferredOutput make) {
    Batch batch;
    batch.make = std::move(make);
    batches_.push_back(std::move(batch));
    Wake(false);
}

void KeyOutputQueue::EnqueueReplay(const KeyEvent& event, std::size_t mark) {
    const std::size_t vk = event.vkCode & 0xFF;
    Batch batch{{ReplayInput(event)}, 0, true, nullptr};
    if (mark < batches_.size())
        batches_.insert(batches_.begin() + static_cast<std::ptrdiff_t>(mark), std::move(batch));
    else
        batches_.push_back(std::move(batch));
    ++pending_;
    ++heldCount_[vk];
    heldDown_[vk] = (event.flags & kFlagUp) == 0;
    Wake(false);
}

int KeyOutputQueue::HeldBackState(std::uint32_t vk) const noexcept {
    if (vk > 0xFF || heldCount_[vk] == 0) return -1;
    return heldDown_[vk] ? 1 : 0;
}

void KeyOutputQueue::Drain() {
    wakeRequested_ = false;
    if (batches_.empty() || sending_) return;

    // The chunk leaves the queue before it is sent: where the system delivers the injected keys
    // inside SendInput (Wine), the hook runs meanwhile and must already see the queue as it will
    // be afterwards. `sending_` keeps real keys waiting until the chunk is out.
    chunk_.clear();
    while (chunk_.size() < kChunk && !batches_.empty()) {
        if (batches_.front().make) {
            if (!chunk_.empty()) break;  // what came before goes out first
            MakeFront();
            continue;
        }
        Batch& b = batches_.front();
        if (b.inputs.empty()) {  // a deferred output that made nothing
            batches_.pop_front();
            continue;
        }
        const std::size_t n = std::min(kChunk - chunk_.size(), b.inputs.size() - b.next);
        chunk_.insert(chunk_.end(), b.inputs.begin() + static_cast<std::ptrdiff_t>(b.next),
                      b.inputs.begin() + static_cast<std::ptrdiff_t>(b.next + n));
        b.next += n;
        if (b.next == b.inputs.size()) {
            if (b.replay) --heldCount_[b.inputs.front().ki.wVk & 0xFF];
            batches_.pop_front();
        }
    }
    if (chunk_.empty()) {
        if (!batches_.empty()) Wake(true);
        return;
    }
    pending_ -= chunk_.size();
    sending_ = true;
    UINT sent = 0;
    try {
        sent = send_(std::span<INPUT>(chunk_));
    } catch (...) {
        sending_ = false;
        Clear();
        throw;
    }
    sending_ = false;
    if (sent != chunk_.size()) {
        const DWORD error = GetLastError();
        Clear();
        throw AppError(kErrKeyboardOutput,
                       "The system refused the keystrokes (error " + std::to_string(error) + ").");
    }
    if (!batches_.empty()) Wake(true);
}

// `sending_` holds while the records are made: real keys the system delivers meanwhile (a wait
// for another program lets it) queue behind this output, and no second Drain starts.
void KeyOutputQueue::MakeFront() {
    DeferredOutput make = std::move(batches_.front().make);
    batches_.front().make = nullptr;
    sending_ = true;
    try {
        batches_.front().inputs = make();
    } catch (...) {
        sending_ = false;
        batches_.pop_front();
        if (!batches_.empty()) {
            try {
                Wake(true);
            } catch (...) {
            }
        }
        throw;
    }
    sending_ = false;
    pending_ += batches_.front().inputs.size();
}

void KeyOutputQueue::Clear() noexcept {
    batches_.clear();
    pending_ = 0;
    std::fill(std::begin(heldCount_), std::end(heldCount_), std::uint16_t{0});
}

}  // namespace vx::win
