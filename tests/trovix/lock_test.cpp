// trovix::critical_section and trovix::lock_guard between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>

#include "trovix/critical_section.h"

namespace {

// The probe uses try mode from a fresh thread, because the owning thread could re-enter the
// section. It unlocks whatever it took, so the section is left as it was found.
bool other_thread_can_lock(trovix::critical_section& section)
{
    bool locked = false;
    std::thread([&] {
        locked = section.lock(true);
        if (locked)
            section.unlock();
    }).join();
    return locked;
}

} // namespace

TEST(Lock, SecondGuardWaitsUntilTheFirstIsGone)
{
    trovix::critical_section section;
    // The latch only guarantees that the waiter has started; waiter_inside staying false while the
    // guard is held shows that it is blocked.
    std::latch waiter_started(1);
    std::atomic<bool> waiter_inside{false};
    std::thread waiter;
    {
        const trovix::lock_guard guard(&section);
        waiter = std::thread([&] {
            waiter_started.count_down();
            const trovix::lock_guard second(&section);
            waiter_inside = true;
        });
        waiter_started.wait();
        EXPECT_FALSE(other_thread_can_lock(section));
        EXPECT_FALSE(waiter_inside);
    }
    // The waiter can enter only after the first guard is destroyed at the end of the scope above.
    waiter.join();
    EXPECT_TRUE(waiter_inside);
    EXPECT_TRUE(other_thread_can_lock(section));
}

TEST(Lock, TryLock)
{
    trovix::critical_section section;
    EXPECT_TRUE(other_thread_can_lock(section));
    ASSERT_TRUE(section.lock());
    EXPECT_FALSE(other_thread_can_lock(section));
    // The section is re-entrant for its owner, and each lock needs its own unlock before another
    // thread can enter.
    EXPECT_TRUE(section.lock(true)) << "the owner may enter again";
    section.unlock();
    section.unlock();
    EXPECT_TRUE(other_thread_can_lock(section));
}

TEST(Lock, NullGuardDoesNothing)
{
    trovix::critical_section section;
    {
        const trovix::lock_guard<trovix::critical_section> guard(nullptr);
        EXPECT_TRUE(other_thread_can_lock(section));
    }
    EXPECT_TRUE(other_thread_can_lock(section));
}

TEST(Lock, ManyAlternatingEntriesThenDestroy)
{
    auto section = std::make_unique<trovix::critical_section>();
    long counter = 0;
    // Two threads add 20000 each under the guard; any lost update would leave the counter below
    // 40000.
    const auto add = [&] {
        for (int i = 0; i < 20000; ++i) {
            const trovix::lock_guard guard(section.get());
            ++counter;
        }
    };
    std::thread a(add);
    std::thread b(add);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
    // The section is destroyed only after both threads have joined and released it.
    section.reset();
}
