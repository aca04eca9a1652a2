#include "trovix/thread.h"

namespace trovix {
namespace {

// Every thread gets an inheritable handle without a security descriptor.
const SECURITY_ATTRIBUTES thread_security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

constexpr std::uint32_t exit_code_exception = 0xFFFFFFFFu;

} // namespace

thread::~thread()
{
    wait(INFINITE);
}

thread& thread::operator=(thread&& other) noexcept
{
    if (this == &other)
        return *this;
    // Closing the handle alone would leave the old worker running detached, writing into
    // whatever it was given after its owner has moved on.
    wait(INFINITE);
    owner_.reset();
    handle_ = std::exchange(other.handle_, nullptr);
    if (handle_ != nullptr)
        owner_.reset(&handle_);
    other.owner_.release(); // its handle field is already empty: nothing to close
    id_ = std::exchange(other.id_, 0);
    return *this;
}

int thread::wait(std::uint32_t milliseconds) const
{
    if (!owner_)
        return none;
    switch (WaitForSingleObject(handle_, milliseconds)) {
    case WAIT_OBJECT_0:
        return ended;
    case WAIT_TIMEOUT:
        return timed_out;
    default:
        return none;
    }
}

int thread::get_result() const
{
    const int result = wait(INFINITE);
    if (result != ended)
        return result;
    DWORD exit_code = other_exit_code;
    if (GetExitCodeThread(handle_, &exit_code) == FALSE)
        return result;
    switch (exit_code) {
    case 0:
    case exit_code_exception:
        return none;
    case 1:
        return ended;
    default:
        return other_exit_code;
    }
}

thread::owner_t thread::start(thread_handle_t& handle, std::uint32_t& id,
                              std::unique_ptr<thread_function_base>& callable)
{
    if (!callable || handle != nullptr)
        return owner_t();
    SECURITY_ATTRIBUTES security = thread_security;
    unsigned started_id = 0;
    const std::uintptr_t started =
        _beginthreadex(&security, 0, &thread::entry, callable.get(), 0, &started_id);
    if (started == 0 || started == std::uintptr_t(-1))
        return owner_t();
    handle = reinterpret_cast<thread_handle_t>(started);
    id = started_id;
    callable.release(); // the new thread deletes it
    return owner_t(&handle);
}

unsigned thread::entry(void* callable)
{
    std::uint32_t exit_code = 0;
    if (callable != nullptr) {
        const std::unique_ptr<thread_function_base> owned(
            static_cast<thread_function_base*>(callable));
        exit_code = run_guarded(*owned);
    }
    _endthreadex(exit_code);
}

std::uint32_t thread::run_guarded(thread_function_base& callable) noexcept
{
    try {
        return callable.run();
    } catch (...) {
        return exit_code_exception;
    }
}

} // namespace trovix
