#pragma once
// What the bytes of a caption file mean when no byte-order mark says it, and what a save must
// put in front of a text so that the next read gives the same text.

#include <string_view>

#include "trovix/ustring.h"

// True when `bytes` are well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool IsUtf8(std::string_view bytes);

// The character of one Windows-1252 byte (the undefined ones as below).
char16_t Windows1252Unit(unsigned char byte);

// The Windows-1252 text of `bytes` as UTF-8. The five bytes that code page leaves undefined
// (81, 8D, 8F, 90, 9D) become the control characters of the same number, so every byte
// keeps a character of its own.
trovix::u8string Windows1252ToUtf8(std::string_view bytes);

// The text of caption bytes in UTF-8 form: valid UTF-8 as it is, anything else read as
// Windows-1252 (what older German tools wrote).
trovix::u8string CaptionTextOf(std::string_view bytes);

// True when a file that starts with `text` would be read as starting with a byte-order
// mark: a UTF-8 save without a mark must then write one.
bool StartsLikeAMark(std::string_view text);
