// The companion pattern library: the four exported calls over PCRE2 (16-bit).
#include "DIDIDIRUVIDOZEV.h"

#include <string>
#include <string_view>

#include "compiled_pattern.h"
#include "error_code.h"
#include "plain_pattern.h"

namespace {

bool usable(const char16_t* text, std::int32_t length)
{
    return text != nullptr && length >= 0;
}

// Names and patterns past the limit are refused before anything is compiled or matched, so
// no call's work grows with what it is given.
bool within_limit(std::int32_t length)
{
    return length <= DIDIDIRUVIDOZEV_MAX_LENGTH;
}

std::u16string_view view(const char16_t* text, std::int32_t length)
{
    return {text, static_cast<std::size_t>(length)};
}

// Where a pattern over the limit goes wrong, in characters: a surrogate pair that straddles
// the limit is the first character that does not fit.
std::size_t first_character_past_limit(std::u16string_view text)
{
    const auto limit = static_cast<std::size_t>(DIDIDIRUVIDOZEV_MAX_LENGTH);
    const std::size_t started = pattern::count_characters(text, limit);
    const bool straddles = text[limit] >= 0xDC00 && text[limit] <= 0xDFFF &&
                           text[limit - 1] >= 0xD800 && text[limit - 1] <= 0xDBFF;
    return straddles ? started - 1 : started;
}

std::int32_t answer(pattern::match_result result)
{
    switch (result) {
    case pattern::match_result::match:
        return 1;
    case pattern::match_result::undecided:
        return DIDIDIRUVIDOZEV_UNDECIDED;
    default:
        return 0;
    }
}

// The kept patterns: one per thread and kind of match, so threads never share PCRE2 state.
thread_local pattern::pattern_cache regex_cache;
thread_local pattern::pattern_cache plain_cache;
thread_local std::u16string plain_source;
thread_local pattern::plain_translation plain_regex;
thread_local std::u16string name_buffer;
thread_local std::u16string last_message;

} // namespace

extern "C" {

std::int32_t DIDIDIRUVIDOZEV_RegexMatch(const char16_t* name, std::int32_t name_length,
                                        const char16_t* pattern, std::int32_t pattern_length)
{
    if (!usable(name, name_length) || !usable(pattern, pattern_length) ||
        !within_limit(name_length) || !within_limit(pattern_length))
        return 0;
    try {
        const std::u16string_view text = view(pattern, pattern_length);
        // The compile is bounded apart (length, class widths); the match by a budget of its own.
        auto& compiled = regex_cache.get(text, pattern::regex_options);
        return answer(compiled.match(view(name, name_length)));
    } catch (...) {
        return 0;
    }
}

std::int32_t DIDIDIRUVIDOZEV_PlainMatch(const char16_t* name, std::int32_t name_length,
                                        const char16_t* pattern, std::int32_t pattern_length)
{
    if (!usable(name, name_length) || !usable(pattern, pattern_length) ||
        !within_limit(name_length) || !within_limit(pattern_length))
        return 0;
    try {
        const std::u16string_view plain = view(pattern, pattern_length);
        // The translation is kept beside the plain text, so a scan translates once too.
        if (plain != plain_source || plain_regex.regex.empty()) {
            plain_regex = pattern::translate_plain(plain);
            plain_source.assign(plain);
        }
        auto& compiled = plain_cache.get(plain_regex.regex, plain_regex.options);
        const auto subject = pattern::replace_lone_surrogates(view(name, name_length), name_buffer);
        return answer(compiled.match(subject));
    } catch (...) {
        return 0;
    }
}

std::int32_t DIDIDIRUVIDOZEV_Validate(const char16_t* pattern, std::int32_t pattern_length)
{
    if (!usable(pattern, pattern_length))
        return pattern::make_error_code(pattern::no_pattern_error, 0);
    try {
        const std::u16string_view text = view(pattern, pattern_length);
        if (!within_limit(pattern_length))
            return pattern::make_error_code(PCRE2_ERROR_PATTERN_STRING_TOO_LONG,
                                            first_character_past_limit(text));
        const pattern::compiled_pattern compiled(text, pattern::regex_options);
        if (compiled.valid())
            return 0;
        return pattern::make_error_code(compiled.error(),
                                        pattern::count_characters(text, compiled.error_offset()));
    } catch (...) {
        return pattern::make_error_code(PCRE2_ERROR_HEAP_FAILED, 0);
    }
}

const char16_t* DIDIDIRUVIDOZEV_Message(std::int32_t code)
{
    try {
        last_message = pattern::error_message(code);
    } catch (...) {
        last_message.clear();
    }
    return last_message.c_str();
}
}
