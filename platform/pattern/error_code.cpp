/*
 * Packs a compile error number and a character position into one 32-bit code, and turns such a
 * code back into a short German message. make_error_code combines a marker, the position shifted
 * up by 12 bits and the error's low bits. error_message checks the marker, unpacks both fields,
 * shows the position counted from one and looks the number up in a fixed table. count_characters
 * counts the code points before a unit offset, each surrogate pair once.
 */
#include "error_code.h"

#include <algorithm>
#include <array>
#include <utility>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace pattern {

namespace {

// Short German descriptions for the errors met while typing a pattern. The label that shows
// them has room for about ten narrow characters after the position, so they stay terse.
constexpr std::array<std::pair<int, const char16_t*>, 41> german_descriptions{{
    {no_pattern_error, u"kein Ausdruck"},
    {PCRE2_ERROR_END_BACKSLASH, u"\\ am Ende"},
    {PCRE2_ERROR_END_BACKSLASH_C, u"\\c am Ende"},
    {PCRE2_ERROR_UNKNOWN_ESCAPE, u"falsches \\"},
    {PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER, u"{} verkehrt"},
    {PCRE2_ERROR_QUANTIFIER_TOO_BIG, u"zu groß"},
    {PCRE2_ERROR_MISSING_SQUARE_BRACKET, u"] fehlt"},
    {PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS, u"falsches \\"},
    {PCRE2_ERROR_CLASS_RANGE_ORDER, u"[] verkehrt"},
    {PCRE2_ERROR_QUANTIFIER_INVALID, u"Ziel fehlt"},
    {PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY, u"(? falsch"},
    {PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS, u"nur in []"},
    {PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, u") fehlt"},
    {PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE, u"Gruppe fehlt"},
    {PCRE2_ERROR_MISSING_COMMENT_CLOSING, u") fehlt"},
    {PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP, u"zu tief"},
    {PCRE2_ERROR_PATTERN_TOO_LARGE, u"zu groß"},
    {PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, u"( fehlt"},
    {PCRE2_ERROR_MISSING_CONDITION_CLOSING, u") fehlt"},
    {PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH, u"(?<= falsch"},
    {PCRE2_ERROR_ZERO_RELATIVE_REFERENCE, u"Bezug auf 0"},
    {PCRE2_ERROR_BAD_RELATIVE_REFERENCE, u"Bezug falsch"},
    {PCRE2_ERROR_UNKNOWN_POSIX_CLASS, u"[::] falsch"},
    {PCRE2_ERROR_CODE_POINT_TOO_BIG, u"zu groß"},
    {PCRE2_ERROR_UNSUPPORTED_ESCAPE_SEQUENCE, u"\\ verboten"},
    {PCRE2_ERROR_MISSING_NAME_TERMINATOR, u"Name offen"},
    {PCRE2_ERROR_DUPLICATE_SUBPATTERN_NAME, u"Name 2-mal"},
    {PCRE2_ERROR_INVALID_SUBPATTERN_NAME, u"Name falsch"},
    {PCRE2_ERROR_MALFORMED_UNICODE_PROPERTY, u"\\p falsch"},
    {PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY, u"\\p falsch"},
    {PCRE2_ERROR_CLASS_INVALID_RANGE, u"[] falsch"},
    {PCRE2_ERROR_VERB_UNKNOWN, u"(*) falsch"},
    {PCRE2_ERROR_INVALID_OCTAL, u"\\o falsch"},
    {PCRE2_ERROR_INVALID_HEXADECIMAL, u"\\x falsch"},
    {PCRE2_ERROR_MISSING_OCTAL_OR_HEX_DIGITS, u"Zahl fehlt"},
    {PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED, u"\\C verboten"},
    {PCRE2_ERROR_NO_SURROGATES_IN_UTF16, u"Surrogat"},
    {PCRE2_ERROR_UTF16_ERR1, u"Surrogat"},
    {PCRE2_ERROR_UTF16_ERR2, u"Surrogat"},
    {PCRE2_ERROR_UTF16_ERR3, u"Surrogat"},
    {PCRE2_ERROR_PATTERN_STRING_TOO_LONG, u"zu lang"},
}};

// The error number held in a code, its sign restored.
int error_number(std::uint32_t code)
{
    // A field of 0x800 or more is read as negative, so a stored 0xFFF comes back as 0xFFF - 0x1000
    // = -1.
    const int field = static_cast<int>(code & field_mask);
    return field >= 0x800 ? field - 0x1000 : field;
}

std::u16string decimal(std::uint32_t value)
{
    std::u16string digits;
    // Digits are put in front as they are found, so 105 builds "5", "05", "105"; the do-while
    // makes 0 give "0".
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

} // namespace

std::int32_t make_error_code(int error, std::size_t character_position)
{
    // Larger positions are clamped to field_mask, so they stay within the field that error_message
    // reads back with the same mask.
    const std::uint32_t position =
        static_cast<std::uint32_t>(std::min<std::size_t>(character_position, field_mask));
    // A negative error is cast to unsigned before masking, which keeps only its low bits;
    // error_number restores the sign.
    const std::uint32_t code =
        error_mark | position << 12 | (static_cast<std::uint32_t>(error) & field_mask);
    return static_cast<std::int32_t>(code);
}

std::size_t count_characters(std::u16string_view text, std::size_t units)
{
    // An offset past the end counts the whole text.
    units = std::min(units, text.size());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < units; ++i) {
        // A low surrogate directly after a high one belongs to the pair and is not counted, while
        // a lone surrogate counts as one: u"a\xD83D\xDE00b" with 4 units gives 3.
        const bool pair_tail = i > 0 && text[i] >= 0xDC00 && text[i] <= 0xDFFF &&
                               text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
        if (!pair_tail)
            ++characters;
    }
    return characters;
}

std::u16string error_message(std::int32_t code)
{
    const auto bits = static_cast<std::uint32_t>(code);
    // A code without all the marker bits gets an empty message.
    if ((bits & error_mark) != error_mark)
        return {};
    const int error = error_number(bits);
    const std::uint32_t position = (bits >> 12) & field_mask;
    // The stored position counts from zero, so position 4 shows as "Fehler an Position 5: ".
    std::u16string message = u"Fehler an Position " + decimal(position + 1) + u": ";
    // The first table entry with the same number is used.
    const auto known = std::find_if(german_descriptions.begin(), german_descriptions.end(),
                                    [error](const auto& entry) { return entry.first == error; });
    // The rarer errors share one word: PCRE2's own texts are English and too long for the label.
    message += known != german_descriptions.end() ? known->second : u"ungültig";
    return message;
}

} // namespace pattern
