/*
 * Bounded formatting over std::vsnprintf.
 */
#include "win32/runtime.h"

#include <cstdio>

int vsnprintf_s(char* buffer, std::size_t size, const char* format, va_list args)
{
    if (buffer == nullptr || format == nullptr || size == 0)
        return -1;
    va_list copy;
    // Formats from a copy so args itself stays unconsumed; a result of size or more means the text
    // was cut.
    va_copy(copy, args);
    const int needed = std::vsnprintf(buffer, size, format, copy);
    va_end(copy);
    if (needed < 0)
        buffer[0] = '\0';
    return needed;
}
