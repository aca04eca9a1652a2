#pragma once
// The library's exceptions and its assertion check.

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <string>

#include "win32/base.h"

namespace trovix {

// Text of every message that could not be formatted.
extern const char* const unknown_error_text;

// printf-style formatting into at most 4096 characters; anything longer, empty or failed
// gives the fallback text. Never throws.
std::string format_string(const char* format, va_list args) noexcept;

class error : public std::exception {
public:
    explicit error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    error(const error&) = default;
    error& operator=(const error&) = default;
    ~error() override = default;

    const char* what() const noexcept override;

protected:
    // For derived errors that format their own message.
    error() = default;
    void set_message(std::string&& text) noexcept;

private:
    std::int32_t state_ = 0;
    std::string message_;
};

// Throws trovix::error with the assertion message when the condition is false.
void check_assertion(bool condition, const char* expression, const char* file, const char* function,
                     unsigned int line);

namespace windows {

// A failed COM call: the failure code lives only in the message text.
class error_hresult : public error {
public:
    error_hresult(const char* expression, const HRESULT& result, const char* file,
                  const char* function, unsigned int line);
    error_hresult(const error_hresult&) = default;
    error_hresult& operator=(const error_hresult&) = default;
    ~error_hresult() override = default;

    // The failure code, read back from the message; E_FAIL when the message could not be
    // formatted. For a message in the user's words (the message itself is for developers).
    HRESULT failure_code() const noexcept;

private:
    error_hresult(int, const char* format, ...);
};

} // namespace windows
} // namespace trovix
