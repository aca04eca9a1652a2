#pragma once
// What a file name looks like to the user. A name that is not valid UTF-8 keeps its bytes
// as U+DC80..U+DCFF (so that it reaches the same file again); on screen such bytes are read
// as Windows-1252, as 8-bit captions are.

#include <string>
#include <string_view>

// The name or path as shown: every kept byte as its Windows-1252 character, the five bytes
// that code page leaves undefined (81, 8D, 8F, 90, 9D) as U+FFFD, so that a label shows a
// mark rather than an invisible control character. Other text is returned as it is.
std::u16string ShownName(std::u16string_view name);

// True when the name holds a kept byte, that is, when ShownName would change it.
bool HoldsKeptBytes(std::u16string_view name);
