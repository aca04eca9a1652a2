#pragma once
// The plain file-name pattern: `*` any run of characters, `?` exactly one, the rest literal,
// compared without case. Without a wildcard it may match anywhere in the name; with one it
// must cover the whole name. A lone surrogate, in the name or the pattern, counts as U+FFFD:
// one character that a wildcard covers.

#include <cstdint>
#include <string>
#include <string_view>

namespace pattern {

// The regular expression that does a plain pattern's match, with its compile options.
struct plain_translation {
    std::u16string regex;
    std::uint32_t options = 0;
};
plain_translation translate_plain(std::u16string_view plain);

// `text` with every lone surrogate replaced by U+FFFD, so that a wildcard also covers it.
// Returns `text` itself when it holds none (the usual case), else a view of `buffer`.
std::u16string_view replace_lone_surrogates(std::u16string_view text, std::u16string& buffer);

} // namespace pattern
