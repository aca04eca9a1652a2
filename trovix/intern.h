#pragma once
// Small helpers shared by the library's templates that store a call or a set of parts.

#include <tuple>
#include <utility>

namespace trovix::_intern {

// Filler for an unused slot of a template's argument list.
struct no_arg {};

// Stored arguments or parts, in order.
template <typename... Types> using tuple = std::tuple<Types...>;

template <typename... Types> tuple<std::decay_t<Types>...> make_tuple(Types&&... values)
{
    return tuple<std::decay_t<Types>...>(std::forward<Types>(values)...);
}

} // namespace trovix::_intern
