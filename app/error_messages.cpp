/*
 * Turns an exception into the reason text shown to the user; the current-exception form rethrows
 * the handled exception so it can be sorted by its type.
 */
#include "app/error_messages.h"

#include "trovix/error.h"
#include "vcl/exception_text.h"
#include "vcl/sysutils.h"
#include "win32/error_text.h"

UnicodeString ErrorReasonOf(const std::exception& e)
{
    if (const auto* com = dynamic_cast<const trovix::windows::error_hresult*>(&e))
        return UnicodeString(win32::hresult_text(com->failure_code()));
    return vcl::exception_reason(e);
}

UnicodeString CurrentErrorReason()
{
    try {
        // With no exception being handled, this bare rethrow calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        return ErrorReasonOf(e);
    } catch (...) {
        return vcl::current_exception_reason();
    }
}
