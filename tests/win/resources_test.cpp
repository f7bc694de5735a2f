// The program's pictures as Windows loads them from the resources: every icon at the sizes the
// windows ask for, the hand cursor's hot spot, and the bitmaps' sizes and key colours.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "program_version_win.h"
#include "resource_ids.h"
#include "vexaglyph_version.h"
#include "window_kit.h"

namespace {

HMODULE Self() {
    return GetModuleHandleW(nullptr);
}

int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return -1;
    BITMAP bm{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bm.bmWidth;
}

COLORREF PixelAt(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

struct LoadedBitmap {
    explicit LoadedBitmap(int id) : handle(vx::win::LoadPicture(Self(), id)) {
        if (handle) GetObjectW(handle, sizeof bm, &bm);
    }
    ~LoadedBitmap() {
        if (handle) DeleteObject(handle);
    }
    HBITMAP handle;
    BITMAP bm{};
};

TEST(Resources, EveryIconLoadsAtSmallNormalAndLargeSizes) {
    const int ids[] = {IDI_APP,          IDI_ACTIVE,         IDI_INACTIVE,
                       IDI_GLYPH_ACCEPT, IDI_GLYPH_CLOSE,    IDI_GLYPH_PREFERENCES,
                       IDI_GLYPH_ABOUT,  IDI_GLYPH_LANGUAGE, IDI_GLYPH_PERSONAL,
                       IDI_GLYPH_ON,     IDI_GLYPH_OFF,      IDI_GLYPH_SAVE,
                       IDI_GLYPH_COPY,   IDI_GLYPH_PLAY,     IDI_GLYPH_PAUSE,
                       IDI_LINK_EMAIL,   IDI_LINK_DONATE,    IDI_LINK_WINDOWS,
                       IDI_LINK_WEB};
    for (const int id : ids) {
        for (const int size : {16, 32, 48}) {
            const auto icon = static_cast<HICON>(
                LoadImageW(Self(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
            ASSERT_NE(icon, nullptr) << "icon " << id << " at " << size;
            EXPECT_EQ(IconWidth(icon), size) << "icon " << id;
            DestroyIcon(icon);
        }
    }
}

TEST(Resources, TheHandCursorPointsWithTheTipOfItsFinger) {
    const auto cursor = static_cast<HCURSOR>(
        LoadImageW(Self(), MAKEINTRESOURCEW(IDC_HAND_CURSOR), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    ASSERT_NE(cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 14u);
    EXPECT_EQ(info.yHotspot, 0u);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyCursor(cursor);
}

TEST(Resources, TheSplashLogoIsImage1SizedAndStandsOnTheKeyColour) {
    const LoadedBitmap logo(IDB_SPLASH_LOGO);
    ASSERT_NE(logo.handle, nullptr);
    EXPECT_EQ(logo.bm.bmWidth, 475);
    EXPECT_EQ(logo.bm.bmHeight, 380);
    const COLORREF magenta = RGB(255, 0, 255);
    for (const POINT p : {POINT{0, 0}, POINT{474, 0}, POINT{0, 379}, POINT{474, 379}})
        EXPECT_EQ(PixelAt(logo.handle, p.x, p.y), magenta) << p.x << "," << p.y;
    EXPECT_NE(PixelAt(logo.handle, 237, 300), magenta) << "no artwork where the name stands";
}

TEST(Resources, TheSideImagesAreNarrowColumnsOnTheWindowColour) {
    for (const int id : {IDB_SIDE_LEFT, IDB_SIDE_RIGHT}) {
        const LoadedBitmap side(id);
        ASSERT_NE(side.handle, nullptr) << id;
        EXPECT_GT(side.bm.bmHeight, 5 * side.bm.bmWidth) << id;
        EXPECT_EQ(PixelAt(side.handle, 0, 0), RGB(0, 188, 223)) << id;
        EXPECT_EQ(PixelAt(side.handle, side.bm.bmWidth - 1, side.bm.bmHeight - 1), RGB(0, 188, 223))
            << id;
    }
}

// The about window's six frames: the same size, on the key colour at the corners, each with
// artwork in the middle, and no two alike (else the animation would stand still).
TEST(Resources, TheAboutAnimationHasSixDistinctFramesOnTheKeyColour) {
    std::vector<std::vector<COLORREF>> columns;
    for (int i = 0; i < 6; ++i) {
        const LoadedBitmap frame(IDB_ABOUT_ANIM0 + i);
        ASSERT_NE(frame.handle, nullptr) << i;
        EXPECT_EQ(frame.bm.bmWidth, 64) << i;
        EXPECT_EQ(frame.bm.bmHeight, 64) << i;
        EXPECT_EQ(PixelAt(frame.handle, 0, 0), RGB(255, 0, 255)) << i;
        EXPECT_NE(PixelAt(frame.handle, 32, 30), RGB(255, 0, 255)) << i;
        std::vector<COLORREF> column;
        for (int y = 0; y < 64; ++y) column.push_back(PixelAt(frame.handle, 32, y));
        for (const auto& earlier : columns) EXPECT_NE(column, earlier) << "frame " << i;
        columns.push_back(column);
    }
    const LoadedBitmap cc(IDB_LINK_CC);
    ASSERT_NE(cc.handle, nullptr);
    EXPECT_EQ(cc.bm.bmWidth, 88);
    EXPECT_EQ(cc.bm.bmHeight, 31);
}

// The version the about window shows is the one the build gave the resource.
TEST(Resources, TheProgramVersionIsReadBackFromTheVersionResource) {
    const vx::VersionNumbers v = vx::win::ProgramVersion();
    EXPECT_EQ(v.major, static_cast<unsigned>(VX_VERSION_MAJOR));
    EXPECT_EQ(v.minor, static_cast<unsigned>(VX_VERSION_MINOR));
    EXPECT_EQ(v.revision, static_cast<unsigned>(VX_VERSION_PATCH));
}

}  // namespace
