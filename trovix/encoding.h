#pragma once
// The text encodings, their byte-order marks and the conversions between them.

#include <cstddef>
#include <cstdint>

#include "trovix/ustring.h"

namespace trovix {

struct encoding_info {
    std::uint32_t id;
    const char* name;
    std::uint32_t bom_length;
    std::uint8_t bom[8];
    std::uint32_t code_page;
};

// Marks by which the converters copy or byte-swap 16-bit units themselves.
constexpr std::uint32_t code_page_utf16le = 0xF001;
constexpr std::uint32_t code_page_utf16be = 0xF002;

// Rows 0 "UTF-8", 1 "UTF-16 LE", 2 "UTF-16 BE", 3 "unknown"; an id above 3 gives row 3.
const encoding_info* get_encoding_info(std::uint32_t id) noexcept;
// The first row, in id order, whose mark begins the data; row 3 when none does.
const encoding_info* detect_encoding(const void* data, std::size_t count) noexcept;

// One low-level conversion. A null target (or a capacity of 0) asks for the length only.
struct convert_request {
    const encoding_info* from;
    const void* source;
    std::uint32_t source_length;
    const encoding_info* to;
    void* target;
    std::uint32_t target_length;
};

// Each returns the units written (or needed); 0 means failure.
std::uint32_t multi_byte_to_wide(const encoding_info* from, const char* source,
                                 std::uint32_t source_length, char16_t* target,
                                 std::uint32_t target_capacity);
std::uint32_t wide_to_multi_byte(const encoding_info* to, const char16_t* source,
                                 std::uint32_t source_length, char* target,
                                 std::uint32_t target_capacity);
std::uint32_t convert_to_utf16(const convert_request& request);
std::uint32_t convert_from_utf16(const convert_request& request);
std::uint32_t convert_utf16(const convert_request& request);
char16_t* swap_utf16_bytes(const char16_t* first, const char16_t* last, char16_t* out) noexcept;

// String conversions: true when the target holds the whole converted text. An empty
// source empties the target; a failed measure or an oversized source leaves it as it was.
bool utf16_to_utf8(const u16string& source, u8string& target);
bool utf8_to_utf16(const u8string& source, u16string& target);
bool utf16be_to_utf8(const _intern::u16be_string& source, u8string& target);
bool utf8_to_utf16be(const u8string& source, _intern::u16be_string& target);

// True when every surrogate of the units pairs up (a high one directly followed by a low
// one): such a text converts to UTF-8 and back without a replacement character. The BE form
// holds its units byte-swapped.
bool is_well_formed_utf16(const u16string& units) noexcept;
bool is_well_formed_utf16be(const _intern::u16be_string& units) noexcept;

// The converted text, or the empty text when the conversion failed.
u16string to_utf16(const u8string& source);

// Paths stored as text (the session, option.json) hold the bytes the OS names the file with:
// a name that is not valid UTF-8 keeps its bytes both ways (win32::from_native_name), so the
// stored path reaches the same file again. Valid text converts as above. A path that names
// no file (an unpaired surrogate other than U+DC80..U+DCFF, or kept bytes that together form
// UTF-8) keeps a byte 0 in the place of those units, so that it stays refused when read back
// (win32::to_native_path) instead of naming another file.
u8string path_to_utf8(const u16string& path);
u16string path_from_utf8(const u8string& text);

} // namespace trovix
