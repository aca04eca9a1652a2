#pragma once
// How wide the ranges of a pattern's character classes are. PCRE2 compiles a caseless range
// code point by code point (about 6 ns each above U+FFFF), so "(?i)[\x{100}-\x{10FFFF}]"
// costs milliseconds and a pattern of two hundred of them more than a second, a cost that
// no match limit can stop. The width is found before compiling.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pattern {

// The widest sum of class ranges compiled: four times all of Unicode.
inline constexpr std::uint64_t max_class_range_width = 4 * 0x110000;

// The offset, in units, of the class whose ranges take the sum over `budget`; npos when the
// pattern stays within it. The sum errs on the wide side: a range counts
// whether or not a case-insensitive option reaches it, and white space inside a class is
// read both as a character and, as under (?xx), as nothing, whichever gives the wider sum.
std::size_t class_ranges_over_budget(std::u16string_view pattern,
                                     std::uint64_t budget = max_class_range_width);

} // namespace pattern
