#pragma once
// Where a pattern needs the clock. The step limit (step_limit.h) bounds the time of items
// whose steps are cheap; an item that does unbounded work in one step (a lookaround scanning
// the rest of the name, \X, a back-reference, a recursion, a condition, a verb, a class with
// properties or many characters) gets a callout before it, and every start of a match gets
// one, so the clock is read between any two bounded stretches of work and nowhere else.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pattern {

// True when the pattern item `item` (its text as PCRE2 delimits it, quantifier included)
// can take more than a cheap step's time in one step.
bool needs_clock(std::u16string_view item);

// `text` with a callout "(?C)" at its start and before each of `positions` (ascending offsets
// in units, each the start of an item).
std::u16string with_callouts(std::u16string_view text, const std::vector<std::size_t>& positions);

} // namespace pattern
