#pragma once
// The library's path type. Operations on paths live in trovix/path.h.

#include "trovix/ustring.h"

namespace trovix {

// A file-system path as UTF-16 text; backslash and '/' both separate components and the
// backslash is the one written.
class path_t : public u16string {
public:
    using u16string::u16string;
    path_t() = default;
    path_t(const u16string& text) : u16string(text) {}
    path_t(u16string&& text) noexcept : u16string(std::move(text)) {}
    path_t(const std::u16string& text) : u16string(text) {}
    path_t(std::u16string&& text) noexcept : u16string(std::move(text)) {}
};

} // namespace trovix
