// Start-up rules: the splash's place on the screen, the refused copy's text, the instance name.
#include <gtest/gtest.h>

#include "startup_rules.h"

namespace vx::startup {
namespace {

TEST(CentredTwips, HalvesTheWholeTwipDifferenceTowardZero) {
    struct Case {
        double screen, window;
        long long expected;
    };
    const Case cases[] = {
        {15360, 7200, 4080},      // 1024 px at 96 DPI
        {11520, 5700, 2910},      // 768 px at 96 DPI
        {10245, 7200, 1522},      // odd difference: the half twip is dropped
        {7200, 7200, 0},          // exactly as large as the screen
        {6000, 7200, -600},       // larger than the screen: negative origin
        {5999, 7200, -600},       // odd negative difference truncates toward zero, not -601
        {11708.571, 7200, 2254},  // fractional screen twips (175 %): 4508.571 rounds to 4509
        {10237.5, 7200, 1519},    // a tie rounds to the even twip: 3037.5 -> 3038
        {10238.5, 7200, 1519},    // 3038.5 -> 3038
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentredTwips(c.screen, c.window), c.expected) << c.screen << " - " << c.window;
}

TEST(SplashPlacement, SizesInTwipsScaleWithDpiAndTheWindowIsCentred) {
    struct Case {
        int screenW, screenH;
        unsigned dpi;
        PixelRect expected;
    };
    const Case cases[] = {
        {1024, 768, 96, {272, 194, 480, 380}},
        {1920, 1080, 96, {720, 350, 480, 380}},
        {1920, 1080, 144, {600, 255, 720, 570}},
        {1366, 768, 192, {203, 4, 960, 760}},  // 7.5 twips a pixel: odd twip differences
        {800, 600, 120, {100, 63, 600, 475}},
        {400, 300, 96, {-40, -40, 480, 380}},  // a screen smaller than the splash
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplashPlacement(c.screenW, c.screenH, c.dpi), c.expected)
            << c.screenW << "x" << c.screenH << " at " << c.dpi << " DPI";
}

TEST(SplashPlacement, Image1StandsAtTheLeftEdgeScaledFrom96Dpi) {
    EXPECT_EQ(Image1Rect(96), (PixelRect{0, 0, 475, 380}));
    EXPECT_EQ(Image1Rect(144), (PixelRect{0, 0, 713, 570}));
    EXPECT_EQ(Image1Rect(192), (PixelRect{0, 0, 950, 760}));
}

TEST(AlreadyRunningText, IsTheExecutableNameWithExeAndMessage1) {
    struct Case {
        const char* path;
        const char* message1;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Vexaglyph\\Vexaglyph.exe", " is already running",
         "Vexaglyph.exe is already running"},
        {"C:\\Vexaglyph.exe", " ya se está ejecutando", "Vexaglyph.exe ya se está ejecutando"},
        {"D:/tools/VX.EXE", " is already running", "VX.exe is already running"},
        {"C:\\my.apps\\Vexaglyph.exe", " is already running", "Vexaglyph.exe is already running"},
        {"C:\\apps\\Vexa.glyph.exe", " is already running", "Vexa.glyph.exe is already running"},
        {"C:\\apps\\Vexaglyph", " is already running", "Vexaglyph.exe is already running"},
        {"Vexaglyph.exe", "", "Vexaglyph.exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlreadyRunningText(c.path, c.message1), c.expected) << c.path;
}

TEST(InstanceMutexName, IsPerUserInTheSessionNamespace) {
    EXPECT_EQ(InstanceMutexName("S-1-5-21-1004336348-1177238915-682003330-1001"),
              "Local\\Vexaglyph-S-1-5-21-1004336348-1177238915-682003330-1001");
    EXPECT_EQ(InstanceMutexName("OFFICE\\maria"), "Local\\Vexaglyph-OFFICE_maria");
    EXPECT_NE(InstanceMutexName("S-1-5-21-1-2-3-1001"), InstanceMutexName("S-1-5-21-1-2-3-1002"));
}

}  // namespace
}  // namespace vx::startup

namespace vx::startup {
namespace {

// A start that finds a copy running waits for one that is ending, looks a moment at one that
// says nothing, and runs as soon as the running copy has gone.
TEST(SecondStart, WaitsForACopyThatIsEndingAndTurnsAwayOneThatRuns) {
    struct Case {
        bool ended, ending;
        std::uint32_t waited;
        SecondStart want;
    };
    const Case cases[] = {
        {true, false, 0, SecondStart::Run},
        {true, true, 4000, SecondStart::Run},
        {false, false, 0, SecondStart::Wait},
        {false, false, kEndingNoticeMs - 1, SecondStart::Wait},
        {false, false, kEndingNoticeMs, SecondStart::TurnAway},
        {false, true, kEndingNoticeMs, SecondStart::Wait},
        {false, true, kEndingWaitMs - 1, SecondStart::Wait},
        {false, true, kEndingWaitMs, SecondStart::TurnAway},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideSecondStart(c.ended, c.ending, c.waited), c.want)
            << c.ended << c.ending << " " << c.waited;
    EXPECT_TRUE(TellsAlreadyRunning(false));
    EXPECT_FALSE(TellsAlreadyRunning(true));
    EXPECT_EQ(InstanceEndingName("S-1-5"), "Local\\Vexaglyph-S-1-5-Ending");
    EXPECT_EQ(InstanceTellingName("a\\b"), "Local\\Vexaglyph-a_b-Telling");
}

}  // namespace
}  // namespace vx::startup
