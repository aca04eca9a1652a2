#pragma once
// The reason of a failure in the user's words. The library's exceptions carry English text
// for developers; what a box or the status bar shows is German, short, and ends in the
// reason: "... (Zugriff verweigert)".

#include <exception>

#include "vcl/core/ustring.h"

// The library's COM failures by the words for their code, the standard exceptions as the
// form library words them ("nicht genügend Arbeitsspeicher", the system's words for an
// errno), anything else as "interner Fehler".
UnicodeString ErrorReasonOf(const std::exception& e);

// The same for the exception being handled, of any type; inside a catch block only.
UnicodeString CurrentErrorReason();
