/*
 * Formats the library's exception messages printf-style into a 4096-character buffer, and falls
 * back to one fixed text whenever formatting fails, yields nothing or would not fit. error keeps
 * the formatted text and a state flag that what() checks before handing the text out.
 * error_hresult writes the failed expression and its code into that text, and failure_code parses
 * the code back out of it, so the message layout and the parser must change together.
 */
#include "trovix/error.h"

#include <charconv>
#include <memory>
#include <string_view>

#include "win32/runtime.h"

namespace trovix {

const char* const unknown_error_text = "an unknown error has occurred";

namespace {
constexpr std::size_t message_limit = 4096;

// A null pointer never reaches a %s conversion; the placeholder text goes in its place.
const char* or_null(const char* text)
{
    return text != nullptr ? text : "(null)";
}
} // namespace

std::string format_string(const char* format, va_list args) noexcept
{
    std::string result;
    try {
        if (format == nullptr) {
            result = unknown_error_text;
            return result;
        }
        const auto buffer = std::make_unique<char[]>(message_limit + 1);
        int needed = vsnprintf_s(buffer.get(), message_limit + 1, format, args);
        // A negative result is treated as zero, so a failure and an empty text both give the
        // fallback; a result of 5000 exceeds the limit and also gives the fallback rather than a
        // cut-off message.
        if (needed < 0)
            needed = 0;
        if (needed == 0 || static_cast<std::size_t>(needed) > message_limit)
            result = unknown_error_text;
        else
            result.assign(buffer.get(), static_cast<std::size_t>(needed));
    } catch (...) {
        // Assigning the fallback can itself throw; the inner catch keeps the function noexcept and
        // leaves result as it was.
        try {
            result = unknown_error_text;
        } catch (...) {
        }
    }
    return result;
}

error::error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    set_message(format_string(format, args));
    va_end(args);
}

void error::set_message(std::string&& text) noexcept
{
    message_ = std::move(text);
    // state_ 1 tells what() that message_ was set here.
    state_ = 1;
}

const char* error::what() const noexcept
{
    if (state_ == 1 && !message_.empty())
        return message_.c_str();
    return unknown_error_text;
}

void check_assertion(bool condition, const char* expression, const char* file, const char* function,
                     unsigned int line)
{
    if (condition)
        return;
    throw error("assertion failed:\n  assert: [%s]\n  file: %s\n  function: %s\n  line: %u",
                or_null(expression), or_null(file), or_null(function), line);
}

namespace windows {

error_hresult::error_hresult(const char* expression, const HRESULT& result, const char* file,
                             const char* function, unsigned int line)
    : error_hresult(0,
                    "an com error has occurred:\n  [%s] failed with: 0x%08X\n  file: %s\n"
                    "  function: %s\n  line: %u",
                    or_null(expression), static_cast<std::uint32_t>(result), or_null(file),
                    or_null(function), line)
{
}

HRESULT error_hresult::failure_code() const noexcept
{
    static constexpr std::string_view marker = "] failed with: 0x";
    const std::string_view text = what();
    const std::size_t at = text.rfind(marker);
    if (at == std::string_view::npos)
        return E_FAIL;
    std::uint32_t code = 0;
    const char* const first = text.data() + at + marker.size();
    const auto [end, failure] = std::from_chars(first, text.data() + text.size(), code, 16);
    // %08X always writes eight hex digits for the 32-bit code, so anything else gives E_FAIL,
    // including the fallback text, which has no marker; "0x80004005" parses back to 0x80004005.
    if (failure != std::errc() || end != first + 8)
        return E_FAIL;
    return static_cast<HRESULT>(code);
}

error_hresult::error_hresult(int, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    set_message(format_string(format, args));
    va_end(args);
}

} // namespace windows
} // namespace trovix
