// The system-wide low-level keyboard hook on a thread of its own (Win32). That thread does nothing
// but the keyboard: the hook's callback, the key handler's decision and the typing of the output.
// No window of the program lives on it and nothing on it waits; the windows publish what the key
// handler reads on a SettingsBoard and hear from the keyboard by posted messages only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "key_event.h"
#include "key_pipeline.h"
#include "key_record.h"

namespace vx::win {

// The board the windows publish their settings to; the keyboard thread reads it at every key.
SettingsBoard& KeyboardSettings() noexcept;

// Starts the keyboard thread and installs WH_KEYBOARD_LL there. Returns false when the system
// refuses; the program then runs on without transforming anything. `client` must outlive the hook
// (until RemoveKeyboardHook); its calls come on the keyboard thread and must only post.
bool InstallKeyboardHook(HINSTANCE instance, KeyboardClient& client);
bool IsKeyboardHooked() noexcept;
// Removes the hook and ends the keyboard thread (waited for at most a second).
void RemoveKeyboardHook() noexcept;

// The system removes a hook without notice (a late callback, some desktop switches). A watchdog
// on a thread of its own notices at the first key the hook misses and has the hook installed
// again within a second, showing the error once when that fails. It costs nothing while nobody
// types.
//
// Test seam: removes the hook behind the module's back, as the system would.
void TakeKeyboardHookAway() noexcept;
// How often the watchdog has installed the hook again.
unsigned KeyboardHookReinstalls() noexcept;

// Measuring aid: called on the keyboard thread at the end of every hook callback with the event,
// whether it was swallowed, and the callback's duration in QueryPerformanceCounter ticks. nullptr
// (the default) turns it off.
using KeyHookObserver = void (*)(const KeyEvent& event, bool consumed, LONGLONG ticks) noexcept;
void SetKeyHookObserver(KeyHookObserver observer) noexcept;

// True while keystroke output is waiting to be typed or being typed (as of the keyboard thread's
// last event).
bool IsKeyOutputBusy() noexcept;
// Switched off: a long text still to be typed (Pause) is not typed any more.
void StopKeyOutput() noexcept;
// Keys whose callback came after the system had let them pass (measuring aid).
std::uint64_t LateKeyCount() noexcept;
// The system may have hidden key events from the hook (see ModifierReset): the keyboard thread
// forgets what it learned of who holds the modifiers. Posts and returns at once; any thread.
void KeyEventsMayBeHidden(ModifierReset why) noexcept;
// The foreground window changed (windows' thread): when the hook cannot see the keys of the window
// now in front (a program of a higher integrity level; Windows keeps a lower one's hook out), or
// could not see the last one's, the keyboard forgets.
void ForegroundMovedTo(HWND front) noexcept;

// Whether the focused window belongs to a program listed as never retyped: set by the windows'
// thread when the focus changes, read by the keyboard thread at every key.
void SetFocusInExcludedProgram(bool excluded) noexcept;

// Output waits while the focus is in one of the program's own windows. The windows' thread holds
// one of these while it takes the foreground for a window or menu of its own: no chunk is let go
// meanwhile, and one already let go has reached its window before the constructor returns (at
// most half a second), so none of it lands in the menu. The focus then holds the output on.
class KeyOutputPause {
  public:
    KeyOutputPause() noexcept;
    ~KeyOutputPause();
    KeyOutputPause(const KeyOutputPause&) = delete;
    KeyOutputPause& operator=(const KeyOutputPause&) = delete;
};

// Measuring aid: the program's own windows get keys as typed (true, the default); a bench that
// types into a box of its own turns that off.
void SetOwnWindowsPassKeys(bool pass) noexcept;

// The keyboard thread's id (0 when none runs), for tests and measurements.
DWORD KeyboardThreadId() noexcept;

// The SendInput records for key records, in order.
std::vector<INPUT> ToInputs(std::span<const KeyRecord> records);

// The layout of the focused window's thread, as the records are built.
class SystemKeyLayout final : public KeyLayout {
  public:
    std::uint16_t ScanCodeOf(std::uint16_t vk) override;
    std::optional<CharKey> KeyForChar(char16_t unit) override;
    bool CapsLockOn() override;
};

}  // namespace vx::win
