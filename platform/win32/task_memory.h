#pragma once
// Memory that one layer allocates and the caller frees (strings of the shell, names of
// stream statistics).

#include <cstddef>
#include <string_view>

void* CoTaskMemAlloc(std::size_t size);
// Null is allowed and does nothing.
void CoTaskMemFree(void* memory);

namespace win32 {
// A zero-terminated copy of the text in task memory; null when memory runs out.
char16_t* task_memory_copy(std::u16string_view text);
} // namespace win32
