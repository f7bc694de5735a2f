// The per-user single-instance mutex, with real kernel objects.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "single_instance.h"

namespace vx::win {
namespace {

TEST(SingleInstance, TheSecondHolderSeesTheFirstUntilItEnds) {
    auto first = std::make_unique<SingleInstance>();
    EXPECT_FALSE(first->AnotherIsRunning());
    SingleInstance second;
    EXPECT_TRUE(second.AnotherIsRunning());
    first.reset();
    second = SingleInstance();  // the second copy also let go: nobody holds the name any more
    SingleInstance third;
    EXPECT_FALSE(third.AnotherIsRunning());
}

// The running copy on a thread of its own (the mutex is owned per thread, as per process).
// `endsAfterMs`: it says it is ending and lets go that long after; 0: it runs on.
struct RunningCopy {
    explicit RunningCopy(DWORD endsAfterMs) {
        thread = std::thread([this, endsAfterMs] {
            SingleInstance copy;
            EXPECT_FALSE(copy.AnotherIsRunning());
            started = true;
            if (endsAfterMs) {
                copy.Ending();
                Sleep(endsAfterMs);
                return;
            }
            while (!stop) Sleep(10);
        });
        while (!started) Sleep(5);
    }
    ~RunningCopy() {
        stop = true;
        thread.join();
    }
    std::thread thread;
    std::atomic<bool> started{false}, stop{false};
};

TEST(SingleInstance, AStartWaitsForACopyThatIsEndingAndIsTurnedAwayByOneThatRuns) {
    {
        RunningCopy running(300);
        SingleInstance start;
        EXPECT_TRUE(start.AnotherIsRunning());
        EXPECT_TRUE(start.WaitForRunningCopy()) << "the ending copy was not waited for";
    }
    {
        RunningCopy running(0);
        SingleInstance start;
        EXPECT_TRUE(start.AnotherIsRunning());
        const DWORD t0 = GetTickCount();
        EXPECT_FALSE(start.WaitForRunningCopy());
        EXPECT_LT(GetTickCount() - t0, 3000u) << "a copy that runs on was waited for too long";
    }
}

// Of the starts turned away at once, one tells the user.
TEST(SingleInstance, OneOfManyStartsTurnedAwayTells) {
    SingleInstance::Telling first, second;
    EXPECT_TRUE(first.Tells());
    EXPECT_FALSE(second.Tells());
}

TEST(SingleInstance, TheUserIsNamedByTheSidText) {
    const std::string id = CurrentUserId();
    EXPECT_EQ(id.rfind("S-1-", 0), 0u) << id;
}

}  // namespace
}  // namespace vx::win
