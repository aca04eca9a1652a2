#pragma once
// The companion pattern library: file-name matching by regular expression or plain
// pattern. Four C functions stand for the library's four ordinals. Text is UTF-16,
// NUL-terminated; lengths count UTF-16 units without the terminator.

#include <cstdint>

extern "C" {

// Ordinal 1: 1 when the regular expression matches somewhere in the name, else 0.
std::int32_t DIDIDIRUVIDOZEV_RegexMatch(const char16_t* name, std::int32_t name_length,
                                        const char16_t* pattern, std::int32_t pattern_length);

// Ordinal 2: 1 when the plain pattern matches the name, else 0.
std::int32_t DIDIDIRUVIDOZEV_PlainMatch(const char16_t* name, std::int32_t name_length,
                                        const char16_t* pattern, std::int32_t pattern_length);

// Ordinal 3: 0 for a valid regular expression, else an error code with the top four bits set.
std::int32_t DIDIDIRUVIDOZEV_Validate(const char16_t* pattern, std::int32_t pattern_length);

// Ordinal 4: the German message of an error code of ordinal 3; valid until the next call
// on the same thread. The empty text for a code without the top four bits.
const char16_t* DIDIDIRUVIDOZEV_Message(std::int32_t code);
}
