// A scripted system for the keyboard path's tests: a US keyboard layout, a keystroke sender that
// records every chunk and hands the records back to the hook either inside the send (as Wine
// does) or after it (as Windows does), a settable clock, the key state, the clipboard requests,
// and what the focused application receives.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "key_pipeline.h"
#include "key_record.h"
#include "text_box.h"

namespace vx::test {

// The US layout: scan codes as MapVirtualKey gives them (0 for a key it does not know), and the
// keys of a-z, A-Z (with Shift) and the digits.
class FakeKeyLayout final : public KeyLayout {
  public:
    std::uint16_t ScanCodeOf(std::uint16_t vk) override {
        static constexpr std::uint8_t kLetters[26] = {
            0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
            0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        if (vk >= 'A' && vk <= 'Z') return kLetters[vk - 'A'];
        if (vk >= '1' && vk <= '9') return static_cast<std::uint16_t>(0x02 + (vk - '1'));
        if (vk >= vk::kF1 && vk < vk::kF1 + 10)
            return static_cast<std::uint16_t>(0x3B + vk - vk::kF1);
        switch (vk) {
            case '0':
                return 0x0B;
            case vk::kBack:
                return 0x0E;
            case vk::kTab:
                return 0x0F;
            case vk::kReturn:
                return 0x1C;
            case vk::kShift:
            case vk::kLShift:
                return 0x2A;
            case vk::kRShift:
                return 0x36;
            case vk::kControl:
            case 162:
            case 163:
                return 0x1D;
            case vk::kMenu:
            case 164:
            case 165:
                return 0x38;
            case vk::kPause:
                return 0x45;
            case vk::kEscape:
                return 0x01;
            case vk::kSpace:
                return 0x39;
            case 33:
                return 0x49;  // Page Up
            case 34:
                return 0x51;  // Page Down
            case 35:
                return 0x4F;  // End
            case 36:
                return 0x47;  // Home
            case 37:
                return 0x4B;  // Left
            case 38:
                return 0x48;  // Up
            case 39:
                return 0x4D;  // Right
            case 40:
                return 0x50;  // Down
            case 45:
                return 0x52;  // Insert
            case vk::kDelete:
                return 0x53;
            case vk::kLWin:
                return 0x5B;
            case vk::kRWin:
                return 0x5C;
            case 122:
                return 0x57;  // F11
            case vk::kF12:
                return 0x58;
            case vk::kComma:
                return 0x33;
            case vk::kPeriod:
                return 0x34;
            default:
                return 0;
        }
    }
    std::optional<CharKey> KeyForChar(char16_t unit) override {
        if (unit >= u'a' && unit <= u'z') return CharKey{static_cast<std::uint16_t>(unit - 32), 0};
        if (unit >= u'A' && unit <= u'Z') return CharKey{static_cast<std::uint16_t>(unit), 1};
        if (unit >= u'0' && unit <= u'9') return CharKey{static_cast<std::uint16_t>(unit), 0};
        return std::nullopt;
    }
};

// How the system hands injected records back to the low-level hook.
enum class Delivery {
    InsideSend,  // Wine: one by one, inside the send call, on the sending thread
    AfterSend,   // Windows: after the send call has returned
};

inline const char* DeliveryName(Delivery d) {
    return d == Delivery::InsideSend ? "InsideSend" : "AfterSend";
}

// A readable key: "u+0034" for a character's press ("^u+0034" for its release), "v65"/"^65" for
// a key's press/release, with "x" after the code when the extended flag is set.
inline std::string Describe(bool unicode, std::uint32_t code, bool up, bool extended) {
    char buf[32];
    if (unicode)
        std::snprintf(buf, sizeof buf, "%su+%04X", up ? "^" : "", static_cast<unsigned>(code));
    else
        std::snprintf(buf, sizeof buf, "%s%u%s", up ? "^" : "v", static_cast<unsigned>(code),
                      extended ? "x" : "");
    return buf;
}

inline std::string Describe(const KeyRecord& r) {
    return Describe(r.Unicode(), r.Unicode() ? r.scan : r.vk, r.Up(),
                    (r.flags & kRecordExtended) != 0);
}

inline std::string DescribeAll(std::span<const KeyRecord> records) {
    std::string out;
    for (const KeyRecord& r : records) {
        if (!out.empty()) out += ' ';
        out += Describe(r);
    }
    return out;
}

// The event the hook sees for a record of a send.
inline KeyEvent InjectedEventOf(const KeyRecord& r, std::uint32_t time) {
    KeyEvent e;
    e.vkCode = r.Unicode() ? vk::kPacket : r.vk;
    e.scanCode = r.scan;
    e.flags = kFlagInjected | (r.Up() ? kFlagUp : 0u) |
              ((r.flags & kRecordExtended) ? kFlagExtended : 0u);
    e.time = time;
    e.extraInfo = r.extra;
    return e;
}

class FakeKeyPlatform final : public KeyPlatform {
  public:
    explicit FakeKeyPlatform(Delivery delivery) : delivery_(delivery) {
        unicodeReleasesAsPresses = delivery == Delivery::InsideSend;
    }

    // ---- The script ----------------------------------------------------------------------
    // Our hook: sees every injected record the system delivers; true swallows it.
    std::function<bool(const KeyEvent&)> hook;
    // Another program's hook ahead of ours: true drops the record (neither our hook nor the
    // application sees it).
    std::function<bool(const KeyRecord&)> dropInjected;
    // How many records of the chunk with this index the system accepts (all when unset).
    std::function<std::size_t(std::size_t chunk, std::size_t size)> accept;
    std::uint32_t refusalError = 5;  // ERROR_ACCESS_DENIED
    // Runs inside the send after its records were delivered (only InsideSend): a real key typed
    // while the send is under way.
    std::function<void(std::size_t chunk)> insideSend;
    // Runs before a record reaches our hook (another program's key injected just ahead of it).
    std::function<void(const KeyRecord&)> beforeDelivered;
    // Runs after a delivered record was seen by the hook and applied.
    std::function<void(const KeyRecord&)> afterApplied;
    // Runs when a send has returned and before its records are applied (only AfterSend).
    std::function<void()> afterSend;
    // Runs whenever the key state is asked (a callback may be re-entered there, or held up).
    std::function<void()> onKeyStateAsked;
    // Wine hands a character's release back to the hook flagged as a press.
    bool unicodeReleasesAsPresses = false;

    std::uint32_t now = 0;
    std::array<bool, 256> keyDown{};
    bool passwordFocus = false;
    bool ownWindowFocus = false;
    bool clipboardRequestFails = false;

    // ---- What happened ---------------------------------------------------------------------
    std::vector<std::vector<KeyRecord>> chunks;  // every send, as given
    int wakes = 0;                               // Drain calls asked for and not yet made
    std::optional<std::uint32_t> retryTimer;     // WakeAfter's delay while it is set
    std::vector<std::uint64_t> clipboardRequests;
    std::vector<KeyEvent> swallowedByHook;  // injected records our hook swallowed
    std::size_t droppedInjected = 0;
    std::string received;  // what the application got, character releases left out

    // ---- KeyPlatform ----------------------------------------------------------------------------
    std::size_t Send(std::span<const KeyRecord> records, std::uint32_t& error) override {
        const std::size_t index = chunks.size();
        chunks.emplace_back(records.begin(), records.end());
        std::size_t accepted = records.size();
        if (accept) accepted = std::min(accept(index, records.size()), records.size());
        if (accepted < records.size()) error = refusalError;
        for (std::size_t i = 0; i < accepted; ++i) queued_.push_back(records[i]);
        if (delivery_ == Delivery::InsideSend) {
            DeliverPending();
            if (insideSend) insideSend(index);
        }
        return accepted;
    }
    void Wake(bool) override { ++wakes; }
    void WakeAfter(std::uint32_t ms) override { retryTimer = ms; }
    std::uint32_t Now() override { return now; }
    bool ReturnsInsideSend() const noexcept override { return delivery_ == Delivery::InsideSend; }
    KeyLayout& Layout() override { return layout; }
    // As GetAsyncKeyState: Shift, Ctrl and Alt are down when either side is.
    bool IsKeyDown(std::uint32_t vk) override {
        if (onKeyStateAsked) onKeyStateAsked();
        const auto at = [this](std::uint32_t k) { return keyDown[k & 0xFF]; };
        switch (vk) {
            case vk::kShift:
                return at(vk::kShift) || at(vk::kLShift) || at(vk::kRShift);
            case vk::kControl:
                return at(vk::kControl) || at(162) || at(163);
            case vk::kMenu:
                return at(vk::kMenu) || at(164) || at(165);
            default:
                return at(vk);
        }
    }
    void RequestClipboard(std::uint64_t ticket) override {
        if (clipboardRequestFails) throw std::runtime_error("no clipboard worker");
        clipboardRequests.push_back(ticket);
    }
    std::string ToUpper(std::string_view text) override { return UpperCaseSimple(text); }
    bool FocusInPasswordBox() override { return passwordFocus; }
    bool FocusInOwnWindow() override { return ownWindowFocus; }
    TakeBackContext TakeBackWhere() override { return where; }
    bool HoldOutput() override { return ownWindowFocus && holdInOwnWindow; }
    bool AddsCtrlToInjectedAltGr() override { return addsAltGrCtrl; }
    bool addsAltGrCtrl = false;    // the system adds its own left Ctrl to an injected right Alt
    bool holdInOwnWindow = false;  // output waits while the focus is in our own window
    TakeBackContext where;         // the focused window and the clicks so far

    // ---- The system's side ----------------------------------------------------------------------
    // Hands every accepted record not yet delivered to the hook, in order, and then (unless the
    // hook swallows it) to the application.
    void DeliverPending() {
        while (!queued_.empty()) {
            const KeyRecord r = queued_.front();
            queued_.pop_front();
            if (dropInjected && dropInjected(r)) {
                ++droppedInjected;
                continue;
            }
            if (beforeDelivered) beforeDelivered(r);
            KeyEvent seen = InjectedEventOf(r, now);
            if (unicodeReleasesAsPresses && r.Unicode()) seen.flags &= ~kFlagUp;
            if (hook && hook(seen))
                swallowedByHook.push_back(seen);
            else
                Receive(InjectedEventOf(r, now));
            if (afterApplied) afterApplied(r);
        }
    }
    std::size_t Undelivered() const noexcept { return queued_.size(); }

    // Another program's injected key: through our hook, then (unless swallowed) to the application.
    void InjectForeign(KeyEvent e) {
        e.flags |= kFlagInjected;
        e.time = now;
        if (!(hook && hook(e))) Receive(e);
    }

    // The application gets a key: the key state follows it.
    void Receive(const KeyEvent& e) {
        const bool up = (e.flags & kFlagUp) != 0;
        const bool unicode = e.vkCode == vk::kPacket;
        if (!unicode) keyDown[e.vkCode & 0xFF] = !up;
        if (unicode && up) return;  // a character's release adds nothing to read
        if (!received.empty()) received += ' ';
        received +=
            Describe(unicode, unicode ? e.scanCode : e.vkCode, up, (e.flags & kFlagExtended) != 0);
    }

    // The message loop of the keyboard thread: a Drain for every wake-up asked for, the system
    // delivering what it holds after each send, until nothing is left to do. False when it
    // never settles.
    bool Run(const std::function<void()>& drain, int bound = 1000000) {
        for (int step = 0; step < bound; ++step) {
            if (wakes > 0) {
                --wakes;
                drain();
                if (afterSend && delivery_ == Delivery::AfterSend && !queued_.empty()) afterSend();
                DeliverPending();
                continue;
            }
            if (queued_.empty()) return true;
            DeliverPending();
        }
        return false;
    }

    // The retry timer fires (the test has moved the clock on): one more Drain is due.
    bool FireRetry() {
        if (!retryTimer) return false;
        now += *retryTimer;
        retryTimer.reset();
        ++wakes;
        return true;
    }

    FakeKeyLayout layout;

  private:
    Delivery delivery_;
    std::deque<KeyRecord> queued_;  // accepted, not yet delivered
};

// The program's windows as the keyboard thread reaches them.
class FakeKeyboardClient final : public KeyboardClient {
  public:
    std::vector<bool> toggles;  // every ActivationToggled, the new state
    std::vector<int> errors;
    std::vector<std::string> descriptions;

    void ActivationToggled(bool active) noexcept override { toggles.push_back(active); }
    void PostError(int number, const std::string& description) noexcept override {
        errors.push_back(number);
        descriptions.push_back(description);
    }
};

}  // namespace vx::test
