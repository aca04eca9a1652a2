#pragma once
// The form library's exception and its text formatter.

#include <initializer_list>
#include <variant>

#include "vcl/system.h"

namespace System::Sysutils {

// Not derived from std::exception: code that catches the library's standard exceptions
// does not catch this one, and the other way round.
class Exception : public TObject {
public:
    explicit Exception(const UnicodeString& message) : Message(message) {}
    UnicodeString Message;
};

// Raised by Format for a format that does not fit its arguments.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// One argument of Format: a number or a text.
class TVarRec {
public:
    TVarRec(int value) : value_(value) {}
    TVarRec(unsigned value) : value_(static_cast<long long>(value)) {}
    TVarRec(long long value) : value_(value) {}
    TVarRec(const UnicodeString& value) : value_(value) {}
    TVarRec(const char16_t* value) : value_(UnicodeString(value)) {}
    TVarRec(const char* utf8) : value_(UnicodeString(utf8)) {}

    const long long* integer() const { return std::get_if<long long>(&value_); }
    const UnicodeString* text() const { return std::get_if<UnicodeString>(&value_); }

private:
    std::variant<long long, UnicodeString> value_;
};

// %d (also %u, %x), %s and %%, each with an optional '-' and width; raises EConvertError
// when a directive does not fit its argument or arguments are missing.
UnicodeString Format(const UnicodeString& format, std::initializer_list<TVarRec> args);

// The system's German words for a Win32 error code (GetLastError), such as
// "Zugriff verweigert"; an unknown code names its number.
UnicodeString SysErrorMessage(unsigned code);

} // namespace System::Sysutils

using System::Sysutils::EConvertError;
using System::Sysutils::Exception;
using System::Sysutils::Format;
using System::Sysutils::SysErrorMessage;
using System::Sysutils::TVarRec;
