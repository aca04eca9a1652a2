// Critical sections: exclusion between threads, try-enter, re-entry by the owner.
#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <thread>

#include "win32/sync.h"

namespace {

// Each test gets a zeroed and initialized section, which is deleted when the fixture is destroyed.
struct Win32CriticalSection : ::testing::Test {
    CRITICAL_SECTION section;
    Win32CriticalSection()
    {
        std::memset(&section, 0, sizeof section);
        InitializeCriticalSection(&section);
    }
    ~Win32CriticalSection() override { DeleteCriticalSection(&section); }
};

} // namespace

TEST_F(Win32CriticalSection, OwnerMayEnterAgainAndOthersWaitUntilFullyLeft)
{
    // The owner holds the section three times, through Enter, TryEnter and Enter; another thread
    // stays out until all three are left.
    EnterCriticalSection(&section);
    EXPECT_EQ(TryEnterCriticalSection(&section), TRUE);
    EnterCriticalSection(&section);

    // The probe runs on a separate thread, because the owner's own TryEnter would succeed by
    // re-entry. If it gets in, it leaves at once.
    const auto other_can_enter = [&] {
        BOOL entered = FALSE;
        std::thread([&] {
            entered = TryEnterCriticalSection(&section);
            if (entered)
                LeaveCriticalSection(&section);
        }).join();
        return entered == TRUE;
    };
    EXPECT_FALSE(other_can_enter());
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    EXPECT_FALSE(other_can_enter()) << "still entered once";
    LeaveCriticalSection(&section);
    EXPECT_TRUE(other_can_enter());
}

TEST_F(Win32CriticalSection, EnterBlocksUntilTheOwnerLeaves)
{
    // held tells the owner that the waiter is about to enter. shared_value becomes 1 only while
    // the owner still holds the section, so a waiter that reads 1 got in after the owner left.
    std::latch held(1);
    std::latch entered(1);
    int shared_value = 0;

    EnterCriticalSection(&section);
    std::thread waiter([&] {
        held.count_down();
        EnterCriticalSection(&section);
        EXPECT_EQ(shared_value, 1) << "entered before the owner left";
        shared_value = 2;
        LeaveCriticalSection(&section);
        entered.count_down();
    });
    held.wait();
    shared_value = 1;
    LeaveCriticalSection(&section);
    entered.wait();
    waiter.join();
    EXPECT_EQ(shared_value, 2);
}

TEST_F(Win32CriticalSection, AlternatingThreadsKeepACounterExact)
{
    long counter = 0;
    const auto add = [&] {
        // Two threads add 20000 each, and the total must be exactly 40000; a lost update would
        // show as a smaller count.
        for (int i = 0; i < 20000; ++i) {
            EnterCriticalSection(&section);
            ++counter;
            LeaveCriticalSection(&section);
        }
    };
    std::thread a(add);
    std::thread b(add);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
}
