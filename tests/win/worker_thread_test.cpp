// WorkerThread: joined with a bound, released without a wait, and the released ones joined
// together (as at the program's end) within a bound, a stuck one left running.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>

#include "worker_thread.h"

namespace vx::win {
namespace {

// A manual-reset event shared with the jobs (they may outlive the test's scope).
std::shared_ptr<void> Gate() {
    return std::shared_ptr<void>(CreateEventW(nullptr, TRUE, FALSE, nullptr), CloseHandle);
}

TEST(WorkerThread, JoinsWithABound) {
    ASSERT_EQ(JoinReleasedWorkers(10'000), 0u) << "a worker of an earlier test still runs";
    const std::size_t before = RunningWorkers();
    const auto gate = Gate();
    std::atomic<bool> ran{false};
    WorkerThread worker([gate, &ran] {
        WaitForSingleObject(gate.get(), 10'000);
        ran = true;
    });
    ASSERT_TRUE(worker.Started());
    EXPECT_EQ(RunningWorkers(), before + 1);
    EXPECT_FALSE(worker.Join(50)) << "the job is still waiting";
    EXPECT_TRUE(worker.Started()) << "a worker still running stays owned";
    SetEvent(gate.get());
    EXPECT_TRUE(worker.Join(10'000));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(worker.Started());
    EXPECT_EQ(RunningWorkers(), before);
    EXPECT_TRUE(WorkerThread().Join(0)) << "no thread: nothing to wait for";
}

TEST(WorkerThread, ReleasedWorkersAreJoinedTogetherWithinTheBound) {
    ASSERT_EQ(JoinReleasedWorkers(10'000), 0u);
    const auto gate = Gate();
    for (int i = 0; i < 3; ++i) {
        WorkerThread worker([gate] { WaitForSingleObject(gate.get(), 10'000); });
        ASSERT_TRUE(worker.Started());
    }  // each released by its destructor, which does not wait
    WorkerThread quick([] {});
    quick.Release();
    EXPECT_FALSE(quick.Started());
    // A stuck worker: the join gives up after its bound and reports who still runs.
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(JoinReleasedWorkers(100), 3u);
    EXPECT_LT(GetTickCount64() - start, 5'000u) << "the bound was not kept";
    SetEvent(gate.get());
    EXPECT_EQ(JoinReleasedWorkers(10'000), 0u);
}

TEST(WorkerThread, AJobThatThrowsEndsItsThreadQuietly) {
    WorkerThread worker([] { throw 42; });
    ASSERT_TRUE(worker.Started());
    EXPECT_TRUE(worker.Join(10'000));
}

}  // namespace
}  // namespace vx::win
