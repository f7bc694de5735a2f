// WorkerThread: joined with a bound, released without a wait, and the released ones joined
// together (as at the program's end) within a bound, a stuck one left running; at the program's
// end every wait for a worker shares one bound.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>

#include "win_util.h"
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

DWORD WINAPI WaitForGate(void* gate) {
    WaitForSingleObject(static_cast<HANDLE>(gate), 60'000);
    return 0;
}

TEST(WorkerThread, TheProgramsEndWaitsOneBoundInAllForItsStuckWorkers) {
    // Stuck workers of every kind the program has: owned and joined, released earlier, and a
    // thread of its own (the clipboard reader's). Each wait asks for far more than the end's bound.
    ASSERT_EQ(JoinReleasedWorkers(10'000), 0u);
    constexpr DWORD kAsked = 60'000;
    const auto gate = Gate();
    const auto stuck = [gate] { WaitForSingleObject(gate.get(), kAsked); };
    WorkerThread first(stuck), second(stuck), released(stuck);
    ASSERT_TRUE(first.Started() && second.Started() && released.Started());
    released.Release();
    const OwnedHandle own(CreateThread(nullptr, 0, WaitForGate, gate.get(), 0, nullptr));
    ASSERT_TRUE(own);
    EXPECT_EQ(WorkerWaitBound(kAsked), kAsked) << "before the end a wait takes what it asks";

    const ULONGLONG start = GetTickCount64();
    {
        const ProgramEndWaits ending;
        EXPECT_LE(WorkerWaitBound(kAsked), kEndWaitBound);
        EXPECT_FALSE(first.Join(kAsked));
        EXPECT_EQ(WorkerWaitBound(kAsked), 0u) << "the first stuck worker used the whole bound";
        EXPECT_FALSE(second.Join(kAsked));
        EXPECT_FALSE(WaitForWorker(own.Get(), kAsked));
        EXPECT_EQ(JoinReleasedWorkers(kAsked), 1u);
        const ProgramEndWaits another;  // made during the end, it shares the end's clock
        EXPECT_EQ(WorkerWaitBound(kAsked), 0u);
    }
    // A generous bound, not a speed goal: one wait as asked would take a minute.
    EXPECT_LT(GetTickCount64() - start, 30'000u) << "the waits of the end were not bounded";
    EXPECT_EQ(WorkerWaitBound(kAsked), kAsked) << "after the end a wait takes what it asks again";

    SetEvent(gate.get());
    EXPECT_TRUE(first.Join(kAsked));
    EXPECT_TRUE(second.Join(kAsked));
    EXPECT_TRUE(WaitForWorker(own.Get(), kAsked));
    EXPECT_EQ(JoinReleasedWorkers(kAsked), 0u);
}

TEST(WorkerThread, AJobThatThrowsEndsItsThreadQuietly) {
    WorkerThread worker([] { throw 42; });
    ASSERT_TRUE(worker.Started());
    EXPECT_TRUE(worker.Join(10'000));
}

}  // namespace
}  // namespace vx::win
