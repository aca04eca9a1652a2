#pragma once
// Building paths and taking them apart as text. Nothing here touches the file system.

#include <string_view>

#include "trovix/path_t.h"

namespace trovix {

// Backslash first: it is the one separator ever written.
inline constexpr std::u16string_view path_separators = u"\\/";
inline constexpr char16_t extension_mark = u'.';

constexpr bool is_separator(char16_t unit)
{
    return unit == path_separators[0] || unit == path_separators[1];
}
constexpr bool is_extension_mark(char16_t unit)
{
    return unit == extension_mark;
}

// Appends a backslash unless the path is empty or already ends with a separator.
path_t& add_trailing_separator(path_t& path);
path_t with_trailing_separator(path_t path);

// a, one separator, b. An empty operand gives b, so joining with nothing gives nothing.
path_t join_path(const path_t& a, const path_t& b);
// join_path with a zero-terminated name; null counts as the empty name.
path_t append_path(const path_t& base, const char16_t* name);

// Everything before the last separator; a path without separator is its own parent.
path_t parent_path(const path_t& path);
// After the last separator; cut before the first '.' when without_extension.
path_t get_filename(const path_t& path, bool without_extension);
// From the first '.' of the file name to the end.
path_t get_extension(const path_t& path);
path_t remove_extension(const path_t& path);
// An extension without leading '.' gets one; an empty one just removes the old.
path_t replace_extension(const path_t& path, const u16string& extension);

// The path as the user reads it: every backslash shown as '/', the system's separator.
path_t display_path(const path_t& path);

} // namespace trovix
