#pragma once
// The error code of a rejected regular expression: the top four bits set, the position in
// characters (12 bits, capped) and PCRE2's error number (12 bits, two's complement).

#include <cstdint>
#include <string>
#include <string_view>

namespace pattern {

inline constexpr std::uint32_t error_mark = 0xF0000000u;
inline constexpr std::uint32_t field_mask = 0xFFFu;

// Our own number for a call without a usable pattern (a null pointer, a negative length).
inline constexpr int no_pattern_error = 0;

// Packs a PCRE2 error and the character position where it was found.
std::int32_t make_error_code(int error, std::size_t character_position);

// The number of characters (a surrogate pair counting once) in the first `units` units.
std::size_t count_characters(std::u16string_view text, std::size_t units);

// The German message of an error code: "Fehler an Position N: " and a short description;
// the empty text for a code without the mark.
std::u16string error_message(std::int32_t code);

} // namespace pattern
