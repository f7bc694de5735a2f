#include "key_pipeline.h"

#include "app_error.h"
#include "key_sequence.h"

namespace vx {
namespace {

constexpr std::uint32_t kAltGrCtrlScan = 0x21D;

}  // namespace

void SettingsBoard::Publish(KeyboardSnapshot snapshot) {
    auto fresh = std::make_shared<const KeyboardSnapshot>(std::move(snapshot));
    const std::lock_guard<std::mutex> hold(lock_);
    snapshot_.swap(fresh);
}

std::shared_ptr<const KeyboardSnapshot> SettingsBoard::Read() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return snapshot_;
}

bool SettingsBoard::Toggle() noexcept {
    bool was = active_.load(std::memory_order_acquire);
    while (!active_.compare_exchange_weak(was, !was, std::memory_order_acq_rel)) {
    }
    return !was;
}

KeyPipeline::KeyPipeline(KeyPlatform& platform, KeyboardClient& client, SettingsBoard& board,
                         std::uint32_t hookTimeoutMs)
    : platform_(platform),
      client_(client),
      board_(board),
      output_(platform, modifiers_),
      snapshot_(board.Read()),
      hookTimeoutMs_(hookTimeoutMs) {
    output_.SetHookTimeout(hookTimeoutMs);
}

void KeyPipeline::WorkBegins() noexcept {
    working_ = true;
    workStart_ = platform_.Now();
}

void KeyPipeline::WorkEnds() noexcept {
    working_ = false;
    const std::uint32_t now = platform_.Now();
    if (now - workStart_ > hookTimeoutMs_) {
        stalled_ = true;
        stallStart_ = workStart_;
        stallEnd_ = now;
        givenUpUntil_ = workStart_;
        clicksMayBeMissed_ = true;  // the mouse hook timed out too, and may be gone
    }
}

bool KeyPipeline::OnKeyEvent(const KeyEvent& event) noexcept {
    // Synthetic keys (our own output among them, delivered inside the send under Wine) go on at
    // once: the handler would pass them at its first test anyway. Ours coming back stop counting
    // as on their way; a probe of ours ends here.
    if (event.flags & kFlagInjected) {
        if (!inCallback_) IsLate(event, platform_.Now());  // it took its turn in the system's wait
        return output_.NoteInjected(event) == OutputQueue::Returned::OurProbe;
    }

    // A callback can be entered again while it waits inside a call that lets the system deliver
    // sent messages. The inner key came later, so it is swallowed now and decided after the outer
    // one, its output and replay behind the outer's.
    if (inCallback_) {
        try {
            late_.push_back(event);
            return true;
        } catch (...) {
            return false;
        }
    }
    inCallback_ = true;
    const bool consumed = Process(event, false);
    for (std::size_t i = 0; i < late_.size(); ++i) {
        const KeyEvent later = late_[i];  // Process may add to late_
        Process(later, true);
    }
    late_.clear();
    inCallback_ = false;
    return consumed;
}

// Keys that go to the application as typed, at once, without waiting behind our output: while our
// records do not come back or do not get through every hook, or the system refuses them (typing
// anything for the key would lose it), while the key has overtaken records of ours (a hook
// before ours holds or swallowed them: a key passed as typed is never lost), while the focus is in
// one of our own windows (the user types what they mean there) and while it is in a program the
// user listed as never retyped. F8 still switches.
bool KeyPipeline::PassesUntouched(const KeyEvent& event) noexcept {
    const bool ownWindow = platform_.FocusInOwnWindow() || platform_.FocusInExcludedProgram();
    const bool blocked = output_.Swallowed() || output_.Refusing() || output_.Doubtful();
    if (!ownWindow && !blocked) {
        swallowedTold_ = false;
        return false;
    }
    try {
        if (output_.Swallowed()) {
            output_.SendProbe();
            if (!swallowedTold_) {
                swallowedTold_ = true;
                client_.PostError(kErrKeystrokesSwallowed,
                                  "Another program swallows the keystrokes Vexaglyph types: keys "
                                  "pass as typed until it lets them through again.");
            }
        }
    } catch (...) {
    }
    if (IsOnOffPress(event)) {
        try {
            ToggleActivation();
        } catch (...) {
        }
    }
    return true;
}

// The stored on/off key pressed, where the key handler is not asked (the program's own windows,
// a key come too late): it still switches. Alt comes from the system key as it is seen here.
bool KeyPipeline::IsOnOffPress(const KeyEvent& event) {
    KeyEvent seen = event;
    if (event.systemKey) seen.flags |= kFlagAltDown;
    return HotKeyOf(seen, board_.Read()->settings, *this) == HotKeyAction::OnOff;
}

// The key handler's decision for one real key. A key the handler lets pass while output is
// waiting is held back and typed again in its turn, ahead of any output that the key itself
// caused (F12). `swallowed`: the system already discarded the key, so a pass is always replayed.
bool KeyPipeline::Process(const KeyEvent& event, bool swallowed) noexcept {
    bool consumed = false;
    bool replay = swallowed;
    std::size_t mark = SIZE_MAX;
    NotePress(event);
    // The user's own modifier, once this event is decided: as on the system, a modifier's own
    // press is decided with the state before it, and one retyped as something else (every key is,
    // in the code modes) never reaches the system at all.
    struct NoteModifier {
        KeyPipeline& pipeline;
        const KeyEvent& event;
        bool delivered = true;
        ~NoteModifier() {
            if (!delivered || !IsModifierVk(event.vkCode)) return;
            pipeline.modifiers_.NoteUser(event.vkCode, (event.flags & kFlagUp) != 0);
        }
    } noteModifier{*this, event};
    const std::uint32_t start = platform_.Now();
    try {
        // Called later than the system waits for: the key is in the application already, raw.
        // Typing anything for it would type it twice. F8 still switches.
        if (!swallowed && IsLate(event, start)) {
            ++lateKeys_;
            if (IsOnOffPress(event)) ToggleActivation();
            return false;
        }
        output_.ExpireLost();
        if (!swallowed) output_.NoteRealKey(event.time);
        // A modifier remembered as held that the system shows up was let go where the hook could
        // not see it.
        modifiers_.Reconcile(output_);
        snapshot_ = board_.Read();
        if (!swallowed && PassesUntouched(event)) {
            takeBack_.Break();
            return false;
        }
        if (!swallowed && TheSystemsOwn(event)) {
            takeBack_.Break();
            return false;
        }
        replay = swallowed || output_.Busy();
        mark = output_.Mark();
        // Alt as the user (or another program) holds it. The system's flag is missing under
        // Wine, and may count an Alt of ours on its way or miss one of the user's held back; a
        // system key other than Alt and F10 means Alt is held (without Ctrl, so AltGr is not
        // among them). The user's own presses, once seen, decide.
        KeyEvent seen = event;
        const std::uint8_t key = CountedKey(event.vkCode);
        if (event.systemKey && key != vk::kMenu && event.vkCode != vk::kF10)
            seen.flags |= kFlagAltDown;
        if (bool held = false; key != vk::kMenu && modifiers_.Known(vk::kMenu, held))
            seen.flags = held ? (seen.flags | kFlagAltDown) : (seen.flags & ~kFlagAltDown);
        else if (key != vk::kMenu &&
                 (modifiers_.OursHold(vk::kMenu) || output_.PendingState(vk::kMenu) >= 0))
            seen.flags &= ~kFlagAltDown;  // Alt that is ours (AltGr output) is never the user's
        output_.SetCharactersAsKeys(snapshot_->typeAsKeys);
        TransformSettings settings = snapshot_->settings;
        settings.active = board_.Active();
        // The chain of retyped keys is kept while the user wants One Backspace, and always in
        // the code modes: there a Backspace erases a whole code only when it stands just before
        // the caret.
        const bool codeMode = settings.active && (settings.mode == TransformMode::Binary ||
                                                  settings.mode == TransformMode::Hexadecimal);
        const bool keepChain = snapshot_->backspaceTakesBack || codeMode;
        if (!swallowed && TakesBack(seen, keepChain)) return true;
        // A modifier passes and leaves the chain as it was; in the code modes it types its code.
        const bool chained =
            (event.flags & kFlagUp) == 0 && (codeMode || !IsModifierVk(event.vkCode));
        if (chained) takeBack_.BeginKey();
        deciding_ = &event;
        consumed = HandleKey(seen, settings, *this, ProcessHandlerState());
        deciding_ = nullptr;
        noteModifier.delivered = !consumed;
        if (chained && keepChain)
            takeBack_.EndKey(consumed, platform_.TakeBackWhere());
        else if (chained)
            takeBack_.Break();
        // A callback that itself took longer than the system waits: the key went on as typed.
        if (!swallowed && platform_.Now() - start > hookTimeoutMs_) {
            ++lateKeys_;
            output_.DropSince(mark);
            return false;
        }
        if (!consumed && replay) {
            // Windows adds a left Ctrl of its own (scan 0x21D) before every AltGr, also before
            // one typed again: typed again itself, it would be a second Ctrl of ours.
            if (!(key == vk::kControl && event.scanCode == kAltGrCtrlScan &&
                  platform_.AddsCtrlToInjectedAltGr()))
                output_.EnqueueReplay(event, mark);
            consumed = true;
        }
        return consumed;
    } catch (...) {
        deciding_ = nullptr;
        const ErrorReport r =
            CurrentErrorReport(kErrUnexpected, "Unexpected failure in the keyboard hook.");
        Report(r.number, r.description);
    }
    // The failure rule: the key passes. A swallowed key can only pass by being typed again.
    if (swallowed && !consumed) {
        try {
            output_.EnqueueReplay(event, mark);
        } catch (...) {
        }
        return true;
    }
    return consumed;
}

// Win+L: a key only the system acts on, and only as the keyboard typed it (it ignores it
// injected: held back and typed again, Win+L would not lock). It passes at once, whatever output
// is waiting, and so do the Windows keys themselves (a Win held back would reach the system after
// its L). Ctrl+Alt+Del needs nothing: the system takes it from the keyboard below every hook.
bool KeyPipeline::TheSystemsOwn(const KeyEvent& event) {
    if (event.vkCode == vk::kLWin || event.vkCode == vk::kRWin) return true;
    if (event.flags & kFlagUp) {  // the release of such a key goes the way its press went
        if (event.vkCode != systemsOwnDown_) return false;
        systemsOwnDown_ = 0;
        return true;
    }
    const bool own =
        event.vkCode == 'L' && (IsModifierDown(vk::kLWin) || IsModifierDown(vk::kRWin));
    if (own) systemsOwnDown_ = event.vkCode;
    return own;
}

// One Backspace takes back a whole retyped key (when the user wants it, and a whole code in the
// code modes): a plain Backspace right after retyped keys erases all that the last of them typed.
// Anything else that happened since (a click, another window, any key that passed) has broken the
// chain, and the Backspace is an ordinary one.
bool KeyPipeline::TakesBack(const KeyEvent& event, bool keepChain) {
    // The mouse hook shares this thread: after a stall, or wherever the system may have hidden
    // events, it may have been removed and clicks gone unseen. It is put in anew and the chain
    // breaks.
    if (clicksMayBeMissed_) {
        clicksMayBeMissed_ = false;
        platform_.WatchClicks(false);
        takeBack_.Break();
    }
    platform_.WatchClicks(keepChain);
    if (!keepChain) {
        takeBack_.Break();
        return false;
    }
    if (event.vkCode != vk::kBack || event.flags != 0 || !board_.Active()) return false;
    for (std::uint32_t m : {vk::kShift, vk::kControl, vk::kMenu, vk::kLWin, vk::kRWin})
        if (IsModifierDown(m)) return false;
    const std::optional<std::uint32_t> n = takeBack_.TakeBack(platform_.TakeBackWhere());
    if (!n) return false;
    output_.Enqueue(BuildRecords(ToKeyStrokes(ParseKeySequence("{BS " + std::to_string(*n) + "}")),
                                 platform_.Layout()));
    return true;
}

// Whether the system gave up waiting for this callback. It waits at most `hookTimeoutMs_` for
// each callback, and this thread takes its callbacks whenever it is not at work of its own: a key
// can only have waited longer behind a piece of work that held the thread that long (a stall).
// The system hands the hooks one event at a time (LowLevelHooksTimeout is per event): an event
// typed during the stall waits from when it was typed, from when the stall began, or from when
// the system gave up on the event before it, whichever came last. The first event of a stall
// that did not wait that long was taken in time, and so was every event after it. Time stamps
// alone never make a key late: they lag behind on a busy machine while the system still waits.
// Every event of the stall counts (other programs' and our own injected ones too).
bool KeyPipeline::IsLate(const KeyEvent& event, std::uint32_t now) noexcept {
    if (working_ || !stalled_) return false;  // inside our own work the thread takes its keys
    const auto later = [](std::uint32_t a, std::uint32_t b) {
        return static_cast<std::int32_t>(a - b) > 0;
    };
    if (now - stallEnd_ > hookTimeoutMs_ || later(event.time, stallEnd_)) {
        stalled_ = false;  // every event of the stall has come by now, or the thread was running
        return false;
    }
    std::uint32_t waitingSince = later(event.time, stallStart_) ? event.time : stallStart_;
    if (later(givenUpUntil_, waitingSince)) waitingSince = givenUpUntil_;
    const std::uint32_t givenUp = waitingSince + hookTimeoutMs_;
    if (!later(stallEnd_, givenUp)) {
        stalled_ = false;
        return false;
    }
    givenUpUntil_ = givenUp;
    ++lateEvents_;
    return true;
}

// A held key comes again and again as key-downs without a release (the system's auto-repeat):
// all of them are one press. A release, or another key going down, ends the press.
void KeyPipeline::NotePress(const KeyEvent& event) noexcept {
    if (event.flags & kFlagUp) {
        if (event.vkCode == heldVk_) heldVk_ = 0;
        return;
    }
    if (event.vkCode == heldVk_) return;  // a repeat
    heldVk_ = event.vkCode;
    pressReported_ = false;
    ++press_;
}

// A failure of the key being handled. Each repeat of a held key would fail the same way; the
// press tells it once.
void KeyPipeline::Report(int number, const std::string& description) noexcept {
    if (pressReported_) return;
    pressReported_ = true;
    client_.PostError(number, description);
}

void KeyPipeline::PostOutputFailure() noexcept {
    const ErrorReport r =
        CurrentErrorReport(kErrKeyboardOutput, "The keystrokes could not be typed.");
    client_.PostError(r.number, r.description);
}

void KeyPipeline::DrainOutput() noexcept {
    try {
        output_.Drain();
    } catch (...) {
        PostOutputFailure();
    }
}

// The modifiers as the user and other programs hold them, never as keys of ours on their way
// leave them. A key pressed before the hook could see it is asked of the system (keys of ours on
// their way then count as they leave the key).
bool KeyPipeline::IsModifierDown(std::uint32_t vk) {
    if (bool held = false; modifiers_.Known(vk, held)) return held;
    const int pending = output_.PendingState(vk);
    if (pending >= 0) return pending == 1;
    return platform_.IsKeyDown(vk);
}

void KeyPipeline::SendKeySequence(std::string_view notation) {
    takeBack_.NoteOutput(notation);
    // The comma and full-stop keys without texts of their own type their own sign: typed as the
    // key itself (its code and scan code, as the user typed it), it reaches every program as
    // the key would, consoles and games that read keys, not characters, too.
    if (deciding_ && (deciding_->flags & kFlagUp) == 0 &&
        ((deciding_->vkCode == vk::kComma && notation == ",") ||
         (deciding_->vkCode == vk::kPeriod && notation == "."))) {
        output_.Enqueue({ReplayRecord(*deciding_)});
        return;
    }
    output_.Enqueue(BuildRecords(ToKeyStrokes(ParseKeySequence(notation)), platform_.Layout(),
                                 snapshot_->typeAsKeys));
}

// Reached only when TakesBack found no chain (it takes a code back itself): nothing to take.
std::optional<std::uint32_t> KeyPipeline::TakeBackCode() {
    return takeBack_.TakeBack(platform_.TakeBackWhere());
}

// Only the default KeyHost::SendClipboardUpper reads the clipboard in the callback; this pipeline
// never does (see SendClipboardUpper).
std::string KeyPipeline::ReadClipboardText() {
    return {};
}

// Pause takes its place in the queue at once; the clipboard is read elsewhere and its text typed
// when its turn comes. Reading it here would make every key on the desktop wait for a clipboard
// owner that renders late.
void KeyPipeline::SendClipboardUpper() {
    takeBack_.NoteUncountable();
    const std::uint64_t ticket = output_.EnqueueAwaited();
    try {
        clipboardPresses_.emplace_back(ticket, press_);
        platform_.RequestClipboard(ticket);
    } catch (...) {
        output_.Abandon(ticket);
        throw;
    }
}

// A held Pause asks once per repeat; when the clipboard stays locked they all fail, and the press
// shows one error for them. A failed read types nothing; what follows still goes out. A Pause that
// switching off dropped says nothing of its read any more.
void KeyPipeline::ClipboardAnswered(const ClipboardReply& answer) noexcept {
    std::uint64_t press = UINT64_MAX;
    for (auto it = clipboardPresses_.begin(); it != clipboardPresses_.end(); ++it)
        if (it->first == answer.ticket) {
            press = it->second;
            clipboardPresses_.erase(it);
            break;
        }
    const bool stillWanted = output_.IsAwaited(answer.ticket);
    try {
        if (answer.ok) {
            output_.Fulfil(answer.ticket, answer.text);
            return;
        }
        output_.Abandon(answer.ticket);
    } catch (...) {
        PostOutputFailure();
        return;
    }
    if (!stillWanted) return;
    if (press != clipboardFailedPress_) client_.PostError(answer.number, answer.description);
    clipboardFailedPress_ = press;
}

void KeyPipeline::HookInstalled() noexcept {
    try {
        output_.SendProbe();
    } catch (...) {
        PostOutputFailure();
    }
}

void KeyPipeline::KeyEventsHidden(ModifierReset why) noexcept {
    if (why == ModifierReset::HookReinstalled) output_.ForgetSent();
    modifiers_.Forget(why);
    clicksMayBeMissed_ = true;
}

void KeyPipeline::StopOutput() noexcept {
    try {
        output_.StopOutput();
    } catch (...) {
        PostOutputFailure();
    }
}

std::string KeyPipeline::ReadAutoText() {
    if (snapshot_->autoTextFault != 0)
        throw AppError(snapshot_->autoTextFault, snapshot_->autoTextFaultText);
    return snapshot_->autoText;
}

// F8 flips the state here and now; the windows follow. Switching off also stops a long text still
// being typed (Pause): nothing more of it is typed.
// The mode belongs to the main window: it selects the next one and publishes it.
void KeyPipeline::StepMode(int step) {
    client_.ModeStepped(step);
}

void KeyPipeline::ToggleActivation() {
    takeBack_.Break();
    const bool active = board_.Toggle();
    client_.ActivationToggled(active);
    if (!active) StopOutput();
}

std::string KeyPipeline::ToUpper(std::string_view text) {
    return platform_.ToUpper(text);
}

const PersonalAlphabet& KeyPipeline::Personal() {
    return snapshot_->personal;
}

void KeyPipeline::ReportError(int number, const std::string& description) noexcept {
    Report(number, description);
}

bool KeyPipeline::FocusInPasswordBox() {
    return platform_.FocusInPasswordBox();
}

}  // namespace vx
