#include "input_simulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app_error.h"
#include "fake_host.h"
#include "key_sequence.h"

namespace vx::sim {
using namespace std::string_literals;
namespace {

std::uint32_t Family(std::uint32_t vk) {
    return CountedKey(vk);
}

bool IsModifier(std::uint32_t vk) {
    return IsModifierVk(vk);
}

// The character a key types on a US layout, or 0.
char32_t CharOf(std::uint32_t vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk + 32;
    if (vk >= '0' && vk <= '9') return shift ? U")!@#$%^&*("[vk - '0'] : vk;
    if (vk == 32) return U' ';
    if (vk == 188) return shift ? U'<' : U',';
    if (vk == 190) return shift ? U'>' : U'.';
    return 0;
}

// The characters a key-sequence text types (named keys other than the space bar type none).
std::u32string TextOf(const std::string& notation) {
    std::u32string out;
    for (const KeyAction& a : ParseKeySequence(notation)) {
        if (a.kind == KeyAction::Kind::Character && a.modifiers == 0) out += a.character;
        if (a.kind == KeyAction::Kind::VirtualKey && a.vk == 32) out += U' ';
    }
    return out;
}

}  // namespace

std::optional<CharKey> Simulator::TableLayout::KeyForChar(char16_t unit) {
    if (unit >= u'a' && unit <= u'z')
        return CharKey{static_cast<std::uint16_t>(unit - 32), 0, false, true};
    if (unit >= u'A' && unit <= u'Z')
        return CharKey{static_cast<std::uint16_t>(unit), 1, false, true};
    if (unit >= u'0' && unit <= u'9') return CharKey{static_cast<std::uint16_t>(unit), 0};
    for (const Entry& e : entries)
        if (e.c == unit) return CharKey{e.vk, e.shiftState, e.dead, false};
    return std::nullopt;
}

char32_t Simulator::TableLayout::CharFor(std::uint32_t vk, bool shift, bool altGr,
                                         bool& dead) const {
    dead = false;
    const std::uint8_t state = static_cast<std::uint8_t>((shift ? 1 : 0) | (altGr ? 6 : 0));
    for (const Entry& e : entries)
        if (e.vk == vk && e.shiftState == state) {
            dead = e.dead;
            return e.c;
        }
    if (altGr) return 0;
    if (vk >= 'A' && vk <= 'Z') return (shift != caps) ? vk : vk + 32;
    return CharOf(vk, shift);
}

void Simulator::TypeAsKeys(bool altGrLayout, bool capsLock) {
    layout_.caps = capsLock;
    altGrLayout_ = altGrLayout;
    if (altGrLayout)
        layout_.entries = {{U'|', 226, 6, false}, {U'@', 'Q', 6, false}, {U'\\', 219, 6, false},
                           {U'[', '8', 6, false}, {U']', '9', 6, false}, {U'{', '7', 6, false},
                           {U'}', '0', 6, false}, {U'/', '7', 1, false}, {U'(', '8', 1, false},
                           {U')', '9', 1, false}, {U'^', 220, 0, true},  {U'`', 221, 1, true},
                           {U'<', 226, 0, false}, {U'>', 226, 1, false}, {U'-', 189, 0, false},
                           {U'_', 189, 1, false}, {U'!', '1', 1, false}, {U'#', 191, 0, false}};
    else
        layout_.entries = {{U'|', 220, 1, false}, {U'\\', 220, 0, false}, {U'/', 191, 0, false},
                           {U'(', '9', 1, false}, {U')', '0', 1, false},  {U'[', 219, 0, false},
                           {U']', 221, 0, false}, {U'-', 189, 0, false},  {U'_', 189, 1, false},
                           {U'<', 188, 1, false}, {U'>', 190, 1, false},  {U'!', '1', 1, false}};
    KeyboardSnapshot s = *board_.Read();
    s.typeAsKeys = true;
    board_.Publish(std::move(s));
}

void Simulator::SetPersonal(const PersonalAlphabet& personal) {
    KeyboardSnapshot s = *board_.Read();
    s.personal = personal;
    board_.Publish(std::move(s));
}

Simulator::Simulator(System system, std::uint32_t startTick, TransformMode mode)
    : system_(system), start_(startTick), mode_(mode) {
    KeyboardSnapshot s;
    s.settings.mode = mode;
    s.settings.customComma = false;
    s.settings.customPoint = false;
    board_.Publish(std::move(s));
    board_.SetActive(true);
    pipeline_ = std::make_unique<KeyPipeline>(*this, *this, board_, HookTimeout());
    pipeline_->HookInstalled();
}

Simulator::~Simulator() = default;

// The script's next item: the earliest, in the order given among those at the same time.
std::vector<Simulator::Scheduled>::iterator Simulator::NextScheduled() {
    return std::min_element(script_.begin(), script_.end(),
                            [](const Scheduled& a, const Scheduled& b) {
                                return a.at != b.at ? a.at < b.at : a.order < b.order;
                            });
}

void Simulator::Schedule(std::uint32_t at, std::function<void()> run) {
    script_.push_back({at, order_++, std::move(run)});
}

void Simulator::UserKey(std::uint32_t at, std::uint32_t vk, bool up) {
    const int index = up ? -1 : nextUserKey_++;
    if (!up) userKeyTimes_.push_back(at);
    Schedule(at, [this, vk, up, index] {
        InputEvent e;
        e.vk = vk;
        e.scan = static_cast<std::uint16_t>(vk);
        e.up = up;
        e.time = now_;
        e.userKey = index;
        userDown_[Family(vk)] = !up;
        // Ctrl+Alt+Del is taken from the keyboard below every hook (it cannot be injected).
        if (vk == kDelete && !up && userDown_[kCtrl] && userDown_[kAlt]) ++systemActions_;
        queue_.push_back(e);
    });
}

void Simulator::UserAltGr(std::uint32_t at, bool up) {
    Schedule(at, [this, up] {
        InputEvent ctrl;
        ctrl.vk = kLCtrl;
        ctrl.scan = 0x21D;
        ctrl.up = up;
        ctrl.time = now_;
        InputEvent alt;
        alt.vk = kRAlt;
        alt.scan = 0x38;
        alt.extended = true;
        alt.up = up;
        alt.time = now_;
        userDown_[kCtrl] = userDown_[kAlt] = !up;
        queue_.push_back(ctrl);
        queue_.push_back(alt);
    });
}

// Windows applies another program's send as one batch; Wine one record at a time, real keys
// between them.
void Simulator::OtherSends(std::uint32_t at, std::vector<InputEvent> events) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::uint32_t when =
            system_ == System::Wine ? at + static_cast<std::uint32_t>(i) : at;
        Schedule(when, [this, e = events[i]]() mutable {
            e.injected = true;
            e.time = now_;
            queue_.push_back(e);
        });
    }
}

void Simulator::Stall(std::uint32_t at, std::uint32_t ms) {
    Schedule(at, [this, ms] { RunWork([] {}, ms); });
}

void Simulator::HookBeside(std::uint32_t from, std::uint32_t to, ForeignHook hook,
                           std::uint32_t ms) {
    hooks_.push_back({from, to, std::move(hook), ms, false});
}

void Simulator::HookAfter(std::uint32_t from, std::uint32_t to, ForeignHook hook,
                          std::uint32_t ms) {
    hooks_.push_back({from, to, std::move(hook), ms, true});
}

void Simulator::OursToHead(std::uint32_t at) {
    Schedule(at, [this] {
        for (Neighbour& n : hooks_) n.after = true;
        pipeline_->HookReinstalled();
    });
}

// The hooks on one side of ours, newest first; each takes its time (the system calls them one
// after another). True when one swallowed the event.
bool Simulator::RunHooks(const InputEvent& e, bool after) {
    for (Neighbour& n : hooks_) {
        if (n.after != after || now_ < n.from || now_ >= n.to) continue;
        now_ += n.ms;
        if (n.hook(e)) return true;
    }
    return false;
}

void Simulator::Refuse(std::uint32_t from, std::uint32_t to) {
    refusals_.push_back({from, to});
}

void Simulator::Unseen(std::uint32_t from, std::uint32_t to, bool toTarget,
                       std::optional<ModifierReset> notice) {
    unseen_.push_back({from, to, toTarget});
    if (notice)
        Schedule(to, [this, why = *notice] {
            RunWork([this, why] { pipeline_->KeyEventsHidden(why); });
        });
}

bool Simulator::SystemDown(std::uint32_t vk) const {
    const auto it = down_.find(Family(vk));
    return it != down_.end() && it->second;
}

bool Simulator::IsKeyDown(std::uint32_t vk) {
    return SystemDown(vk);
}

KeyEvent Simulator::ToKeyEvent(const InputEvent& e) const {
    KeyEvent k;
    k.vkCode = e.unicode ? kPacket : e.vk;
    k.scanCode = e.scan;
    k.time = start_ + e.time;
    k.extraInfo = e.extra;
    if (e.injected) k.flags |= kFlagInjected;
    if (e.up) k.flags |= kFlagUp;
    if (e.extended) k.flags |= kFlagExtended;
    const bool alt = SystemDown(kAlt) || (Family(e.vk) == kAlt && !e.up);
    if (alt && IsWindows()) k.flags |= kFlagAltDown;
    k.systemKey = (alt && !SystemDown(kCtrl)) || e.vk == 121;
    return k;
}

// What the key handler should decide for a user's key-down, with the modifiers held for it: the
// user's own and other programs'.
void Simulator::Judge(const InputEvent& e, bool givenAway) {
    if (e.up || e.userKey < 0 || IsModifier(e.vk)) return;
    const auto held = [this](std::uint32_t vk) {
        return userDown_[Family(vk)] || otherDown_[Family(vk)];
    };
    Expected x{e.userKey, {}, true, false, givenAway};
    const bool alt = held(kAlt) && !held(kCtrl);
    if (held(kLWin) || held(kRWin)) {
        // A Windows key chord types nothing.
    } else if (held(kCtrl) && held(kAlt)) {
        bool dead = false;  // AltGr: the layout's character, passed as typed
        x.text = layout_.CharFor(e.vk, held(kShift), true, dead);
        if (dead || x.text == U"\0"s) x.text.clear();
    } else if (alt) {
        x.alt = true;
        x.text = CharOf(e.vk, held(kShift));
    } else if (held(kShift) || held(kCtrl)) {
        if (!held(kCtrl)) x.text = CharOf(e.vk, true);
    } else if (givenAway) {
        x.text = CharOf(e.vk, false);  // the system gave it to the target as typed
    } else {
        test::FakeHost host;
        host.personal = board_.Read()->personal;
        TransformSettings s = board_.Read()->settings;
        s.active = board_.Active();
        KeyEvent k;
        k.vkCode = e.vk;
        const bool consumed = HandleKey(k, s, host, referenceState_);
        if (consumed) {
            x.passes = false;
            x.text = TextOf(host.AllSent());
        } else {
            x.text = CharOf(e.vk, false);
        }
    }
    judged_.push_back(std::move(x));
}

void Simulator::Apply(const InputEvent& e, bool toTarget) {
    if (!e.unicode && e.vk != OutputQueue::kProbeVk) {
        if (down_[Family(e.vk)] != !e.up) changedAt_[Family(e.vk)] = now_;
        down_[Family(e.vk)] = !e.up;
        if (e.injected && !e.ours) otherDown_[Family(e.vk)] = !e.up;
    }
    if (e.up || IsModifier(e.vk) || !toTarget) return;
    // Win+L acts only as the keyboard typed it: injected, the system ignores it.
    const bool win = SystemDown(kLWin) || SystemDown(kRWin);
    if (!e.injected && win && e.vk == 'L') ++systemActions_;
    if (win) return;
    const bool altGr = SystemDown(kCtrl) && SystemDown(kAlt);
    bool dead = false;
    const char32_t c = e.unicode ? static_cast<char32_t>(e.scan)
                                 : layout_.CharFor(e.vk, SystemDown(kShift), altGr, dead);
    if (dead) {
        ++deadKeys_;
        return;
    }
    if (c == 0 || (SystemDown(kCtrl) && !altGr)) return;
    if (SystemDown(kAlt) && !altGr)
        target_.sysChars += c;
    else
        target_.text += c;
    if (!e.injected && e.userKey >= 0) target_.rawUserKeys.push_back(e.userKey);
}

void Simulator::Process(const InputEvent& e) {
    for (const Gap& gap : unseen_)
        if (now_ >= gap.from && now_ < gap.to) {
            if (gap.toTarget) Judge(e, true);  // reaches the target as typed
            Apply(e, gap.toTarget);
            return;
        }
    if (RunHooks(e, false)) return;  // swallowed before us
    Judge(e);
    const bool consumed = pipeline_->OnKeyEvent(ToKeyEvent(e));
    if (std::getenv("VX_SIM_TRACE"))
        std::fprintf(stderr,
                     "%u %s vk=%u up=%d inj=%d ours=%d extra=%lx user=%d -> %s shift=%d sw=%d "
                     "doubt=%d\n",
                     now_, e.unicode ? "chr" : "key", e.vk, e.up, e.injected, e.ours,
                     static_cast<unsigned long>(e.extra), e.userKey, consumed ? "eaten" : "pass",
                     SystemDown(kShift) ? 1 : 0, pipeline_->Output().Swallowed() ? 1 : 0,
                     pipeline_->Output().Doubtful() ? 1 : 0);
    if (consumed || RunHooks(e, true)) return;
    Apply(e);
}

// A piece of work of the keyboard thread's own. Work that takes time holds every callback: the
// system waits for each at most the hook timeout, then lets the key go on as typed and the
// callback comes after the work, too late.
void Simulator::RunWork(std::function<void()> work, std::uint32_t ms) {
    pipeline_->WorkBegins();
    work();
    if (ms > 0) {
        const std::uint32_t end = now_ + ms;
        std::uint32_t previousGiveUp = 0;
        std::deque<InputEvent> waiting;
        for (;;) {
            auto next = NextScheduled();
            if (next == script_.end() || next->at > end) break;
            now_ = std::max(now_, next->at);
            const std::function<void()> run = std::move(next->run);
            script_.erase(next);
            run();
        }
        now_ = end;
        for (const InputEvent& e : queue_) {
            const std::uint32_t giveUp = std::max(e.time, previousGiveUp) + HookTimeout();
            if (giveUp < end) {
                previousGiveUp = giveUp;
                ++givenAwayEvents_;
                if (!e.injected) ++givenAwayKeys_;
                Judge(e, true);
                Apply(e);
                lateCallbacks_.push_back(e);
            } else {
                waiting.push_back(e);
            }
        }
        queue_.swap(waiting);
    }
    pipeline_->WorkEnds();
    // Windows 7 and later may remove a hook that timed out, silently: its late callbacks never
    // come, and every key passes unseen until the watchdog has put it back.
    if (removeAfterTimeout_ && !lateCallbacks_.empty()) {
        lateCallbacks_.clear();
        Unseen(now_, now_ + *removeAfterTimeout_, true, ModifierReset::HookReinstalled);
    }
    // The callbacks the system gave up on come now; whatever they answer counts for nothing.
    std::vector<InputEvent> late;
    late.swap(lateCallbacks_);
    for (const InputEvent& e : late) {
        const std::size_t before = pipeline_->Output().Pending();
        pipeline_->OnKeyEvent(ToKeyEvent(e));
        if (pipeline_->Output().Pending() != before) lateTyped_ = true;
    }
}

bool Simulator::ForeignHookIn() const {
    for (const Neighbour& n : hooks_)
        if (now_ >= n.from && now_ < n.to) return true;
    return false;
}

bool Simulator::InputBlocked() const {
    for (const Gap& gap : unseen_)
        if (!gap.toTarget && now_ >= gap.from && now_ < gap.to) return true;
    return false;
}

// One record of ours through the hooks inside the send, and then (Wine; Windows only while
// another thread's hook is in the chain) the real keys that came meanwhile.
void Simulator::Deliver(const InputEvent& e) {
    Process(e);
    if (system_ != System::Wine && !ForeignHookIn()) return;
    ++now_;
    for (;;) {
        auto next = NextScheduled();
        if (next == script_.end() || next->at > now_) break;
        const std::function<void()> run = std::move(next->run);
        script_.erase(next);
        run();
    }
    while (!queue_.empty()) {
        const InputEvent waiting = queue_.front();
        queue_.pop_front();
        Process(waiting);
    }
}

std::size_t Simulator::Send(std::span<const KeyRecord> records, std::uint32_t& error) {
    for (const auto& [from, to] : refusals_)
        if (now_ >= from && now_ < to) {
            error = 5;
            return 0;
        }
    // KEYBDINPUT.wVk must be 1 to 254: the system may refuse a send that holds another.
    for (const KeyRecord& r : records)
        if (!r.Unicode() && (r.vk == 0 || r.vk > 254)) {
            error = 87;  // ERROR_INVALID_PARAMETER
            return 0;
        }
    // UIPI and the secure desktop: the send reports every record accepted (neither its return
    // value nor the last error tells a block), and the keys go nowhere.
    const bool blocked = InputBlocked();
    for (const KeyRecord& r : records) {
        ++(r.Unicode() ? unicodeRecords : keyRecords);
        if (blocked) continue;
        InputEvent e;
        e.vk = r.vk;
        e.scan = r.scan;
        e.up = r.Up();
        e.unicode = r.Unicode();
        e.extended = (r.flags & kRecordExtended) != 0;
        e.injected = true;
        e.extra = r.extra;
        e.ours = true;
        e.time = now_;
        std::vector<InputEvent> events{e};
        // Windows adds its own left Ctrl around an injected right Alt on a layout with AltGr.
        if (IsWindows() && altGrLayout_ && !e.unicode && e.vk == kRAlt) {
            InputEvent ctrl = e;
            ctrl.vk = kLCtrl;
            ctrl.scan = 0x21D;
            ctrl.extended = false;
            ctrl.extra = addedCtrlMarked_ ? e.extra : 0;
            ctrl.ours = true;  // the system's own, for our record
            events.insert(e.up ? events.end() : events.begin(), ctrl);
        }
        for (const InputEvent& each : events) {
            if (system_ == System::WindowsQueued)
                queue_.push_back(each);
            else
                Deliver(each);
        }
    }
    return records.size();
}

void Simulator::Wake(bool) {
    ++drains_;
}

void Simulator::WakeAfter(std::uint32_t ms) {
    retry_ = now_ + ms;
}

bool Simulator::TakeOneStep() {
    if (!queue_.empty()) {
        const InputEvent e = queue_.front();
        queue_.pop_front();
        Process(e);
        return true;
    }
    if (drains_ > 0) {
        --drains_;
        RunWork([this] { pipeline_->DrainOutput(); });
        return true;
    }
    return false;
}

void Simulator::Run() {
    for (int guard = 0; guard < 10'000'000; ++guard) {
        if (TakeOneStep()) continue;
        auto next = NextScheduled();
        std::optional<std::uint32_t> at;
        if (next != script_.end()) at = next->at;
        // Timers go on for a while after the script's end (a check's verdict may take seconds).
        if (retry_ && (at || now_ < lastScripted_ + 5000 || quietRounds_++ < 20) &&
            (!at || *retry_ <= *at)) {
            now_ = std::max(now_, *retry_);
            retry_.reset();
            RunWork([this] { pipeline_->DrainOutput(); });
            continue;
        }
        if (!at) {
            // Quiet: records of ours that never come back are given up after a while.
            if (pipeline_->Output().Busy() && quietRounds_++ < 3) {
                now_ += OutputQueue::kReturnLimitMs + 1;
                RunWork([this] { pipeline_->DrainOutput(); });
                continue;
            }
            return;
        }
        now_ = std::max(now_, *at);
        lastScripted_ = now_;
        const std::function<void()> run = std::move(next->run);
        script_.erase(next);
        run();
    }
}

}  // namespace vx::sim
