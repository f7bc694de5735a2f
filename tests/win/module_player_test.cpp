// ModulePlayer: the module resource, and start, pause, resume and stop with or without a device
// (Wine here has none; a fake device stands in where one is needed).
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>

#include "app_error.h"
#include "fake_wave_out.h"
#include "module_player.h"
#include "music_module_data.h"
#include "resource_ids.h"
#include "worker_thread.h"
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

    // The playback starts either way; its worker finds the device or not.
    EXPECT_TRUE(PlayModule(IDR_MUSIC_MODULE, 0, 0));
    EXPECT_TRUE(PollUntil([&] { return IsModulePlaying() == device; }));
    PauseModule();
    ResumeModule();
    EXPECT_TRUE(PlayModule(IDR_MUSIC_MODULE, 0, 0));  // starts over
    EXPECT_TRUE(PollUntil([&] { return IsModulePlaying() == device; }));
    EXPECT_FALSE(PlayModule(0, 0, 0));
    EXPECT_FALSE(IsModulePlaying());
    PauseModule();
    ResumeModule();
    EXPECT_EQ(JoinReleasedWorkers(10'000), 0u) << "a player's worker did not end";
}

// The calling thread runs the keyboard hook: it never waits for the device. Opening, pausing,
// resuming, resetting and closing happen on the player's worker, while the caller goes on.
TEST(ModulePlayer, TheDeviceIsOpenedWorkedAndClosedOnTheWorker) {
    FakeWaveOut fake(false);  // opening and closing wait until the test lets them go
    ASSERT_TRUE(PlayModule(IDR_MUSIC_MODULE, 0, 0));
    EXPECT_TRUE(IsModulePlaying());
    EXPECT_TRUE(PollUntil([&] { return fake.openThread != 0; }));
    EXPECT_EQ(fake.opens, 0) << "PlayModule waited for the device to open";
    EXPECT_NE(fake.openThread, GetCurrentThreadId());
    fake.OpenGates();  // (the close gate too)
    ASSERT_TRUE(PollUntil([&] { return fake.opens == 1; }));
    PauseModule();
    EXPECT_TRUE(PollUntil([&] { return fake.pauses == 1; }));
    ResumeModule();
    EXPECT_TRUE(PollUntil([&] { return fake.restarts == 1; }));
    StopModule();
    EXPECT_FALSE(IsModulePlaying());
    EXPECT_TRUE(PollUntil([&] { return fake.closes == 1; }));
    EXPECT_NE(fake.closeThread, GetCurrentThreadId());
    EXPECT_EQ(JoinReleasedWorkers(10'000), 0u) << "the player's worker did not end";
}

TEST(ModulePlayer, StopReturnsWhileTheDeviceIsStillClosing) {
    FakeWaveOut fake(false);
    ASSERT_TRUE(PlayModule(IDR_MUSIC_MODULE, 0, 0));
    StopModule();  // before the device has even opened
    EXPECT_FALSE(IsModulePlaying());
    EXPECT_EQ(fake.closes, 0);
    fake.OpenGates();
    EXPECT_EQ(JoinReleasedWorkers(10'000), 0u) << "the player's worker did not end";
    // Stopped before it opened: the worker saw the order and never opened the device, or it
    // opened and closed it.
    EXPECT_EQ(fake.opens, fake.closes);
}

}  // namespace
}  // namespace vx::win
