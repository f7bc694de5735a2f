#include "startup_rules.h"

#include <cmath>

namespace vx::startup {

int TwipsToPixels(double twips, unsigned dpi) noexcept {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

double PixelsToTwips(int pixels, unsigned dpi) noexcept {
    return dpi == 0 ? 0.0 : static_cast<double>(pixels) * kTwipsPerInch / dpi;
}

int ScaleFrom96(int pixels, unsigned dpi) noexcept {
    return static_cast<int>(std::lround(static_cast<double>(pixels) * dpi / 96.0));
}

long long CentredTwips(double screenTwips, double windowTwips) noexcept {
    // Screen sizes in twips are fractional at DPIs that do not divide 1440; the difference is
    // first made a whole twip (ties to the even twip), then halved; integer division truncates
    // toward zero.
    const auto difference = static_cast<long long>(std::nearbyint(screenTwips - windowTwips));
    return difference / 2;
}

PixelRect SplashPlacement(int screenWidth, int screenHeight, unsigned dpi) noexcept {
    PixelRect r;
    r.width = TwipsToPixels(kSplashWidthTwips, dpi);
    r.height = TwipsToPixels(kSplashHeightTwips, dpi);
    const long long left =
        CentredTwips(PixelsToTwips(screenWidth, dpi), PixelsToTwips(r.width, dpi));
    const long long top =
        CentredTwips(PixelsToTwips(screenHeight, dpi), PixelsToTwips(r.height, dpi));
    r.left = TwipsToPixels(static_cast<double>(left), dpi);
    r.top = TwipsToPixels(static_cast<double>(top), dpi);
    return r;
}

PixelRect Image1Rect(unsigned dpi) noexcept {
    return {0, 0, ScaleFrom96(kImage1Width, dpi), ScaleFrom96(kImage1Height, dpi)};
}

std::string AlreadyRunningText(std::string_view modulePath, std::string_view message1) {
    std::string_view name = modulePath;
    if (const auto slash = name.find_last_of("\\/"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    std::string text(name);
    text += ".exe";
    text += message1;
    return text;
}

std::string InstanceMutexName(std::string_view userId) {
    std::string name = "Local\\Vexaglyph-";
    for (const char c : userId) name += c == '\\' ? '_' : c;
    return name;
}

}  // namespace vx::startup
