// trovix::thread: results, waiting, moving, refused starts and argument copies.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "trovix/path_t.h"
#include "trovix/thread.h"

namespace {

// The thread reports a true result as 1 and false as 0.
bool returns(bool value)
{
    return value;
}
// Exceptions leaving the worker, standard or not, reach the caller as result 0 instead of being
// thrown in the test.
bool throws_standard(int)
{
    throw std::runtime_error("worker failed");
}
bool throws_other(int)
{
    throw 42;
}
bool waits_for(std::latch* release)
{
    release->wait();
    return true;
}

// Sets the test hook that makes thread starts fail and clears it in the destructor, so a failed
// ASSERT that returns early still leaves later tests unaffected.
struct refused_starts {
    refused_starts() { win32::test_hooks::set_thread_start_failure(true); }
    ~refused_starts() { win32::test_hooks::set_thread_start_failure(false); }
};

} // namespace

// get_result can be asked twice with the same answer, and wait(0) on a finished worker returns 1.
TEST(Thread, ResultOfTheFunction)
{
    const struct {
        const char* name;
        trovix::thread worker;
        int result;
    } cases[] = {
        {"true", trovix::thread(returns, true), 1},
        {"false", trovix::thread(returns, false), 0},
        {"std exception", trovix::thread(throws_standard, 1), 0},
        {"other exception", trovix::thread(throws_other, 1), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.worker.get_result(), c.result) << c.name;
        EXPECT_EQ(c.worker.get_result(), c.result) << c.name << ", asked again";
        EXPECT_EQ(c.worker.wait(0), 1) << c.name;
    }
}

// While the worker is blocked on the latch, wait returns 16 for a timeout of 0 and of 10;
// get_result waits for the end, and wait(0) then returns 1.
TEST(Thread, WaitOnARunningThread)
{
    std::latch release(1);
    trovix::thread worker(waits_for, &release);
    EXPECT_NE(worker.id(), 0u);
    EXPECT_EQ(worker.wait(0), 16);
    EXPECT_EQ(worker.wait(10), 16);
    release.count_down();
    EXPECT_EQ(worker.get_result(), 1);
    EXPECT_EQ(worker.wait(0), 1);
}

// A thread that never ran, whether empty, moved from or refused at start, gives 0 from wait and
// get_result and has id 0.
TEST(Thread, EmptyMovedFromAndRefused)
{
    const trovix::thread empty;
    EXPECT_EQ(empty.wait(INFINITE), 0);
    EXPECT_EQ(empty.get_result(), 0);

    trovix::thread source(returns, true);
    const std::uint32_t id = source.id();
    trovix::thread target;
    // Moving hands over the id and the result; the source is then empty.
    target = std::move(source);
    EXPECT_EQ(source.wait(INFINITE), 0);
    EXPECT_EQ(source.get_result(), 0);
    EXPECT_EQ(source.id(), 0u);
    EXPECT_EQ(target.id(), id);
    EXPECT_EQ(target.get_result(), 1);

    {
        const refused_starts refuse;
        trovix::thread refused(returns, true);
        EXPECT_EQ(refused.id(), 0u);
        EXPECT_EQ(refused.wait(INFINITE), 0);
        EXPECT_EQ(refused.get_result(), 0);
        // Target's finished worker is replaced by one that never started, so target then acts as
        // an empty thread.
        target = trovix::thread(returns, true); // assigned from a refused start
    }
    EXPECT_EQ(target.wait(INFINITE), 0);
    EXPECT_EQ(target.get_result(), 0);
}

// A late release only makes a worker that was not waited for more likely to show; the
// outcome of a correct implementation does not depend on it.
void release_later(std::latch& release)
{
    // Sleeps 20 ms and then releases the latch; the sleep only gives an unjoined worker time to
    // show.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.count_down();
}

// Closing the scope destroys the worker, so it must wait until the worker sets `finished`.
TEST(Thread, DestructionWaitsForTheWorker)
{
    std::latch release(1);
    std::atomic<bool> finished{false};
    const auto slow = [](std::latch* release, std::atomic<bool>* finished) {
        release->wait();
        *finished = true;
        return true;
    };
    std::thread releaser(release_later, std::ref(release));
    {
        // The worker blocks on the latch until the releaser counts it down, so the closing brace
        // waits at least that long.
        const trovix::thread worker(slow, &release, &finished);
    }
    EXPECT_TRUE(finished);
    releaser.join();
}

TEST(Thread, AssigningOverARunningWorkerWaitsForIt)
{
    std::latch release(1);
    std::atomic<int> order{0};
    std::atomic<int> first_end{0};
    const auto first = [](std::latch* release, std::atomic<int>* order, std::atomic<int>* end) {
        release->wait();
        *end = ++*order;
        return true;
    };
    trovix::thread worker(first, &release, &order, &first_end);
    std::thread releaser(release_later, std::ref(release));
    // The assignment waits for the old worker, which moved `order` from 0 to 1 and stored that 1
    // in `first_end` before it ended.
    worker = trovix::thread(returns, false);
    // The old worker has ended before the assignment returned.
    EXPECT_EQ(first_end, 1);
    EXPECT_EQ(worker.get_result(), 0);
    releaser.join();
}

// The path is copied when the thread starts, so changing and then freeing the original before the
// release leaves the worker's copy intact, giving result 1.
TEST(Thread, ArgumentsAreCopiedAtTheStart)
{
    std::latch release(1);
    const auto check = [](std::latch* release, const trovix::path_t path) {
        release->wait();
        return path == trovix::path_t(u"C:\\pictures\\a.png");
    };
    auto path = std::make_unique<trovix::path_t>(u"C:\\pictures\\a.png");
    trovix::thread worker(check, &release, *path);
    *path = u"changed";
    path.reset();
    release.count_down();
    EXPECT_EQ(worker.get_result(), 1);
}
