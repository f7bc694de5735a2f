// ModulePlayer: plays the about window's tracker module in the background through waveOut.
// Every call is made from the user-interface thread (which also runs the keyboard hook) and
// returns at once: the device is looked for, opened, fed, paused, reset and closed on the
// player's own worker thread, which the player starts and ends.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <span>

namespace vx::win {

// True when the system has a wave-out device (waveOutGetNumDevs() > 0). Asking the driver may
// take a while: never call it on the user-interface thread.
bool IsMusicAvailable() noexcept;

// Starts the module stored as raw data resource `resourceId` (RCDATA) of the program, looping,
// and returns at once; whatever played before stops first. PlayModule(0, 0, 0) stops (as
// StopModule). The two other arguments are reserved (pass 0). Returns whether a playback was
// started: its thread then looks for a device and opens it; without one (or when it cannot be
// opened) nothing plays, which is not reported (IsModulePlaying turns false).
// A missing or malformed module is an AppError (kErrBadModule).
bool PlayModule(int resourceId, int reserved1, int reserved2);

// Stops the playback and returns at once: the worker resets and closes the device and ends by
// itself (bounded by one buffer's wait); the program's end joins it (worker_thread.h).
void StopModule() noexcept;

// Pause and resume the playback (applied by the worker); nothing when nothing plays.
void PauseModule() noexcept;
void ResumeModule() noexcept;

// Whether a module is loaded in the player (paused or not) and its device did not fail.
bool IsModulePlaying() noexcept;

// The bytes of raw data resource `resourceId` of the program. Throws AppError(kErrBadModule)
// when it is missing.
std::span<const uint8_t> ModuleResource(int resourceId);

// The waveOut calls the player's worker makes. A test puts a device of its own in their place
// (SetWaveOutCalls), e.g. one that is slow to open or close; nullptr restores the system's.
struct WaveOutCalls {
    decltype(&waveOutGetNumDevs) numDevs;
    decltype(&waveOutOpen) open;
    decltype(&waveOutPrepareHeader) prepare;
    decltype(&waveOutWrite) write;
    decltype(&waveOutPause) pause;
    decltype(&waveOutRestart) restart;
    decltype(&waveOutReset) reset;
    decltype(&waveOutUnprepareHeader) unprepare;
    decltype(&waveOutClose) close;
};
void SetWaveOutCalls(const WaveOutCalls* calls) noexcept;

}  // namespace vx::win
