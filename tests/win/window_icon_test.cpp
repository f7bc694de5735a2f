// Window icons sized for the DPI of the window's monitor, not the system's: the sizes at each
// DPI, the program's icons loaded at them, and the windows that carry them (the main window and
// the splash).
#include <gtest/gtest.h>

#include <windows.h>

#include "main_window.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "splash.h"
#include "string_catalog.h"
#include "win_util.h"
#include "window_kit.h"

namespace vx::win {
namespace {

int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return -1;
    BITMAP bm{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bm.bmWidth;
}

HICON WindowIcon(HWND window, WPARAM which) {
    return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
}

bool CanMakeWindows() {
    const OwnedWindow probe(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                            nullptr, nullptr, nullptr));
    return static_cast<bool>(probe);
}

TEST(WindowIcons, TheSizesFollowTheDpiAndTheProgramsIconsLoadAtThem) {
    struct Case {
        UINT dpi;
        int small, large;
    };
    for (const Case c :
         {Case{96, 16, 32}, Case{120, 20, 40}, Case{144, 24, 48}, Case{192, 32, 64}}) {
        EXPECT_EQ(WindowIconSize(true, c.dpi), c.small) << c.dpi << " dpi";
        EXPECT_EQ(WindowIconSize(false, c.dpi), c.large) << c.dpi << " dpi";
        for (int id : {IDI_APP, IDI_ACTIVE, IDI_INACTIVE}) {
            const OwnedIcon small = LoadWindowIcon(GetModuleHandleW(nullptr), id, true, c.dpi);
            const OwnedIcon large = LoadWindowIcon(GetModuleHandleW(nullptr), id, false, c.dpi);
            EXPECT_EQ(IconWidth(small.Get()), c.small) << "icon " << id << " at " << c.dpi;
            EXPECT_EQ(IconWidth(large.Get()), c.large) << "icon " << id << " at " << c.dpi;
        }
    }
    EXPECT_FALSE(LoadWindowIcon(GetModuleHandleW(nullptr), 9999, true, 96)) << "no such icon";
}

TEST(WindowIcons, TheMainWindowAndTheSplashCarryIconsOfTheirDpi) {
    if (!CanMakeWindows()) GTEST_SKIP() << "no window can be created here (no display?)";
    StringCatalog::SetLanguage(kEnglish);
    MemorySettingsStore store;
    PersonalAlphabet personal{};
    {
        Splash splash(GetModuleHandleW(nullptr), store, personal);
        splash.Create();
        const UINT dpi = WindowDpi(splash.Handle());
        EXPECT_EQ(IconWidth(WindowIcon(splash.Handle(), ICON_SMALL)), WindowIconSize(true, dpi));
        EXPECT_EQ(IconWidth(WindowIcon(splash.Handle(), ICON_BIG)), WindowIconSize(false, dpi));
    }
    const HWND main = ShowMainWindow(GetModuleHandleW(nullptr), store, personal);
    ASSERT_TRUE(IsWindow(main));
    const UINT dpi = WindowDpi(main);
    EXPECT_EQ(IconWidth(WindowIcon(main, ICON_SMALL)), WindowIconSize(true, dpi));
    EXPECT_EQ(IconWidth(WindowIcon(main, ICON_BIG)), WindowIconSize(false, dpi));
    DiscardMainWindow();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT) DispatchMessageW(&msg);
    }
}

}  // namespace
}  // namespace vx::win
