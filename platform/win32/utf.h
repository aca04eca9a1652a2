#pragma once
// The UTF-8 / UTF-16 codec under the text conversions and the path conversion.

#include <cstddef>
#include <string>
#include <string_view>

namespace win32::utf {

constexpr char32_t replacement = U'\xFFFD';

// Decodes the code point at data[pos]; sets pos past what was consumed and valid to
// false for a malformed sequence (which then yields U+FFFD, one per maximal invalid
// subsequence).
char32_t decode_utf8(std::string_view data, std::size_t& pos, bool& valid);
// Decodes one code point of UTF-16; an unpaired surrogate gives U+FFFD and valid false.
char32_t decode_utf16(std::u16string_view data, std::size_t& pos, bool& valid);

// Appends the UTF-8 form of a code point (a surrogate is written as it stands).
void append_utf8(std::string& out, char32_t cp);

// Whole-string conversions. `all_valid`, when given, reports whether no replacement
// was needed.
std::u16string utf8_to_utf16(std::string_view text, bool* all_valid = nullptr);
std::string utf16_to_utf8(std::u16string_view text, bool* all_valid = nullptr);

// The same for bytes that name something (file names are bytes): each byte that is not part
// of valid UTF-8 becomes the lone low surrogate U+DC80 + (byte - 0x80), and back, so such a
// name maps back to exactly its bytes. Valid UTF-8 converts as above. Towards UTF-8, a unit
// that stands for no byte of a name gives the byte 0 (which no name holds, not U+FFFD, which
// names another file) and clears `all_valid`: any other unpaired surrogate, and lone
// U+DC80..U+DCFF whose bytes together form UTF-8 (U+DCC3 U+DCBC would read back as U+00FC).
// So the UTF-8 form maps back to the same units exactly when `all_valid` stays true.
constexpr char16_t kept_byte_first = 0xDC80;
constexpr char16_t kept_byte_last = 0xDCFF;
std::u16string utf8_to_utf16_keeping_bytes(std::string_view bytes);
std::string utf16_to_utf8_keeping_bytes(std::u16string_view text, bool* all_valid = nullptr);

} // namespace win32::utf
