#pragma once
// Paths as sequences of components, and what the file system says about a path.

#include <cstdint>

#include "trovix/path.h"

namespace trovix {

// Values of path-type flags; the same bits as the flags of a file-search entry.
inline constexpr std::uint32_t path_type_directory = 1;
inline constexpr std::uint32_t path_type_file = 2;

// 1 for "..", 2 for ".", 0 for any other component (and for null).
std::uint8_t dot_component_kind(const char16_t* component, std::uint32_t length);

// Resolves "." and ".." lexically; components joined by single backslashes. A leading
// separator is a root: it stays (as one backslash) and ".." never removes it. Without a
// root, ".." never removes the first component.
path_t normalize_path(const path_t& path);

// Component by component, unit by unit; leading, trailing and repeated separators and the
// kind of separator do not count.
bool path_equal(const path_t& a, const path_t& b);

// Opens the path (symbolic links followed) and sets flags to path_type_directory or
// path_type_file; false, with flags untouched, when it cannot be opened or described.
bool query_path_type(const path_t& path, std::uint32_t& flags);
bool is_file(const path_t& path);
bool is_directory(const path_t& path);

// Creates every missing directory of the path, parents first; a leading root is kept.
// False for an empty path and at the first creation that fails (what was made stays).
bool create_directories(const path_t& path);

} // namespace trovix
