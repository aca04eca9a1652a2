/*
 * Task memory over malloc and free, plus a helper that copies text into it.
 */
#include "win32/task_memory.h"

#include <algorithm>
#include <cstdlib>

void* CoTaskMemAlloc(std::size_t size)
{
    // A zero-size request still allocates one byte, so null means only that memory ran out.
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

namespace win32 {
char16_t* task_memory_copy(std::u16string_view text)
{
    auto* const copy = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
    if (copy != nullptr)
        *std::copy(text.begin(), text.end(), copy) = u'\0';
    return copy;
}
} // namespace win32
