/*
 * Translates a plain file-name pattern into a PCRE2 expression with its compile options, and
 * repairs lone surrogates in the names it is matched against. Both sides go through
 * for_each_repaired, so a pattern and a name turn each lone surrogate into U+FFFD at the same
 * places, and a `?` or `*` covers it as one character.
 */
#include "plain_pattern.h"

#include <algorithm>

// Defined before pcre2.h so the header declares the 16-bit functions and types used here.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace pattern {

namespace {

constexpr char16_t replacement_character = u'\uFFFD';

bool is_high_surrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool is_ascii_alphanumeric(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') ||
           (unit >= u'A' && unit <= u'Z');
}

// Calls `emit` with each unit of `text`, a lone surrogate given as U+FFFD.
template <class Emit> void for_each_repaired(std::u16string_view text, Emit&& emit)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A valid pair passes through as its two units, and `++i` skips the low unit so it is not
        // tested again.
        if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            emit(unit);
            emit(text[++i]);
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            emit(replacement_character);
        } else {
            emit(unit);
        }
    }
}

} // namespace

plain_translation translate_plain(std::u16string_view plain)
{
    plain_translation result;
    result.options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C |
                     PCRE2_CASELESS | PCRE2_DOTALL;
    // Decided on the raw pattern: any `*` or `?` switches to whole-name matching.
    const bool whole_name =
        std::any_of(plain.begin(), plain.end(), [](char16_t u) { return u == u'*' || u == u'?'; });
    std::u16string& regex = result.regex;
    // Worst case: every unit escaped (two units each), plus the two units of `\z`.
    regex.reserve(plain.size() * 2 + 2);
    bool after_star = false;
    for_each_repaired(plain, [&](char16_t unit) {
        if (unit == u'*') {
            // A run of stars is one star: fewer ways to backtrack, same matches.
            if (!after_star)
                regex += u".*";
            after_star = true;
            return;
        }
        after_star = false;
        if (unit == u'?')
            regex += u'.';
        else {
            // ASCII punctuation and controls are escaped; the rest has no meaning in a regex.
            if (unit < 0x80 && !is_ascii_alphanumeric(unit))
                regex += u'\\';
            regex += unit;
        }
    });
    // `\z` pins the end and PCRE2_ANCHORED the start. For example, "*.txt" becomes ".*\.txt\z" and
    // must cover the whole name, while "a.b" becomes "a\.b" and may match anywhere.
    if (whole_name) {
        regex += u"\\z";
        result.options |= PCRE2_ANCHORED;
    }
    return result;
}

std::u16string_view replace_lone_surrogates(std::u16string_view text, std::u16string& buffer)
{
    bool lone = false;
    // This first pass only looks, so a name without a lone surrogate comes back as `text` itself,
    // with no copy.
    for (std::size_t i = 0; i < text.size() && !lone; ++i) {
        if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1]))
            ++i;
        else if (is_high_surrogate(text[i]) || is_low_surrogate(text[i]))
            lone = true;
    }
    if (!lone)
        return text;
    // The result views `buffer`, so it holds only while the caller leaves `buffer` unchanged.
    buffer.clear();
    for_each_repaired(text, [&](char16_t unit) { buffer += unit; });
    return buffer;
}

} // namespace pattern
