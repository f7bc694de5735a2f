// ModulePlayer: the module resource, and start, pause, resume and stop with or without a device
// (Wine here has none).
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>

#include "app_error.h"
#include "module_player.h"
#include "music_module_data.h"
#include "resource_ids.h"
#include "xm_module.h"

namespace vx::win {
namespace {

TEST(ModulePlayer, ResourceHoldsOurModule) {
    const auto bytes = ModuleResource(IDR_MUSIC_MODULE);
    ASSERT_EQ(IDR_MUSIC_MODULE, 101);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), std::begin(kMusicModuleData),
                           std::end(kMusicModuleData)));
    EXPECT_EQ(xm::Parse(bytes).channels, 4);
}

TEST(ModulePlayer, MissingResourceIsAnError) {
    try {
        ModuleResource(4242);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kErrBadModule);
    }
}

TEST(ModulePlayer, PlaysOnlyWithADevice) {
    const bool device = waveOutGetNumDevs() > 0;
    EXPECT_EQ(IsMusicAvailable(), device);
    PauseModule();  // nothing plays yet: nothing happens
    ResumeModule();
    EXPECT_FALSE(IsModulePlaying());

    EXPECT_EQ(PlayModule(IDR_MUSIC_MODULE, 0, 0), device);
    EXPECT_EQ(IsModulePlaying(), device);
    PauseModule();
    ResumeModule();
    EXPECT_EQ(PlayModule(IDR_MUSIC_MODULE, 0, 0), device);  // starts over
    EXPECT_FALSE(PlayModule(0, 0, 0));
    EXPECT_FALSE(IsModulePlaying());
    PauseModule();
    ResumeModule();
}

}  // namespace
}  // namespace vx::win
