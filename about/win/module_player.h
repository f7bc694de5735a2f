// ModulePlayer: plays the about window's tracker module in the background through waveOut.
// Every call is made from the user-interface thread; the mixing runs on a worker thread of its
// own that the player starts and ends.
#pragma once

#include <cstdint>
#include <span>

namespace vx::win {

// True when the system has a wave-out device (waveOutGetNumDevs() > 0). Without one, PlayModule
// plays nothing.
bool IsMusicAvailable() noexcept;

// Starts the module stored as raw data resource `resourceId` (RCDATA) of the program, looping,
// and returns at once; whatever played before stops first. PlayModule(0, 0, 0) stops. The two
// other arguments are reserved (pass 0). Returns whether music is playing afterwards.
// A missing or malformed module is an AppError (kErrBadModule); a device that cannot be opened is
// not reported (false).
bool PlayModule(int resourceId, int reserved1, int reserved2);

// Pause and resume the playback; nothing when nothing plays.
void PauseModule() noexcept;
void ResumeModule() noexcept;

// Whether a module is loaded in the player (paused or not).
bool IsModulePlaying() noexcept;

// The bytes of raw data resource `resourceId` of the program. Throws AppError(kErrBadModule)
// when it is missing.
std::span<const uint8_t> ModuleResource(int resourceId);

}  // namespace vx::win
