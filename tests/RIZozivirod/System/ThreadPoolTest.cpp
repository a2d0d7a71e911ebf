/*
 * Tests how LThreadPool hands out work. A pool with one thread runs queued items by priority, and
 * items of equal priority run in the order they were queued. Idle slots take new work at once, and
 * a queue threader holds the items that have to wait. Shutdown waits for the running item and
 * drops the queued ones. A pool that is stopped or released from inside one of its own runs ends
 * without joining that slot. GateWorker items wait at a gate, so a test can keep a slot busy while
 * it queues more work. Each Tag carries an integer id that the worker logs when it runs.
 * Platform's thread counts let a test wait until the threads it made have ended.
 */
#include "RIZozivirod/System/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Threads/SuspendedThread.h"
#include "RIZozivirod/System/TestWorkers.h"

namespace QV {
namespace {

using test::GateWorker;
using test::StopLimit;
using test::Tag;

// Serves both as the pool's thread priority and as the item priority wherever the order among
// items is not under test.
constexpr int kNormalPriority = Thread::THREAD_PRIORITY_NORMAL;

// Has no time limit of its own, so a condition that never comes true keeps the test waiting.
void WaitUntil(const std::function<bool()>& done) {
    while (!done()) {
        std::this_thread::yield();
    }
}

// Waits until every thread made since `mark` was taken has ended, whatever threads of
// earlier tests are still ending on their own.
void WaitForThreadsToEnd(uint64_t mark) {
    WaitUntil([mark] { return Platform::GetLiveThreadCountSince(mark) == 0; });
}

// Item 100 holds the only slot at its gate, so items 1, 2 and 3 all queue. Priority 2 runs before
// the two priority-0 items, and those two keep their queue order. That gives the log 100, 2, 1, 3.
TEST(ThreadPool, OneThreadPoolRunsQueuedItemsByPriorityThenAge) {
    RCPtr<LThreadPool> pool = LThreadPool::Create(1, Thread::THREAD_PRIORITY_HIGHEST);
    RCPtr<GateWorker> worker = GateWorker::Create(false);
    pool->QueueWork(worker, Tag::Create(100), kNormalPriority);
    // Waiting for the start makes sure item 100 is already running and is not sorted among the
    // items queued after it.
    worker->WaitStarted();
    pool->QueueWork(worker, Tag::Create(1), 0);
    pool->QueueWork(worker, Tag::Create(2), 2);
    pool->QueueWork(worker, Tag::Create(3), 0);
    EXPECT_EQ(pool->GetQueuedCount(), 3u);
    worker->gate.Set();
    WaitUntil([&] { return worker->finished.load() == 4; });
    EXPECT_EQ(worker->Log(), (std::vector<int>{100, 2, 1, 3}));
}

// TryDispatch returns the index of the slot that took the item, or -1 when every slot is busy, and
// it never queues. QueueWork also goes straight to an idle slot and queues only when none is free.
// A busy slot is named after its worker's type.
TEST(ThreadPool, IdleSlotsTakeWorkAtOnceAndNamesFollowTheWorkers) {
    RCPtr<LThreadPool> pool = LThreadPool::Create(2, kNormalPriority);
    EXPECT_EQ(pool->GetQueueThreaderName(), u"LThreadPool::mQueueThreader");
    EXPECT_EQ(pool->GetSlotName(0), u"");
    EXPECT_EQ(pool->GetSlotName(1), u"");
    RCPtr<GateWorker> worker = GateWorker::Create(false);
    // Both slots are idle, so slot 0 takes item 1 and item 2 then takes slot 1 without queueing.
    EXPECT_EQ(pool->TryDispatch(worker, Tag::Create(1), kNormalPriority), 0);
    pool->QueueWork(worker, Tag::Create(2), kNormalPriority);
    EXPECT_EQ(pool->GetQueuedCount(), 0u);
    EXPECT_EQ(pool->GetSlotName(0), u"class QV::test::GateWorker");
    EXPECT_EQ(pool->GetSlotName(1), u"class QV::test::GateWorker");
    // Both slots are held at the gate, so the item is refused and is not queued, which is why only
    // 3 runs finish in the end.
    EXPECT_EQ(pool->TryDispatch(worker, Tag::Create(3), kNormalPriority), -1);
    pool->QueueWork(worker, Tag::Create(3), kNormalPriority);
    EXPECT_EQ(pool->GetQueuedCount(), 1u);
    worker->gate.Set();
    WaitUntil([&] { return worker->finished.load() == 3; });
}

// With its queue threader unable to start, items that were queued stay queued, which shows
// what new work does while older items wait and a slot is idle.
class PoolWithStalledQueue : public testing::Test {
protected:
    // Thread creation is made to fail only while the pool is built, so its queue threader never
    // runs. One blocker per slot, each waited on until it starts, fills every slot. Item 50 then
    // has to queue. After the gate opens, every slot goes idle while item 50 stays queued.
    void Make(int threads) {
        Platform::FailThreadCreations(1);
        pool = LThreadPool::Create(threads, kNormalPriority);
        Platform::FailThreadCreations(0);
        for (int i = 0; i < threads; ++i) {
            pool->QueueWork(blocker, Tag::Create(i), kNormalPriority);
            blocker->WaitStarted();
        }
        pool->QueueWork(late, Tag::Create(50), kNormalPriority);
        ASSERT_EQ(pool->GetQueuedCount(), 1u);
        blocker->gate.Set();
        for (int i = 0; i < threads; ++i) {
            WaitUntil([&] { return !pool->IsSlotBusy(i); });
        }
    }

    RCPtr<LThreadPool> pool;
    // Create(false) gives a worker that stops at its gate until the gate is set. The workers made
    // with Create() run straight through, as fresh finishing twice without a gate.Set shows.
    RCPtr<GateWorker> blocker = GateWorker::Create(false);
    RCPtr<GateWorker> late = GateWorker::Create();
    RCPtr<GateWorker> fresh = GateWorker::Create();
};

TEST_F(PoolWithStalledQueue, OneThreadPoolNeverLetsNewWorkOvertake) {
    Make(1);
    // The only slot is idle, yet a new item goes behind the waiting one.
    EXPECT_EQ(pool->TryDispatch(fresh, Tag::Create(60), kNormalPriority), -1);
    pool->QueueWork(fresh, Tag::Create(60), kNormalPriority);
    EXPECT_EQ(pool->GetQueuedCount(), 2u);
    // Shutdown drops both queued items, so neither worker has run.
    pool->Shutdown();
    EXPECT_EQ(fresh->runs.load(), 0);
    EXPECT_EQ(late->runs.load(), 0);
}

TEST_F(PoolWithStalledQueue, PoolOfSeveralThreadsRunsNewWorkOnAnIdleSlot) {
    Make(2);
    // With two slots, new work takes an idle slot even though item 50 is still queued.
    EXPECT_EQ(pool->TryDispatch(fresh, Tag::Create(60), kNormalPriority), 0);
    // Item 61 also goes straight to an idle slot, since the queued count stays at 1. The two items
    // may run in either order, so the log is compared as a set.
    pool->QueueWork(fresh, Tag::Create(61), kNormalPriority);
    WaitUntil([&] { return fresh->finished.load() == 2; });
    const std::vector<int> log = fresh->Log();
    EXPECT_EQ(std::set<int>(log.begin(), log.end()), (std::set<int>{60, 61}));
    EXPECT_EQ(pool->GetQueuedCount(), 1u);
    EXPECT_EQ(late->runs.load(), 0);
}

TEST(ThreadPool, ShutdownWaitsForTheRunningItemAndDropsTheQueuedOnes) {
    RCPtr<LThreadPool> pool = LThreadPool::Create(1, kNormalPriority);
    RCPtr<GateWorker> running = GateWorker::Create(false);
    RCPtr<GateWorker> queued = GateWorker::Create();
    pool->QueueWork(running, Tag::Create(1), kNormalPriority);
    running->WaitStarted();
    pool->QueueWork(queued, Tag::Create(2), kNormalPriority);
    pool->QueueWork(queued, Tag::Create(3), kNormalPriority);
    std::atomic<int> finishedWhenShutdownReturned{-1};
    std::thread owner([&] {
        pool->Shutdown();
        finishedWhenShutdownReturned = running->finished.load();
    });
    // The queue empties only through the shutdown: the slot is held.
    WaitUntil([&] { return pool->GetQueuedCount() == 0; });
    running->gate.Set();
    owner.join();
    // A finished count of 1 at the moment Shutdown returned means it waited for the running item
    // to end.
    EXPECT_EQ(finishedWhenShutdownReturned.load(), 1);
    EXPECT_EQ(queued->runs.load(), 0);
    EXPECT_EQ(pool->GetQueuedCount(), 0u);
    // Work after the shutdown is dropped.
    pool->QueueWork(queued, Tag::Create(4), kNormalPriority);
    EXPECT_EQ(pool->GetQueuedCount(), 0u);
    EXPECT_EQ(pool->TryDispatch(queued, Tag::Create(5), kNormalPriority), -1);
    pool = nullptr;
    EXPECT_EQ(queued->runs.load(), 0);
    // A reference count of 1 means only the test still holds the worker: neither the dropped items
    // nor the freed pool kept a reference to it.
    EXPECT_EQ(queued->GetRefCount(), 1);
}

TEST(ThreadPool, PoolWithoutThreadsDropsEveryItem) {
    RCPtr<LThreadPool> pool = LThreadPool::Create(0, kNormalPriority);
    RCPtr<GateWorker> worker = GateWorker::Create();
    pool->QueueWork(worker, Tag::Create(1), kNormalPriority);
    EXPECT_EQ(pool->TryDispatch(worker, Tag::Create(1), kNormalPriority), -1);
    EXPECT_EQ(pool->GetQueuedCount(), 0u);
    pool = nullptr;
    EXPECT_EQ(worker->runs.load(), 0);
    EXPECT_EQ(worker->GetRefCount(), 1);
}

// Both -1 and one more than kMaxThreads are refused with invalid_argument.
TEST(ThreadPool, ThreadCountsNoWaitCanCoverAreRefused) {
    for (int count : {-1, LThreadPool::kMaxThreads + 1}) {
        EXPECT_THROW(LThreadPool::Create(count, kNormalPriority), Exception<std::invalid_argument>) << count;
    }
    RCPtr<LThreadPool> largest = LThreadPool::Create(LThreadPool::kMaxThreads, kNormalPriority);
    RCPtr<GateWorker> worker = GateWorker::Create();
    // Three items per thread mean most of them have to pass through the queue before they run.
    for (int i = 0; i < 3 * LThreadPool::kMaxThreads; ++i) {
        largest->QueueWork(worker, Tag::Create(i), kNormalPriority);
    }
    WaitUntil([&] { return worker->finished.load() == 3 * LThreadPool::kMaxThreads; });
}

// Shuts its pool down, or drops the last reference to it, from inside a run on the pool.
class PoolStopper : public LThreadWorker {
public:
    // Runs on a slot of the very pool it stops. The pool reference is cleared here, on that slot's
    // thread, and may be the last one. after is set only once the stop has happened, so the test
    // waits for it.
    int DoWork(RCPtr<LRefCountedObject>&) override {
        if (shutDown) {
            pool->Shutdown();
        }
        pool = nullptr;
        after.Set();
        return 0;
    }
    RCPtr<LThreadPool> pool;
    bool shutDown = false;
    TrafficLight after;
};

TEST(ThreadPool, StoppedOrReleasedFromItsOwnSlotItNeverJoinsThatSlot) {
    StopLimit limit(5000);
    for (bool shutDown : {true, false}) {
        SCOPED_TRACE(shutDown ? "Shutdown" : "last release");
        // The mark is taken before the pool exists, so the pool's own threads count among those
        // that must end.
        const uint64_t mark = Platform::GetThreadsMadeCount();
        testing::internal::CaptureStderr();
        RCPtr<PoolStopper> stopper(new PoolStopper());
        stopper->shutDown = shutDown;
        stopper->pool = LThreadPool::Create(2, kNormalPriority);
        stopper->pool->QueueWork(stopper, nullptr, kNormalPriority);
        EXPECT_EQ(stopper->after.Wait(Event::INFINITE), Event::WAIT_OBJECT_0);
        WaitForThreadsToEnd(mark);
        // After each round, the threads made since the mark must have ended and nothing may have
        // been written to stderr.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(ThreadPool, ReleasedLastByItsQueueThreaderItEndsCleanly) {
    StopLimit limit(5000);
    const uint64_t mark = Platform::GetThreadsMadeCount();
    testing::internal::CaptureStderr();
    RCPtr<GateWorker> worker = GateWorker::Create(false);
    {
        // The test's reference to the pool goes at the end of this block, while item 2 is still
        // queued behind the gated item 1.
        RCPtr<LThreadPool> pool = LThreadPool::Create(1, kNormalPriority);
        pool->QueueWork(worker, Tag::Create(1), kNormalPriority);
        worker->WaitStarted();
        pool->QueueWork(worker, Tag::Create(2), kNormalPriority);
    }
    // Only the queue threader's run holds the pool now; it releases it when the queue empties.
    worker->gate.Set();
    WaitForThreadsToEnd(mark);
    // The second item reached the slot just as the pool went away: it may or may not have run.
    EXPECT_EQ(worker->Log().at(0), 1);
    // However the race ended, the pool has let go of the worker: the test's reference is the only
    // one left.
    EXPECT_EQ(worker->GetRefCount(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Counts each run of its items and sometimes queues more work from inside a run.
class CountingWorker : public LThreadWorker {
public:
    // Records the id under the lock. An id divisible by 10 and below 1000000 queues one more item,
    // with 1000000 added to it; for example, 30 queues 1000030. That new id is too large to queue
    // again, so each tenth item adds exactly one run.
    int DoWork(RCPtr<LRefCountedObject>& params) override {
        const int id = Tag::IdOf(params);
        {
            std::lock_guard lock(mLock);
            ran.insert(id);
        }
        if (id % 10 == 0 && id < 1000000) {
            pool->QueueWork(RCPtr<LThreadWorker>(this), Tag::Create(id + 1000000), kNormalPriority);
        }
        ++runs;
        return 0;
    }
    RCPtr<LThreadPool> pool;
    std::mutex mLock;
    std::set<int> ran;
    std::atomic<int> runs{0};
};

TEST(ThreadPool, SeveralProducersGetEveryItemRunOnce) {
    constexpr int kProducers = 4;
    constexpr int kItems = 400;
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        RCPtr<LThreadPool> pool = LThreadPool::Create(threads, kNormalPriority);
        RCPtr<CountingWorker> worker(new CountingWorker());
        worker->pool = pool;
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([&, p] {
                std::mt19937 random(p);
                for (int i = 0; i < kItems; ++i) {
                    // Each producer seeds its generator with its own index, which gives repeatable
                    // priorities of -1, 0 or 1.
                    pool->QueueWork(worker, Tag::Create(p * kItems + i), static_cast<int>(random() % 3) - 1);
                }
            });
        }
        for (auto& producer : producers) {
            producer.join();
        }
        // The producers queue 4 × 400 = 1600 items with ids 0 to 1599. Of these, 160 are divisible
        // by 10 and queue one more each, so 1760 runs are expected.
        constexpr int kExpected = kProducers * kItems + kProducers * kItems / 10;
        WaitUntil([&] { return worker->runs.load() >= kExpected; });
        pool->Shutdown();
        // Drops the worker's reference to the pool, so the pool is freed along with the test's own
        // reference.
        worker->pool = nullptr;
        EXPECT_EQ(worker->runs.load(), kExpected);
        // runs counts every run, while ran keeps each id once. Both equalling 1760 shows that
        // every item ran exactly once.
        EXPECT_EQ(worker->ran.size(), static_cast<size_t>(kExpected));
    }
}

TEST(ThreadPool, OneThreadPoolRunsEqualPriorityItemsInQueueOrder) {
    RCPtr<LThreadPool> pool = LThreadPool::Create(1, kNormalPriority);
    RCPtr<GateWorker> worker = GateWorker::Create();
    constexpr int kItems = 2000;
    for (int i = 0; i < kItems; ++i) {
        pool->QueueWork(worker, Tag::Create(i), kNormalPriority);
    }
    WaitUntil([&] { return worker->finished.load() == kItems; });
    const std::vector<int> log = worker->Log();
    // Counts the positions where the log differs from the order of queueing, so one swapped pair
    // counts as 2.
    int outOfOrder = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        outOfOrder += log[i] != static_cast<int>(i);
    }
    EXPECT_EQ(outOfOrder, 0);
}

}  // namespace
}  // namespace QV
