#pragma once
// The C runtime calls of the subset.

#include <cstdarg>
#include <cstddef>

// Bounded formatter with the result contract of the C11 Annex K function: the length the
// whole text needs (without the terminating zero), negative on failure (null buffer or
// format, zero size). At most size - 1 characters are written, always terminated.
int vsnprintf_s(char* buffer, std::size_t size, const char* format, va_list args);
