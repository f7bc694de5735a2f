#include "startup_rules.h"

namespace vx::startup {

PixelRect SplashPlacement(int screenWidth, int screenHeight, unsigned dpi) noexcept {
    return CentredPlacement(screenWidth, screenHeight, TwipsToPixels(kSplashWidthTwips, dpi),
                            TwipsToPixels(kSplashHeightTwips, dpi), dpi);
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

std::string InstanceEndingName(std::string_view userId) {
    return InstanceMutexName(userId) + "-Ending";
}

std::string InstanceTellingName(std::string_view userId) {
    return InstanceMutexName(userId) + "-Telling";
}

// A copy that has gone leaves the way free at once. One that says it is ending is waited for a
// while (it removes its hook and windows, saves nothing, and ends); one that says nothing is
// watched for a moment (asked to close, it may not have begun), then the start is turned away.
SecondStart DecideSecondStart(bool ended, bool ending, std::uint32_t waitedMs) noexcept {
    if (ended) return SecondStart::Run;
    if (waitedMs < (ending ? kEndingWaitMs : kEndingNoticeMs)) return SecondStart::Wait;
    return SecondStart::TurnAway;
}

}  // namespace vx::startup
