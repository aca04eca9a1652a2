#pragma once
// Where a pattern needs the clock. The step limit (step_limit.h) bounds the time of one start
// of a match whose items take cheap steps; an item that does unbounded work in one step (a
// lookaround scanning the rest of the name, \X, a back-reference, a recursion, a condition, a
// verb, a class with properties or many characters) gets a callout before it. PCRE2 counts
// the steps afresh at every start, so an unanchored pattern that can take many steps at each
// start gets a callout before every start too. One that can take few there (no repeated
// group, at most one item repeated a varying count, at most one alternative) needs the clock
// nowhere on a subject as short as a file name.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pattern {

// True when the pattern item `item` (its text as PCRE2 delimits it, quantifier included)
// can take more than a cheap step's time in one step.
bool needs_clock(std::u16string_view item);

// How an item (its text as PCRE2 delimits it) is repeated: an item repeated a varying count
// backtracks, a possessive or fixed one does not; a group repeated at all (but possessively)
// multiplies the choices inside it.
enum class item_repeat { none, varying_item, repeated_group };
item_repeat repeat_of(std::u16string_view item);

// Where the settings that must open a pattern ("(*UTF)", "(*LIMIT_MATCH=9)") end.
std::size_t leading_settings_end(std::u16string_view text);

// `text` with a callout "(?C)" at its start (after its opening settings) when `at_start`, and
// before each of `positions` (ascending offsets in units, each the start of an item).
std::u16string with_callouts(std::u16string_view text, bool at_start,
                             const std::vector<std::size_t>& positions);

} // namespace pattern
