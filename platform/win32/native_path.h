#pragma once
// Every layer call that reaches the OS goes through here: UTF-16 with either separator in,
// UTF-8 with '/' out.

#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// The OS form of a library path: backslashes become '/', and U+DC80..U+DCFF standing alone
// give back the byte of a name that is not valid UTF-8 (see from_native_name). Refused
// (nullopt): a path that holds U+0000 or any other unpaired surrogate, or kept bytes that
// together form UTF-8 (U+DCC3 U+DCBC, whose file the listing names U+00FC): each would name
// another file than it seems to. So every path given to the OS is the one from_native_name
// gives for its bytes.
std::optional<std::string> to_native_path(std::u16string_view path);
// Same for a zero-terminated path; null is refused.
std::optional<std::string> to_native_path(const char16_t* path);

// The library form of a name the OS gave. Names are bytes: each byte that is not part of
// valid UTF-8 (an 8-bit name from an old archive) becomes U+DC80 + (byte - 0x80), so the
// name reaches the same file again through to_native_path.
std::u16string from_native_name(std::string_view name);

} // namespace win32
