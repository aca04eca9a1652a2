#pragma once
// Memory that one layer allocates and the caller frees (strings of the shell, names of
// stream statistics).

#include <cstddef>

void* CoTaskMemAlloc(std::size_t size);
// Null is allowed and does nothing.
void CoTaskMemFree(void* memory);
