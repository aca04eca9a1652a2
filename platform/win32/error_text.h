#pragma once
// German words for the system's error codes, as the message table of a German system gives
// them: short phrases that follow a path in parentheses or after a colon, such as
// "Zugriff verweigert". Every code gives German text; an unknown one names its number.

#include <string>

#include "win32/base.h"

namespace win32 {

// A Win32 error code (ERROR_ACCESS_DENIED, ...).
std::u16string error_text(DWORD code);

// An HRESULT: the Win32 codes in their HRESULT form, the COM, storage and imaging codes.
std::u16string hresult_text(HRESULT result);

// An errno value of a failed POSIX or standard-library call.
std::u16string errno_text(int error_number);

} // namespace win32
