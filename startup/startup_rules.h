// Start-up decisions that need no window: where the splash goes, what a refused second copy says,
// and the name of the object that tells whether this user already runs the program.
#pragma once

#include <string>
#include <string_view>

namespace vx::startup {

// The splash window's client area, in twips; the logo picture Image1 in pixels at 96 DPI.
inline constexpr int kSplashWidthTwips = 7200;
inline constexpr int kSplashHeightTwips = 5700;
inline constexpr int kImage1Width = 475;
inline constexpr int kImage1Height = 380;
// trmIntro: the splash closes itself this long after the load enables the timer.
inline constexpr unsigned kIntroMilliseconds = 3000;

inline constexpr int kTwipsPerInch = 1440;

// Pixels at `dpi` for a length in twips, and back; pixels are rounded to the nearest whole one.
int TwipsToPixels(double twips, unsigned dpi) noexcept;
double PixelsToTwips(int pixels, unsigned dpi) noexcept;
// Pixels at `dpi` for a length drawn in pixels at 96 DPI.
int ScaleFrom96(int pixels, unsigned dpi) noexcept;

// The centring rule of every window: (screen - window) rounded to a whole twip, then halved with
// the fraction dropped (toward zero, so a window larger than the screen gets a negative origin).
long long CentredTwips(double screenTwips, double windowTwips) noexcept;

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The splash's size at `dpi` and its origin centred on a screen of the given pixel size.
PixelRect SplashPlacement(int screenWidth, int screenHeight, unsigned dpi) noexcept;
// Image1's rectangle inside the splash: at the left edge, scaled from its 96-DPI size.
PixelRect Image1Rect(unsigned dpi) noexcept;

// The already-running box's text: the executable's file name without its extension, ".exe",
// then message 1 (which brings its own leading blank). `modulePath` may use \ or / separators.
std::string AlreadyRunningText(std::string_view modulePath, std::string_view message1);

// The name of the per-user single-instance mutex for a user identity (SID text or user name).
// A backslash, which a kernel object name may not hold after the namespace prefix, becomes '_'.
std::string InstanceMutexName(std::string_view userId);

}  // namespace vx::startup
