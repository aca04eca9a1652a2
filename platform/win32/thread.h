#pragma once
// Threads of the Win32 subset over pthreads. A thread handle names a heap object of the
// handle table (win32/handle.h); CloseHandle releases it.

#include <cstdint>

#include "win32/base.h"
#include "win32/handle.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD WAIT_ABANDONED = 0x00000080u;

// Starts `start(argument)` on a new thread at once (creation flags other than 0 are
// refused). Gives the thread's handle as an integer and stores its id, or 0 on failure
// (errno and the last error set). Security attributes and stack size are ignored.
std::uintptr_t _beginthreadex(void* security, unsigned stack_size, unsigned (*start)(void*),
                              void* argument, unsigned creation_flags, unsigned* thread_id);

// Ends the calling thread of _beginthreadex with the exit code; locals are unwound.
[[noreturn]] void _endthreadex(unsigned exit_code);

// For a thread handle: WAIT_OBJECT_0 once the thread has ended, WAIT_TIMEOUT when the
// time-out passed first, WAIT_FAILED (last error ERROR_INVALID_HANDLE) for a handle that
// names no thread.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// The exit code of an ended thread, STILL_ACTIVE while it runs.
BOOL GetExitCodeThread(HANDLE handle, DWORD* exit_code);

// A process-unique id of the calling thread, never 0.
DWORD GetCurrentThreadId();

namespace win32::test_hooks {
// While set, _beginthreadex refuses every start (EAGAIN), as when the process is out of
// threads.
void set_thread_start_failure(bool fail);
} // namespace win32::test_hooks
