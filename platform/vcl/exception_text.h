#pragma once
// What the user reads for an exception that is not the form library's own Exception: German
// words for the standard exceptions, never their English what() text.

#include <exception>

#include "vcl/core/ustring.h"

namespace vcl {

// The reason as a short German phrase, for a message of the form "... (reason)":
// "nicht genügend Arbeitsspeicher" for std::bad_alloc, the system's words for the code of a
// std::system_error, "interner Fehler" for any other (its English text goes to stderr, for
// a report).
UnicodeString exception_reason(const std::exception& e);

// The reason of an exception of any type: exception_reason for standard exceptions,
// "unbekannter Fehler" for the rest. Call it inside a catch block only.
UnicodeString current_exception_reason();

// "Der Vorgang ist fehlgeschlagen (reason)." for the exception being handled: what a
// command that ended in an exception reports. Call it inside a catch block only.
UnicodeString current_exception_message();

// The system's German words for an errno value.
UnicodeString errno_reason(int error_number);

} // namespace vcl
