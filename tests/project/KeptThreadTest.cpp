#include "project/KeptThread.h"

#include "MemoryCap.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Jobs run away from the caller, join() waits for the job's end, and a job
// started after another was joined runs on the thread that one ran on
// rather than on a new one.
TEST(KeptThread, RunsJobsOnAThreadKeptFromOneJobToTheNext) {
    std::vector<std::thread::id> ran;
    KeptThread thread;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(thread.start([&ran] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ran.push_back(std::this_thread::get_id());
        }));
        EXPECT_TRUE(thread.joinable());
        thread.join();
        EXPECT_FALSE(thread.joinable());
        ASSERT_EQ(ran.size(), size_t(i + 1));
    }
    EXPECT_NE(ran[0], std::this_thread::get_id());
    EXPECT_EQ(ran[1], ran[0]);
    EXPECT_EQ(ran[2], ran[0]);

    // A handle that goes away waits for its job.
    bool done = false;
    {
        KeptThread scoped;
        ASSERT_TRUE(scoped.start([&done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            done = true;
        }));
    }
    EXPECT_TRUE(done);
}

// With every kept thread held by a job, a start is refused and nothing runs;
// once they are free, starts are taken again.
TEST(KeptThread, AStartIsRefusedWhileEveryThreadIsAtWork) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::set<std::thread::id> holding;
    const auto hold = [&] {
        std::unique_lock lock(mutex);
        holding.insert(std::this_thread::get_id());
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    };
    std::vector<std::unique_ptr<KeptThread>> held;
    bool refusedRan = false;
    for (int i = 0; i < 64; ++i) {
        auto thread = std::make_unique<KeptThread>();
        if (!thread->start(hold)) {
            EXPECT_FALSE(thread->joinable());
            EXPECT_FALSE(thread->start([&refusedRan] { refusedRan = true; }));
            break;
        }
        held.push_back(std::move(thread));
    }
    ASSERT_GT(held.size(), 1u);
    ASSERT_LT(held.size(), 64u) << "no start was ever refused";
    {
        // Each job holds a thread of its own.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding.size() == held.size(); });
        release = true;
    }
    changed.notify_all();
    held.clear();
    EXPECT_FALSE(refusedRan);

    bool ran = false;
    KeptThread again;
    ASSERT_TRUE(again.start([&ran] { ran = true; }));
    again.join();
    EXPECT_TRUE(ran);
}

// A child forked after jobs ran has none of the parent's threads: its jobs
// run on threads of its own rather than wait for ones it lacks.
TEST(KeptThread, AForkedChildRunsJobsOnThreadsOfItsOwn) {
    KeptThread before;
    ASSERT_TRUE(before.start([] {}));
    before.join();
    EXPECT_TRUE(runsWithinMemory(
        qint64(1) << 30,
        [] {
            bool ran = false;
            KeptThread thread;
            if (!thread.start([&ran] { ran = true; }))
                return false;
            thread.join();
            return ran;
        },
        20));
}
