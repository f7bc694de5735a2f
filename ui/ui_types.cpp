#include "ui_types.h"

#include <algorithm>

#include <cmath>

namespace vx {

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

PixelRect CentredPlacement(int screenWidth, int screenHeight, int width, int height,
                           unsigned dpi) noexcept {
    PixelRect r;
    r.width = width;
    r.height = height;
    const long long left = CentredTwips(PixelsToTwips(screenWidth, dpi), PixelsToTwips(width, dpi));
    const long long top =
        CentredTwips(PixelsToTwips(screenHeight, dpi), PixelsToTwips(height, dpi));
    r.left = TwipsToPixels(static_cast<double>(left), dpi);
    r.top = TwipsToPixels(static_cast<double>(top), dpi);
    return r;
}

PixelRect PlacementInWorkArea(const PixelBounds& monitor, const PixelBounds& work, int width,
                              int height, unsigned dpi) noexcept {
    PixelRect r = CentredPlacement(monitor.right - monitor.left, monitor.bottom - monitor.top,
                                   width, height, dpi);
    r.left = std::max(work.left, std::min(monitor.left + r.left, work.right - width));
    r.top = std::max(work.top, std::min(monitor.top + r.top, work.bottom - height));
    return r;
}

}  // namespace vx
