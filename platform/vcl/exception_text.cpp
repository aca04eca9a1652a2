/*
 * Turns any exception into German words for the user. exception_reason maps std::bad_alloc and
 * errno-style std::system_error codes to phrases and sends any other what() text to stderr.
 * current_exception_reason rethrows the active exception to reach it, and
 * current_exception_message wraps that reason in the failure sentence.
 */
#include "vcl/exception_text.h"

#include <cstdio>
#include <new>
#include <system_error>

#include "vcl/sysutils.h"
#include "win32/error_text.h"

namespace vcl {

UnicodeString errno_reason(int error_number)
{
    return UnicodeString(win32::errno_text(error_number));
}

UnicodeString exception_reason(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
        return UnicodeString(u"nicht genügend Arbeitsspeicher");
    if (const auto* failure = dynamic_cast<const std::system_error*>(&e)) {
        const std::error_category& category = failure->code().category();
        // Only these two categories carry errno values; a code of any other category falls through
        // to "interner Fehler".
        if (category == std::generic_category() || category == std::system_category())
            return errno_reason(failure->code().value());
    }
    // Its text is the program's own (English, for developers): kept for a report.
    std::fprintf(stderr, "internal error: %s\n", e.what());
    return UnicodeString(u"interner Fehler");
}

UnicodeString current_exception_reason()
{
    try {
        // With no exception being handled, this rethrow calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        return exception_reason(e);
    } catch (...) {
        return UnicodeString(u"unbekannter Fehler");
    }
}

UnicodeString current_exception_message()
{
    return Format(u"Der Vorgang ist fehlgeschlagen (%s).", {current_exception_reason()});
}

} // namespace vcl
