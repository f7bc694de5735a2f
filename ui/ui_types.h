// What every window of the program shares and that needs no window: places in twips, fonts,
// colours, the centring rule and the conversion between twips and pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vx {

inline constexpr int kTwipsPerInch = 1440;

struct RectTwips {
    int x, y, width, height;
};

struct FontDef {
    std::string_view face;
    int centipoints;  // 1200 = 12 pt
    bool bold;
    bool italic;
};

enum class SymbolFont { None, Webdings, Wingdings };

struct Rgb {
    std::uint8_t r, g, b;
};
inline constexpr Rgb kBackground{0, 188, 223};
inline constexpr Rgb kBlueText{0, 0, 255};
inline constexpr Rgb kFrameLine{0, 0, 160};  // shaBotones' border and the frames' line
inline constexpr Rgb kSeeThrough{255, 0, 255};
inline constexpr int kShaBotonesBorderPixels = 3;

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

// A window of the given pixel size centred on a screen of the given pixel size, at `dpi`.
PixelRect CentredPlacement(int screenWidth, int screenHeight, int width, int height,
                           unsigned dpi) noexcept;

// A window of the given pixel size centred on its monitor (`monitor`: left, top, right, bottom
// in pixels) and kept inside the monitor's work area (`work`: the monitor less the taskbar and
// other bars): one that would reach under a bar is moved in, and one larger than the area starts
// at its top left corner, so that its caption and upper controls stay reachable.
struct PixelBounds {
    int left, top, right, bottom;
};
PixelRect PlacementInWorkArea(const PixelBounds& monitor, const PixelBounds& work, int width,
                              int height, unsigned dpi) noexcept;

// The hover help of a window: the message of the row for the control under the pointer (rows
// with `control` and `message`), else the window's general hint.
template <typename Row, typename Control>
constexpr int HoverMessage(std::span<const Row> rows, std::optional<Control> under,
                           int general) noexcept {
    if (under)
        for (const Row& row : rows)
            if (row.control == *under) return row.message;
    return general;
}

}  // namespace vx
