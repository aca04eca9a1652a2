/*
 * Implements the thread calls of the Win32 subset on pthreads. _beginthreadex builds a
 * thread_state that the new thread and the thread_object behind the handle both hold, registers
 * the object in the handle table, then starts thread_main and hands it a heap-held shared_ptr.
 * When the start routine returns, or when _endthreadex exits the thread, end_reporter copies the
 * exit code and sets the end flag under the mutex, then wakes any waiters. WaitForSingleObject and
 * GetExitCodeThread read that flag and that code under the same mutex. When the object goes away,
 * its destructor joins or detaches the pthread.
 */
#include "win32/thread.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Test hook flag, checked by _beginthreadex before anything is built.
std::atomic<bool> start_fails{false};
// _beginthreadex and GetCurrentThreadId both draw from this counter, so every id is distinct and
// starts at 1. A value of 0 in current_thread_id means the thread has no id yet.
std::atomic<DWORD> next_thread_id{1};
thread_local DWORD current_thread_id = 0;

// What the thread and its handle share: the end flag and the exit code.
struct thread_state {
    unsigned (*start)(void*) = nullptr;
    void* argument = nullptr;
    DWORD id = 0;
    DWORD pending_exit_code = 0; // written by the thread itself only

    std::mutex mutex;
    std::condition_variable ended_changed;
    bool ended = false;
    // Stays STILL_ACTIVE until finish copies pending_exit_code, so GetExitCodeThread reports that
    // value while the thread runs.
    DWORD exit_code = STILL_ACTIVE;

    // The code and the flag are set together under the mutex before the notify, so a waiter that
    // wakes sees both.
    void finish()
    {
        {
            const std::lock_guard lock(mutex);
            exit_code = pending_exit_code;
            ended = true;
        }
        ended_changed.notify_all();
    }
};

// Lets _endthreadex reach the calling thread's state. It stays null on threads that _beginthreadex
// did not start.
thread_local thread_state* current_state = nullptr;

// The kernel object behind a thread handle.
class thread_object final : public win32::kernel_object {
public:
    explicit thread_object(std::shared_ptr<thread_state> state) : state_(std::move(state)) {}

    ~thread_object() override
    {
        // When pthread_create failed, set_native was never called, so there is no native thread to
        // join or detach.
        if (!started_)
            return;
        // A thread that has ended is joined so that nothing of it is left; one that still
        // runs goes on detached, as a thread whose handle was closed does.
        bool ended = false;
        {
            const std::lock_guard lock(state_->mutex);
            ended = state_->ended;
        }
        // If the last reference drops on the thread itself, joining would wait on itself, so it
        // detaches instead. A thread whose ended flag is already set may still be finishing; the
        // join waits for that remainder.
        if (ended && !pthread_equal(native_, pthread_self()))
            pthread_join(native_, nullptr);
        else
            pthread_detach(native_);
    }

    thread_state& state() { return *state_; }

    // Called only after pthread_create succeeded. started_ is what enables the join or detach in
    // the destructor.
    void set_native(pthread_t native)
    {
        native_ = native;
        started_ = true;
    }

private:
    std::shared_ptr<thread_state> state_;
    pthread_t native_{};
    bool started_ = false;
};

// Reports the end of the thread when the start routine returns and when _endthreadex
// unwinds it.
struct end_reporter {
    thread_state& state;
    ~end_reporter() { state.finish(); }
};

void* thread_main(void* raw)
{
    // Takes ownership of the heap shared_ptr that _beginthreadex released, and deletes it on
    // return.
    const std::unique_ptr<std::shared_ptr<thread_state>> handed(
        static_cast<std::shared_ptr<thread_state>*>(raw));
    // This copy keeps the state alive on this thread even after every handle is closed.
    const std::shared_ptr<thread_state> state = *handed;
    current_thread_id = state->id;
    current_state = state.get();
    // Declared after the copy, so it is destroyed first and finish runs while the state is still
    // held. Pthread_exit from _endthreadex unwinds through it too.
    const end_reporter reporter{*state};
    state->pending_exit_code = state->start(state->argument);
    return nullptr;
}

std::shared_ptr<thread_object> find_thread(HANDLE handle)
{
    auto object = win32::find_handle_as<thread_object>(handle);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace

std::uintptr_t _beginthreadex(void* /*security*/, unsigned /*stack_size*/, unsigned (*start)(void*),
                              void* argument, unsigned creation_flags, unsigned* thread_id)
{
    // A null routine or any creation flags are refused, with both errno and the last error set.
    if (start == nullptr || creation_flags != 0) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (start_fails.load()) {
        errno = EAGAIN;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }

    auto state = std::make_shared<thread_state>();
    state->start = start;
    state->argument = argument;
    state->id = next_thread_id.fetch_add(1);
    auto object = std::make_shared<thread_object>(state);
    // The reference is taken before object is moved into the handle table.
    thread_object& thread = *object;
    // The handle exists before the thread does, so nothing can fail once it runs.
    HANDLE const handle = win32::open_handle(std::move(object));

    // The state pointer goes on the heap because the thread may start before this function
    // returns. On failure, unique_ptr deletes it here.
    auto handed = std::make_unique<std::shared_ptr<thread_state>>(state);
    pthread_t native{};
    const int rc = pthread_create(&native, nullptr, thread_main, handed.get());
    if (rc != 0) {
        // Takes back the handle opened above; its object is destroyed with started_ still false.
        win32::take_handle(handle);
        errno = rc;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    handed.release(); // the thread owns it now
    thread.set_native(native);
    if (thread_id != nullptr)
        *thread_id = state->id;
    return reinterpret_cast<std::uintptr_t>(handle);
}

void _endthreadex(unsigned exit_code)
{
    // On a thread that _beginthreadex did not start, no exit code is recorded and only the pthread
    // exit happens.
    if (current_state != nullptr)
        current_state->pending_exit_code = exit_code;
    pthread_exit(nullptr);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    // Holding the object keeps the state alive for the whole wait, even if the handle is closed
    // meanwhile.
    const auto object = find_thread(handle);
    if (!object)
        return WAIT_FAILED;
    thread_state& state = object->state();
    std::unique_lock lock(state.mutex);
    if (milliseconds == INFINITE) {
        state.ended_changed.wait(lock, [&] { return state.ended; });
        return WAIT_OBJECT_0;
    }
    // With 0 milliseconds this only checks the flag, because wait_for tests the predicate before
    // it waits.
    const bool ended = state.ended_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                                    [&] { return state.ended; });
    return ended ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exit_code)
{
    if (exit_code == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto object = find_thread(handle);
    if (!object)
        return FALSE;
    thread_state& state = object->state();
    const std::lock_guard lock(state.mutex);
    *exit_code = state.exit_code;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    // A thread that _beginthreadex did not start gets an id on its first call, taken from the
    // shared counter.
    if (current_thread_id == 0)
        current_thread_id = next_thread_id.fetch_add(1);
    return current_thread_id;
}

namespace win32::test_hooks {
void set_thread_start_failure(bool fail)
{
    start_fails.store(fail);
}
} // namespace win32::test_hooks
