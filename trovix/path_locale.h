#pragma once
// The library's settings for path work, and the extension-list test built on them.

#include <locale>
#include <vector>

#include "trovix/not_copyable.h"
#include "trovix/path_t.h"

namespace trovix {
namespace helper {

class path_locale : not_copyable {
public:
    struct path_locale_info_t {
        // Separators of extension lists: ';'.
        std::vector<char16_t> separators;
        // "C": case folding of extensions reaches only 'A' to 'Z'.
        std::locale locale;
    };

    path_locale();

    path_locale_info_t info;
};

// The process-wide instance, built on first use (safe when threads race for it). Never null.
path_locale* get_path_locale();
// The same call, made by the library's start-up.
path_locale* init_path_locale();
// Destroys the instance when it is built (the library's shut-down); a later use builds it
// again. No other thread may be using it.
void destroy_path_locale();

} // namespace helper

// True when the extension of path (from the first '.' of its file name) equals one entry of
// the ';'-separated list, unit by unit or, with ignore_case, after folding 'A' to 'Z'.
bool has_extension(const path_t& path, const path_t& extensions, bool ignore_case);

} // namespace trovix
