// Start-up decisions that need no window: where the splash goes, what a refused second copy says,
// and the name of the object that tells whether this user already runs the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui_types.h"

namespace vx::startup {

// The splash window's client area, in twips; the logo picture Image1 in pixels at 96 DPI.
inline constexpr int kSplashWidthTwips = 7200;
inline constexpr int kSplashHeightTwips = 5700;
inline constexpr int kImage1Width = 475;
inline constexpr int kImage1Height = 380;
// trmIntro: the splash closes itself this long after the load enables the timer.
inline constexpr unsigned kIntroMilliseconds = 3000;

// The splash's size at `dpi` and its origin centred on a screen of the given pixel size.
PixelRect SplashPlacement(int screenWidth, int screenHeight, unsigned dpi) noexcept;
// Image1's rectangle inside the splash: at the left edge, scaled from its 96-DPI size.
PixelRect Image1Rect(unsigned dpi) noexcept;

// The already-running box's text: the executable's file name without its extension, ".exe",
// then message 1 (which brings its own leading blank). `modulePath` may use \ or / separators.
std::string AlreadyRunningText(std::string_view modulePath, std::string_view message1);

// A start that finds a copy running: that copy may be ending (asked to close a moment ago), and
// then this start waits for it instead of being turned away.
enum class SecondStart { Run, Wait, TurnAway };
// How long a start waits for a copy that says it is ending.
inline constexpr std::uint32_t kEndingWaitMs = 5000;
// How long it looks whether the running copy is about to say so (asked to close just now).
inline constexpr std::uint32_t kEndingNoticeMs = 500;
// How often it looks.
inline constexpr std::uint32_t kStartWaitStepMs = 50;
// `ended`: the running copy has gone (its name is ours now); `ending`: it says it is ending;
// `waitedMs`: since this start found it.
SecondStart DecideSecondStart(bool ended, bool ending, std::uint32_t waitedMs) noexcept;
// Whether a start turned away says "already running": only when no other start turned away is
// saying it already (twenty starts at once show one box).
constexpr bool TellsAlreadyRunning(bool anotherTells) noexcept {
    return !anotherTells;
}

// The name of the per-user single-instance mutex for a user identity (SID text or user name).
// A backslash, which a kernel object name may not hold after the namespace prefix, becomes '_'.
std::string InstanceMutexName(std::string_view userId);
// The names of the objects beside it: the running copy's "ending" notice and the refused start's
// "telling" token.
std::string InstanceEndingName(std::string_view userId);
std::string InstanceTellingName(std::string_view userId);

}  // namespace vx::startup
