#pragma once
// The memo's text as its document holds it: every line break is one separator there and CR LF
// in the memo's text. Changes are taken from the document's reports, which may cover more
// than was changed, and made as small as the edit really was.

#include <cstddef>
#include <string>
#include <string_view>

namespace vcl::memo {

// The document's separator, in the document's own form of a stretch of text.
inline constexpr char16_t separator = u'\u2029';

// `text` as the memo's document shows it, each break as CR LF: CR LF, CR, LF, U+2029, U+FDD0
// and U+FDD1 each become one.
std::u16string lines_of_text(std::u16string_view text);

// A stretch of the document's form (separators as U+2029) in the memo's form (CR LF).
std::u16string crlf_form(std::u16string_view document_form);

// How many characters of the memo's text `document_form` covers.
std::size_t crlf_length(std::u16string_view document_form);

// What a change reported as `removed` giving way to `added` (both in the document's form) has
// in common at its two ends, at most `max_prefix` and `max_suffix` characters: the report
// may take in text the edit left as it was. A surrogate pair is never cut.
struct common_ends {
    std::size_t prefix = 0;
    std::size_t suffix = 0;
};
common_ends common_ends_of(std::u16string_view removed, std::u16string_view added,
                           std::size_t max_prefix, std::size_t max_suffix);

} // namespace vcl::memo
