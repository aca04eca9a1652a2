// Threads of the Win32 layer: start, wait, exit codes, handles and the start-failure hook.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <latch>

#include "win32/thread.h"

namespace {

// Starts a thread with no creation flags and returns the result of _beginthreadex as a HANDLE;
// nullptr marks a failed start.
HANDLE start(unsigned (*routine)(void*), void* argument, unsigned* id = nullptr)
{
    return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, routine, argument, 0, id));
}

// Fails the test if the query itself is refused; in that case the returned 0 means nothing.
DWORD exit_code_of(HANDLE handle)
{
    DWORD code = 0;
    EXPECT_EQ(GetExitCodeThread(handle, &code), TRUE);
    return code;
}

// Sets the shared flag when destroyed, so a test can see whether a thread's locals were unwound.
struct flag_on_destruction {
    std::atomic<bool>& flag;
    ~flag_on_destruction() { flag = true; }
};

} // namespace

TEST(Win32Thread, ExitCodeComesFromReturnOrEndthreadex)
{
    const auto returns_7 = [](void*) -> unsigned { return 7; };
    const auto ends_with_42 = [](void* argument) -> unsigned {
        const flag_on_destruction local{*static_cast<std::atomic<bool>*>(argument)};
        // Ends the thread with 42 from inside the routine; the test expects local to be destroyed
        // before the thread ends.
        _endthreadex(42);
    };
    std::atomic<bool> unwound{false};

    HANDLE const first = start(returns_7, nullptr);
    HANDLE const second = start(ends_with_42, &unwound);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(WaitForSingleObject(first, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(exit_code_of(first), 7u);
    EXPECT_EQ(exit_code_of(second), 42u);
    EXPECT_TRUE(unwound) << "_endthreadex must unwind the thread's locals";
    EXPECT_EQ(CloseHandle(first), TRUE);
    EXPECT_EQ(CloseHandle(second), TRUE);
}

TEST(Win32Thread, RunningThreadTimesOutAndReportsStillActive)
{
    std::latch release(1);
    const auto waits = [](void* argument) -> unsigned {
        static_cast<std::latch*>(argument)->wait();
        return 0xFFFFFFFFu;
    };
    HANDLE const handle = start(waits, &release);
    ASSERT_NE(handle, nullptr);

    // While the thread waits, both a zero wait and a 20 ms wait time out, and the exit code reads
    // STILL_ACTIVE.
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(handle, 20), WAIT_TIMEOUT);
    EXPECT_EQ(exit_code_of(handle), STILL_ACTIVE);

    release.count_down();
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    // A finished thread stays signalled, so repeated zero waits keep succeeding.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);
    EXPECT_EQ(exit_code_of(handle), 0xFFFFFFFFu);
    CloseHandle(handle);
}

TEST(Win32Thread, IdsAreDistinctAndMatchTheThread)
{
    const auto reports_id = [](void* argument) -> unsigned {
        *static_cast<DWORD*>(argument) = GetCurrentThreadId();
        return 0;
    };
    DWORD seen_first = 0;
    DWORD seen_second = 0;
    unsigned id_first = 0;
    unsigned id_second = 0;
    // Each routine writes its own GetCurrentThreadId into its slot, and the id returned through
    // _beginthreadex must match it.
    HANDLE const first = start(reports_id, &seen_first, &id_first);
    HANDLE const second = start(reports_id, &seen_second, &id_second);
    WaitForSingleObject(first, INFINITE);
    WaitForSingleObject(second, INFINITE);
    CloseHandle(first);
    CloseHandle(second);

    EXPECT_EQ(seen_first, id_first);
    EXPECT_EQ(seen_second, id_second);
    EXPECT_NE(id_first, id_second);
    EXPECT_NE(GetCurrentThreadId(), 0u);
    EXPECT_NE(GetCurrentThreadId(), id_first);
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
}

TEST(Win32Thread, ClosedAndMadeUpHandlesAreRefused)
{
    const auto nothing = [](void*) -> unsigned { return 1; };
    // The layer's handle count rises by one per started thread and falls back when the handle is
    // closed after the thread has ended.
    const std::size_t before = win32::open_handle_count();
    HANDLE const handle = start(nothing, nullptr);
    EXPECT_EQ(win32::open_handle_count(), before + 1);
    WaitForSingleObject(handle, INFINITE);
    EXPECT_EQ(CloseHandle(handle), TRUE);
    EXPECT_EQ(win32::open_handle_count(), before);

    int not_a_handle = 0;
    DWORD code = 0;
    // The closed handle, null, INVALID_HANDLE_VALUE and an address that was never a handle must
    // all fail in the same way in each call.
    for (HANDLE const bad : {handle, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE,
                             static_cast<HANDLE>(&not_a_handle)}) {
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GetExitCodeThread(bad, &code), FALSE);
        EXPECT_EQ(CloseHandle(bad), FALSE);
    }
}

TEST(Win32Thread, ClosingTheHandleOfARunningThreadLetsItFinish)
{
    struct shared {
        std::latch release{1};
        std::latch finished{1};
    } record;
    const auto runs = [](void* argument) -> unsigned {
        auto& r = *static_cast<shared*>(argument);
        r.release.wait();
        r.finished.count_down();
        return 0;
    };
    HANDLE const handle = start(runs, &record);
    ASSERT_NE(handle, nullptr);
    // The handle is closed before the thread is released. The thread must still run to its end,
    // which the finished latch confirms.
    EXPECT_EQ(CloseHandle(handle), TRUE);
    record.release.count_down();
    record.finished.wait();
}

TEST(Win32Thread, RefusedStarts)
{
    const auto nothing = [](void*) -> unsigned { return 1; };
    unsigned id = 99;

    // With the hook set, _beginthreadex returns 0, sets errno to EAGAIN and leaves the id
    // untouched. The hook is cleared before the next starts.
    win32::test_hooks::set_thread_start_failure(true);
    errno = 0;
    EXPECT_EQ(_beginthreadex(nullptr, 0, nothing, nullptr, 0, &id), 0u);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(id, 99u);
    win32::test_hooks::set_thread_start_failure(false);

    // No routine, or a creation flag such as "suspended" that the layer does not offer.
    EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, nullptr, 0, &id), 0u);
    // errno is checked only after this call: both a null routine and a flags value of 4 must
    // return 0.
    EXPECT_EQ(_beginthreadex(nullptr, 0, nothing, nullptr, 4, &id), 0u);
    EXPECT_EQ(errno, EINVAL);

    // A normal start afterwards shows that the refused starts left the layer usable.
    HANDLE const handle = start(nothing, nullptr);
    ASSERT_NE(handle, nullptr);
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
}
