#include "error_code.h"

#include <algorithm>
#include <array>
#include <utility>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace pattern {

namespace {

// Short German descriptions for the errors met while typing a pattern; the label that shows
// them has little room, so they stay terse.
constexpr std::array<std::pair<int, const char16_t*>, 40> german_descriptions{{
    {no_pattern_error, u"kein Ausdruck"},
    {PCRE2_ERROR_END_BACKSLASH, u"\\ am Ende"},
    {PCRE2_ERROR_END_BACKSLASH_C, u"\\c am Ende"},
    {PCRE2_ERROR_UNKNOWN_ESCAPE, u"unbekanntes Escape"},
    {PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER, u"Zahlen in {} vertauscht"},
    {PCRE2_ERROR_QUANTIFIER_TOO_BIG, u"Zahl in {} zu groß"},
    {PCRE2_ERROR_MISSING_SQUARE_BRACKET, u"] fehlt"},
    {PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS, u"Escape in [] ungültig"},
    {PCRE2_ERROR_CLASS_RANGE_ORDER, u"Bereich in [] vertauscht"},
    {PCRE2_ERROR_QUANTIFIER_INVALID, u"nichts zu wiederholen"},
    {PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY, u"ungültig nach (?"},
    {PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS, u"POSIX-Klasse nur in []"},
    {PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, u") fehlt"},
    {PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE, u"Gruppe fehlt"},
    {PCRE2_ERROR_MISSING_COMMENT_CLOSING, u") nach Kommentar fehlt"},
    {PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP, u"zu tief verschachtelt"},
    {PCRE2_ERROR_PATTERN_TOO_LARGE, u"Ausdruck zu groß"},
    {PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, u"( fehlt"},
    {PCRE2_ERROR_MISSING_CONDITION_CLOSING, u") nach Bedingung fehlt"},
    {PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH, u"Rückschau ohne feste Länge"},
    {PCRE2_ERROR_ZERO_RELATIVE_REFERENCE, u"Bezug auf Gruppe 0"},
    {PCRE2_ERROR_BAD_RELATIVE_REFERENCE, u"ungültiger Gruppenbezug"},
    {PCRE2_ERROR_UNKNOWN_POSIX_CLASS, u"unbekannte POSIX-Klasse"},
    {PCRE2_ERROR_CODE_POINT_TOO_BIG, u"Zeichencode zu groß"},
    {PCRE2_ERROR_UNSUPPORTED_ESCAPE_SEQUENCE, u"Escape nicht unterstützt"},
    {PCRE2_ERROR_MISSING_NAME_TERMINATOR, u"Namensende fehlt"},
    {PCRE2_ERROR_DUPLICATE_SUBPATTERN_NAME, u"Gruppenname doppelt"},
    {PCRE2_ERROR_INVALID_SUBPATTERN_NAME, u"ungültiger Gruppenname"},
    {PCRE2_ERROR_MALFORMED_UNICODE_PROPERTY, u"ungültige Eigenschaft"},
    {PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY, u"unbekannte Eigenschaft"},
    {PCRE2_ERROR_CLASS_INVALID_RANGE, u"ungültiger Bereich in []"},
    {PCRE2_ERROR_VERB_UNKNOWN, u"unbekanntes Verb"},
    {PCRE2_ERROR_INVALID_OCTAL, u"ungültige Oktalzahl"},
    {PCRE2_ERROR_INVALID_HEXADECIMAL, u"ungültige Hexzahl"},
    {PCRE2_ERROR_MISSING_OCTAL_OR_HEX_DIGITS, u"Ziffern fehlen"},
    {PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED, u"\\C nicht erlaubt"},
    {PCRE2_ERROR_NO_SURROGATES_IN_UTF16, u"Surrogat nicht erlaubt"},
    {PCRE2_ERROR_UTF16_ERR1, u"einzelnes Surrogat"},
    {PCRE2_ERROR_UTF16_ERR2, u"einzelnes Surrogat"},
    {PCRE2_ERROR_UTF16_ERR3, u"einzelnes Surrogat"},
}};

// The error number held in a code, its sign restored.
int error_number(std::uint32_t code)
{
    const int field = static_cast<int>(code & field_mask);
    return field >= 0x800 ? field - 0x1000 : field;
}

std::u16string pcre2_text(int error)
{
    std::array<PCRE2_UCHAR16, 256> buffer{};
    const int length = pcre2_get_error_message_16(error, buffer.data(), buffer.size());
    if (length <= 0)
        return u"ungültiger Ausdruck";
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()),
                          static_cast<std::size_t>(length));
}

std::u16string decimal(std::uint32_t value)
{
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

} // namespace

std::int32_t make_error_code(int error, std::size_t character_position)
{
    const std::uint32_t position =
        static_cast<std::uint32_t>(std::min<std::size_t>(character_position, field_mask));
    const std::uint32_t code =
        error_mark | position << 12 | (static_cast<std::uint32_t>(error) & field_mask);
    return static_cast<std::int32_t>(code);
}

std::size_t count_characters(std::u16string_view text, std::size_t units)
{
    units = std::min(units, text.size());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < units; ++i) {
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
    if ((bits & error_mark) != error_mark)
        return {};
    const int error = error_number(bits);
    const std::uint32_t position = (bits >> 12) & field_mask;
    std::u16string message = u"Fehler an Position " + decimal(position + 1) + u": ";
    const auto known = std::find_if(german_descriptions.begin(), german_descriptions.end(),
                                    [error](const auto& entry) { return entry.first == error; });
    message +=
        known != german_descriptions.end() ? std::u16string(known->second) : pcre2_text(error);
    return message;
}

} // namespace pattern
