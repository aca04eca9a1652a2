#pragma once
// A function with stored arguments, run on a thread of its own.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "trovix/intern.h"
#include "trovix/not_copyable.h"
#include "win32/thread.h"

namespace trovix {

using thread_handle_t = HANDLE;

namespace _intern {

// Closes the handle that a thread object holds in its own field; frees no memory.
struct default_thread_handle_deleter {
    void operator()(thread_handle_t* handle) const noexcept
    {
        if (handle == nullptr || *handle == nullptr)
            return;
        thread_handle_t const old = std::exchange(*handle, nullptr);
        CloseHandle(old);
    }
};

} // namespace _intern

class thread_function_base : public not_copyable {
public:
    virtual ~thread_function_base() = default;
    // The thread's exit code.
    virtual std::uint32_t run() = 0;

protected:
    thread_function_base() = default;
};

// The function and copies of its arguments; run() hands the function further copies, so
// the stored ones stay as they were.
template <typename Function, typename... Arguments>
class thread_function final : public thread_function_base {
public:
    thread_function(Function function, _intern::tuple<Arguments...> arguments)
        : function_(std::move(function)), arguments_(std::move(arguments))
    {
    }

    std::uint32_t run() override
    {
        return std::apply([this](const Arguments&... stored) { return bool(function_(stored...)); },
                          arguments_)
                   ? 1
                   : 0;
    }

private:
    Function function_;
    _intern::tuple<Arguments...> arguments_;
};

class thread : public not_copyable {
public:
    // Results of wait() and get_result().
    static constexpr int ended = 1;
    static constexpr int timed_out = 16;
    static constexpr int none = 0;
    static constexpr int other_exit_code = 32;

    thread() = default;

    // Starts the function on a new thread at once, with copies of the arguments. A start
    // that the platform refuses leaves the object empty (wait() and get_result() give 0).
    template <typename Function, typename... Arguments>
    requires std::invocable<Function&, const Arguments&...>
    explicit thread(Function function, Arguments... arguments)
    {
        std::unique_ptr<thread_function_base> callable =
            std::make_unique<thread_function<Function, Arguments...>>(
                std::move(function), _intern::make_tuple(std::move(arguments)...));
        owner_ = start(handle_, id_, callable);
        // A callable that no thread took is deleted with the local pointer.
    }

    // Waits for a thread that still runs, so that no worker outlives what it was given.
    ~thread();
    thread& operator=(thread&& other) noexcept;

    // 1 the thread has ended, 16 the time-out passed first, 0 no thread or the wait failed.
    int wait(std::uint32_t milliseconds) const;
    // Waits without a time-out: 1 the function returned true; 0 it returned false, threw,
    // or no thread runs; 32 any other exit code.
    int get_result() const;
    // The id the platform reported at the start; 0 when no thread is held.
    std::uint32_t id() const { return id_; }

private:
    using owner_t = std::unique_ptr<thread_handle_t, _intern::default_thread_handle_deleter>;

    static owner_t start(thread_handle_t& handle, std::uint32_t& id,
                         std::unique_ptr<thread_function_base>& callable);
    static unsigned entry(void* callable);
    static std::uint32_t run_guarded(thread_function_base& callable) noexcept;

    thread_handle_t handle_ = nullptr;
    owner_t owner_;
    std::uint32_t id_ = 0;
};

} // namespace trovix
