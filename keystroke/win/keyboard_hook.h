// The system-wide low-level keyboard hook and the keystroke output (Win32).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "key_event.h"

namespace vx::win {

// What the hook needs from the rest of the program. Implemented by the main window.
class KeyHookClient {
  public:
    // The live mode and modifiers, read from the main window's controls for every event.
    virtual TransformSettings ReadLiveSettings() = 0;
    // F8: flip chkOn at once; slow display refreshes are posted, never done inside the hook.
    virtual void ToggleActivation() = 0;
    virtual std::string ReadAutoText() = 0;
    virtual const PersonalAlphabet& Personal() = 0;
    // Posts the common error box; it shows after the hook callback has returned.
    virtual void PostError(int number, const std::string& description) noexcept = 0;

  protected:
    ~KeyHookClient() = default;
};

// Installs WH_KEYBOARD_LL on the calling (UI) thread. Returns false when the system refuses;
// the program then runs on without transforming anything. `client` must outlive the hook.
bool InstallKeyboardHook(HINSTANCE instance, KeyHookClient& client);
bool IsKeyboardHooked() noexcept;
void RemoveKeyboardHook() noexcept;

// The system removes a hook without notice (a late callback, some desktop switches). A watchdog
// on the output window notices at the first key the hook misses and installs it again within a
// second, showing the error once when that fails; the program's state display never changes for
// it. It costs nothing while nobody types.
//
// Test seam: removes the hook behind the module's back, as the system would.
void TakeKeyboardHookAway() noexcept;
// How often the watchdog has installed the hook again.
unsigned KeyboardHookReinstalls() noexcept;

// Measuring aid: called at the end of every hook callback with the event, whether it was
// swallowed, and the callback's duration in QueryPerformanceCounter ticks. nullptr (the default)
// turns it off.
using KeyHookObserver = void (*)(const KeyEvent& event, bool consumed, LONGLONG ticks) noexcept;
void SetKeyHookObserver(KeyHookObserver observer) noexcept;

// True while keystroke output is waiting to be typed or being typed.
bool IsKeyOutputBusy() noexcept;
// Switched off: a long text still to be typed (Pause) is not typed any more.
void StopKeyOutput() noexcept;
// Keys whose callback came after the system had let them pass (measuring aid).
std::uint64_t LateKeyCount() noexcept;

}  // namespace vx::win
