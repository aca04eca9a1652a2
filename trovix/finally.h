/*
 * Keeps a plain function pointer with its arguments and calls it once, when the guard object is
 * destroyed. finally hides the call behind finally_caller_base, so one guard type can hold a call
 * of any signature. The caller stores the arguments by value in a tuple. At call time it hands
 * each stored argument to the matching parameter, except trovix::nullptr_t slots, which become a
 * value-initialised parameter. The function's return value is thrown away.
 */
#pragma once
// Scope guard: runs one stored release call when the scope that holds it ends.

#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "trovix/intern.h"
#include "trovix/not_copyable.h"

namespace trovix {

// Stored as a guard's argument, it passes a null pointer of the parameter's type.
struct nullptr_t {};

namespace _intern {

class finally_caller_base : not_copyable {
public:
    finally_caller_base() = default;
    virtual ~finally_caller_base() = default;
    virtual void call() = 0;
};

template <typename Function, typename... Args> class finally_caller;

template <typename Result, typename... Params, typename... Args>
class finally_caller<Result (*)(Params...), Args...> : public finally_caller_base {
    static_assert(sizeof...(Params) == sizeof...(Args), "one stored argument per parameter");

public:
    using function_type = Result (*)(Params...);

    finally_caller(function_type function, Args... args)
        : function_(function), args_(std::move(args)...)
    {
    }

    void call() override { call(std::index_sequence_for<Params...>{}); }

private:
    template <std::size_t... I> void call(std::index_sequence<I...>)
    {
        // Each stored argument goes out as an lvalue, so a parameter taken by reference sees the
        // stored copy, not the caller's original.
        static_cast<void>(function_(pass<Params>(std::get<I>(args_))...));
    }

    template <typename Param, typename Stored> static decltype(auto) pass(Stored& value)
    {
        if constexpr (std::is_same_v<Stored, trovix::nullptr_t>)
            return Param{};
        else
            return (value);
    }

    function_type function_;
    tuple<Args...> args_;
};

class finally : not_copyable {
public:
    template <typename Result, typename... Params, typename... Args>
    explicit finally(Result (*function)(Params...), Args... args)
        : caller_(std::make_unique<finally_caller<Result (*)(Params...), Args...>>(
              function, std::move(args)...))
    {
    }

    ~finally()
    {
        // A guard whose caller_ is empty runs nothing.
        if (caller_)
            caller_->call();
    }

private:
    std::unique_ptr<finally_caller_base> caller_;
};

} // namespace _intern
} // namespace trovix
